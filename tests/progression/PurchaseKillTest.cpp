/*
 * Kills a buying process at different moments and checks that the saved profile still adds up. The
 * parent prepares a store on disk and forks a child that drives the real character screen, with a
 * pipe telling it when buying starts and ends. One undisturbed run gives the duration and the
 * number of purchases; twelve more runs are killed at even steps of that time. After each run the
 * database file is read directly, and the money missing must equal the price of what is owned.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "frontend/CustomizationHandler.h"
#include "frontend/PopupsManager.h"
#include "preferences/PreferenceHandler.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventory.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/CustomizationPopup.h"
#include "services/AnalyticsService.h"
#include "tests/storage/TempDir.h"

using namespace engine;

namespace {

// Starting balances, used both to prepare the store and to work out afterwards how much was spent.
constexpr int kCoins = 1000000, kGems = 100000;

// The store and the runtime are closed on return, so the child later opens the directory with the
// balances already written.
void Prepare(const std::filesystem::path& dir) {
  ScopedPrefStore prefs(PrefStore::Open(dir));
  Runtime rt;
  auto p = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
  p->SetCurrency(CurrencyType::Coins, kCoins);
  p->SetCurrency(CurrencyType::Gems, kGems);
  PreferenceHandler::DailyGiftTutorial = 1;
  PreferenceHandler::PowerupTutorial = 1;
  PreferenceHandler::SavePrefs();
}

// The child: the character screen buying everything it can, one purchase a frame, then idling.
// It writes one byte to `signal` as it starts buying and one when it is done.
[[noreturn]] void BuyEverything(const std::filesystem::path& dir, int signal) {
  services::SetAnalytics(std::make_shared<services::MemoryAnalyticsService>());
  {
    ScopedPrefStore prefs(PrefStore::Open(dir));
    Runtime rt;
    scenes::EnsurePlatformSystems(rt);
    PopupsManager::Ensure(rt);
    scenes::RegisterCustomizationPopup();
    GameObject* canvas;
    {
      ConstructionScope scope(rt);
      canvas = ui::CreateUiObject(rt, "Canvas");
      canvas->AddComponent<ui::Canvas>();
    }
    auto* h = Templates::Instantiate("Popups/CharacterCustomization", &canvas->transform())->GetComponent<CustomizationHandler>();
    rt.Step(1.f / 60);
    const int count = h->charactersData->GetCharactersCount();
    // Sent only after the screen is built and one frame has run, so start-up time stays out of the
    // parent's measurement.
    char b = 's';
    (void)!write(signal, &b, 1);
    // Each round offers every character one unlock and one upgrade, so reaching higher levels
    // takes repeated rounds.
    for (int round = 0; round < 8; ++round)
      for (int i = 0; i < count; ++i) {
        h->OnSelectionUpdate(i);
        h->UnlockCharacter();
        h->UpdatePowerUp();
        rt.Step(1.f / 60);
      }
    b = 'e';
    (void)!write(signal, &b, 1);
  }
  // Leaves without running the exit handlers and static destructors inherited from the parent's
  // test program. The block above has already closed the runtime and the store.
  _exit(0);
}

// What the stored profile says was spent must be exactly what it says was bought.
void ExpectPaidForWhatIsOwned(const std::filesystem::path& dir, int& purchases, const char* when) {
  // Reads the value from the database file itself, not through the preference store.
  PlayerInventory p = PlayerInventory::FromJson(testutil::RawDb(dir / "prefs.db").ValueOf("PlayerProgress"));
  Runtime rt;
  auto cat = rt.assets().Get<CharactersData>("Characters");
  int gems = 0, coins = 0;
  purchases = 0;
  for (auto& c : p.characters) {
    // The first entry is the character the profile starts with, so it costs no gems and is not
    // counted as a purchase.
    if (c.characterIndex != p.characters.front().characterIndex) {
      gems += cat->GetCharacterUnlockingPrice(c.characterIndex);
      ++purchases;
    }
    // A character at level 3 has paid the prices stored at levels 0, 1 and 2.
    for (int l = 0; l < c.powerUpIndex; ++l) coins += cat->GetPowerUpgradePrice(c.characterIndex, l);
    purchases += c.powerUpIndex;
  }
  EXPECT_EQ(kGems - p.gems, gems) << when;
  EXPECT_EQ(kCoins - p.coins, coins) << when;
}

// Starts the child and returns once it has begun buying.
pid_t Spawn(const std::filesystem::path& dir, int& signal) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    BuyEverything(dir, fds[1]);
  }
  // With the parent's write end closed, the read below returns 0 if the child dies early, where it
  // would otherwise wait forever.
  close(fds[1]);
  signal = fds[0];
  char b = 0;
  if (read(signal, &b, 1) != 1 || b != 's') return -1;
  return pid;
}

TEST(PurchaseKill, AProcessKilledAnywhereInItsPurchasesKeepsEachOneWholeOrNotAtAll) {
  // How long the whole spree takes here, so the kills land inside it.
  testutil::TempDir first;
  Prepare(first.path());
  int signal = -1;
  pid_t pid = Spawn(first.path(), signal);
  ASSERT_GT(pid, 0);
  auto start = std::chrono::steady_clock::now();
  char b = 0;
  // Blocks until the child's second byte, so the time measured covers the buying alone.
  ASSERT_EQ(read(signal, &b, 1), 1);
  const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(signal);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  int all = 0;
  ExpectPaidForWhatIsOwned(first.path(), all, "after the whole spree");
  ASSERT_GT(all, 20);

  int midway = 0;
  for (int k = 1; k <= 12; ++k) {
    testutil::TempDir dir;
    Prepare(dir.path());
    pid = Spawn(dir.path(), signal);
    ASSERT_GT(pid, 0);
    // k runs from 1 to 12 out of 13, which keeps each kill strictly between the measured start and
    // end.
    std::this_thread::sleep_for(std::chrono::duration<double>(whole * k / 13.0));
    // SIGKILL cannot be caught, so no destructor or final save runs in the child.
    kill(pid, SIGKILL);
    // Waits until the child is really gone before its database is read.
    waitpid(pid, &status, 0);
    close(signal);
    int bought = 0;
    ExpectPaidForWhatIsOwned(dir.path(), bought, ("killed at " + std::to_string(k) + "/13").c_str());
    // Counts runs stopped after the first purchase and before the last. Without one of these, the
    // kills would have shown nothing about a spree cut short.
    midway += bought > 0 && bought < all;
  }
  EXPECT_GT(midway, 0) << "no kill landed between two purchases";
}

}  // namespace

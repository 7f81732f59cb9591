/*
 * Tests the character screen from its catalogue rules to its place in the menu. Most tests use a
 * fixture that sets the balances, instantiates the real popup and runs frames until it has
 * settled, then call the handler's methods and compare three things: the profile in memory, the
 * stored profile and what the screen shows. These differ on purpose, since a purchase is saved at
 * once while the counter waits for an animation. The last tests load the real menu, or just its
 * camera switch, to check that both follow the screen and return. Preferences, analytics and the
 * popup path are shared state and have to be set before the screen opens.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

#include "architecture/events/GameEventWithParam.h"
#include "architecture/variables/Int.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "frontend/CharacterCustomizationCell.h"
#include "frontend/CustomizationHandler.h"
#include "frontend/MainMenuHandler.h"
#include "frontend/MenuAnimation.h"
#include "frontend/MenuCharAnimHandler.h"
#include "frontend/PopupsManager.h"
#include "frontend/ShopHandler.h"
#include "frontend/PowerupTutorial.h"
#include "frontend/Toast.h"
#include "frontend/UiCharacterVfx.h"
#include "preferences/PreferenceHandler.h"
#include "progression/CharacterUpgrades.h"
#include "progression/AvatarData.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"
#include "progression/UiCharacterSpawner.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/Popups.h"
#include "scenes/templates/CustomizationPopup.h"
#include "services/AnalyticsService.h"
#include "tests/rewards/RewardsFixture.h"
#include "tests/storage/TempDir.h"

using namespace engine;
using BaseArchitecture::Events::EventHandler;
using BaseArchitecture::Variables::Int;

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr const char* kStandIns = "CustomizationTestPopups/";

// A catalogue spoiled one way; the error must name the file, the character and the key.
TEST(CatalogueRules, ATableThatBreaksTheUpgradeRulesIsRefusedNamingCharacterAndKey) {
  Assets assets(Paths::AssetRoot());
  // The authored file serves as the valid base, so each case differs from a loadable catalogue by
  // one change.
  const nlohmann::json authored = assets.File("Characters");
  // Messages quote names from the authored catalogue, so renaming or reordering characters there
  // means changing them here. A price of -1 is valid and means not for sale; -2 is the first
  // refused value. Erasing level 5 leaves five levels where the path has six.
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> spoil;
    const char* message;  // a part of the error besides the file; null: loads
  } cases[] = {
      {"AsAuthored", [](nlohmann::json&) {}, nullptr},
      {"NotForSale", [](nlohmann::json& j) { j["characters"][3]["price"] = -1; }, nullptr},
      {"PriceBelowMinusOne", [](nlohmann::json& j) { j["characters"][2]["price"] = -2; }, "\"Pip\")"},
      {"UpgradePriceBelowMinusOne", [](nlohmann::json& j) { j["characters"][1]["powerUps"][2]["upgradePrice"] = -50; },
       "\"Ember\") power-up level 2 key \"upgradePrice\" is -50"},
      {"LevelListShorterThanThePath", [](nlohmann::json& j) { j["characters"][4]["powerUps"].erase(5); },
       "\"Mochi\") key \"powerUps\" has 5 levels; the upgrade path has 6"},
      {"SpeedAboveItsMaximum", [](nlohmann::json& j) { j["characters"][6]["powerUps"][3]["speed"] = 9.5; },
       "\"Quill\") power-up level 3 key \"speed\" is 9.5"},
      {"HealthBelowItsMinimum", [](nlohmann::json& j) { j["characters"][0]["powerUps"][0]["health"] = 10; },
       "\"Bolt\") power-up level 0 key \"health\" is 10"},
      {"LimitsUpsideDown", [](nlohmann::json& j) { j["upgradePath"]["limits"]["stamina"] = {{"min", 5}, {"max", 1}}; },
       "limits \"stamina\" has min above max"},
  };
  for (auto& c : cases) {
    nlohmann::json doc = authored;
    c.spoil(doc);
    if (!c.message) {
      EXPECT_NO_THROW(CharactersData::Parse(doc.dump(), "assets/data/Characters.json")) << c.name;
      continue;
    }
    // The text is checked as well as the type, because an error that does not say which character
    // and key broke the rule is of little use to whoever edits the table.
    try {
      CharactersData::Parse(doc.dump(), "assets/data/Characters.json");
      ADD_FAILURE() << c.name << " loaded";
    } catch (const AssetError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("Characters.json"), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
    }
  }
}

TEST(StatBars, TheRangeIsTheCataloguesWidenedByFifteenPercentSoNoBarSitsAtAnEnd) {
  Runtime rt;
  auto cat = rt.assets().Get<CharactersData>("Characters");
  auto [lo, hi] = cat->GetMinMaxPowerUpsValues();
  ASSERT_TRUE(lo && hi);
  auto r = character_upgrades::ComputeBarRange(*cat);
  // Health is a whole number: 85 * 15 / 100 is 1275 / 100, cut to 12, hence 73. The expected value
  // has to be computed in the same order, since dividing first would give 0.
  EXPECT_EQ(r.min.health, lo->health - lo->health * 15 / 100);  // 85 -> 73: the division cuts
  EXPECT_EQ(r.max.health, hi->health + hi->health * 15 / 100);
  EXPECT_FLOAT_EQ(r.min.speed, lo->speed - lo->speed * 15 / 100);
  EXPECT_FLOAT_EQ(r.max.bombRange, hi->bombRange + hi->bombRange * 15 / 100);
  // The part of the bar that the fill may use. Because the range is wider than the values, even
  // the lowest stat fills more than 0.1 and the highest less than 0.9.
  const Vec2 slider{0.1f, 0.9f};
  for (PlayerUpgrades u : {PlayerUpgrades::Health, PlayerUpgrades::Speed, PlayerUpgrades::Range, PlayerUpgrades::Stamina}) {
    float atMin = character_upgrades::BarFill(StatValue(*lo, u), StatValue(r.min, u), StatValue(r.max, u), slider);
    float atMax = character_upgrades::BarFill(StatValue(*hi, u), StatValue(r.min, u), StatValue(r.max, u), slider);
    EXPECT_GT(atMin, slider.x) << ToString(u);
    EXPECT_LT(atMax, slider.y) << ToString(u);
    EXPECT_LT(atMin, atMax);
  }
  EXPECT_EQ(character_upgrades::GainText(4.0f, 4.15f), "+0.2");  // 0.15 rounds to even
  // 0.25 lies midway between 0.2 and 0.3 and goes to the even digit, so it gives the same text as
  // 0.15.
  EXPECT_EQ(character_upgrades::GainText(4.0f, 4.25f), "+0.2");
  // Whole-number stats get no decimal place.
  EXPECT_EQ(character_upgrades::GainText(100, 112), "+12");
}

// The real screen on an in-memory profile (or a file one), with stand-ins for the popups it opens.
class CustomizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    analytics = std::make_shared<services::MemoryAnalyticsService>();
    services::SetAnalytics(analytics);
    scenes::EnsurePlatformSystems(rt);
    PopupsManager::Ensure(rt)->path = kStandIns;
    scenes::RegisterCustomizationPopup();
    static bool registered = [] {
      Templates::Register(std::string(kStandIns) + "Shop", [](Runtime& r) { return ui::CreateUiObject(r, "Stand-in Shop"); });
      return true;
    }();
    (void)registered;
    profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
    catalogue = rt.assets().Get<CharactersData>("Characters");
    // Both hints count as done, or they would switch buttons off in tests that are not about them.
    // The hint test sets them back to 0 itself.
    PreferenceHandler::DailyGiftTutorial = 1;
    PreferenceHandler::PowerupTutorial = 1;
  }
  void TearDown() override {
    if (PopupsManager::Instance) PopupsManager::Instance->path = "Popups/";
    services::SetAnalytics(nullptr);
  }

  // The balances come before the popup, which reads them as it opens. The result is null if the
  // template lacks the handler, so callers assert on it first.
  CustomizationHandler* Open(int coins = 5000, int gems = 500) {
    profile->SetCurrency(CurrencyType::Coins, coins);
    profile->SetCurrency(CurrencyType::Gems, gems);
    GameObject* canvas;
    {
      ConstructionScope scope(rt);
      canvas = ui::CreateUiObject(rt, "Canvas");
      canvas->AddComponent<ui::Canvas>();
    }
    GameObject* go = Templates::Instantiate("Popups/CharacterCustomization", &canvas->transform());
    // Half a second of frames lets the opening finish before a test looks at the screen.
    Run(0.5f);
    return go->GetComponent<CustomizationHandler>();
  }
  // Steps whole frames until the time is covered, so the real span can be slightly longer than
  // asked.
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += kDt) rt.Step(kDt);
  }
  // Parents count here: a button that is switched on inside a hidden container is not shown.
  static bool Shown(const Ref<ui::Button>& b) { return b.get() && b->gameObject().activeInHierarchy(); }
  // A missing text gives a marker of its own, so it cannot pass for the empty text that the last
  // level expects.
  static std::string TextOf(const Ref<ui::Text>& t) { return t.get() ? t->text : "<none>"; }
  size_t CountDesign(const std::string& id) const {
    size_t n = 0;
    for (auto& d : analytics->DesignIds()) n += d == id;
    return n;
  }
  // The level is the one already held: level 0 gives the price of going from 0 to 1.
  int PriceOf(int character, int level) const { return catalogue->GetPowerUpgradePrice(character, level); }

  // Held by pointer so that a test can swap in a store backed by a file. It stands before the
  // runtime and so outlives it.
  std::unique_ptr<ScopedPrefStore> prefs = std::make_unique<ScopedPrefStore>();
  std::shared_ptr<services::MemoryAnalyticsService> analytics;
  Runtime rt;
  std::shared_ptr<PlayerInventoryManager> profile;
  std::shared_ptr<CharactersData> catalogue;
};

TEST_F(CustomizationTest, ViewingAnUnownedCharacterShowsLevelOneItsFirstStatsAndTheNextLevelsGain) {
  CustomizationHandler* h = Open();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->customizationCells.size(), size_t(catalogue->GetCharactersCount()));
  EXPECT_EQ(TextOf(h->customizationCells[2]->characterName), catalogue->GetCharacterName(2));
  const int selectedBefore = profile->GetCurrentCharacterIndex();
  h->customizationCells[2]->OnSelect();
  // Time for the bars and the cell's scale to reach their final values.
  Run(0.6f);
  const PowerUps& l0 = catalogue->GetPowerUp(2, 0);
  const PowerUps& l1 = catalogue->GetPowerUp(2, 1);
  // Levels count from 0 in the catalogue and from 1 on screen.
  EXPECT_EQ(TextOf(h->powerUpRankText), "1");
  EXPECT_EQ(TextOf(h->valueTexts[0]), std::to_string(l0.health) + "HP");
  EXPECT_EQ(TextOf(h->previewTexts[0]), "+" + std::to_string(l1.health - l0.health));
  EXPECT_GT(h->previewBars[0]->fillAmount, h->bars[0]->fillAmount) << "the next level reaches further";
  EXPECT_FALSE(Shown(h->upgradeBtn));
  EXPECT_FALSE(Shown(h->selectBtn));
  EXPECT_TRUE(Shown(h->unlockBtn));
  EXPECT_TRUE(Shown(h->tryByRadUnlockedCharacter));
  EXPECT_EQ(TextOf(h->unlockCharacterFee), std::to_string(catalogue->GetCharacterUnlockingPrice(2)));
  EXPECT_EQ(profile->GetCurrentCharacterIndex(), selectedBefore) << "viewing changes nothing";
  // The viewed cell grows to 1.25 while the others stay at 1.
  EXPECT_FLOAT_EQ(h->customizationCells[2]->transform().localScale().x, 1.25f);
  EXPECT_FLOAT_EQ(h->customizationCells[0]->transform().localScale().x, 1.f);
}

TEST_F(CustomizationTest, UnlockAndUpgradeChargeOnceSelectAndReachTheStoredProfileTogether) {
  CustomizationHandler* h = Open(5000, 500);
  ASSERT_NE(h, nullptr);
  const int price = catalogue->GetCharacterUnlockingPrice(1);
  h->OnSelectionUpdate(1);
  Run(0.2f);
  h->UnlockCharacter();
  EXPECT_TRUE(profile->IsCharacterPurchased(1));
  EXPECT_EQ(profile->GetGems(), 500 - price) << "charged with the unlock, in the same save";
  EXPECT_FALSE(h->unlockBtn->interactable) << "locked for a moment after a purchase";
  EXPECT_EQ(TextOf(h->_gemsText), "500") << "the counter waits for the icons";
  // Long enough for both the icons' flight and the short lock on the button.
  Run(2.2f);
  EXPECT_EQ(profile->GetGems(), 500 - price) << "the fly-in shows the charge, it does not take it again";
  EXPECT_EQ(TextOf(h->_gemsText), std::to_string(500 - price));
  EXPECT_TRUE(h->unlockBtn->interactable);
  EXPECT_EQ(CountDesign("Customization:UnlockByCurrency:" + catalogue->GetCharacterName(1)), 1u);
  // One resource event for one purchase: the animation that updates the counter must not report
  // the charge a second time.
  auto res = analytics->OfKind("resource");
  ASSERT_EQ(res.size(), 1u);
  EXPECT_EQ(res[0]["flow"], "Sink");
  EXPECT_EQ(res[0]["amount"].get<double>(), double(price));

  // Character 1 is owned but character 0 is still the one played: upgrading 1 selects it.
  ASSERT_EQ(profile->GetCurrentCharacterIndex(), 0);
  // Read before the upgrade, while level 0 is still the current one.
  const int up = PriceOf(1, 0);
  h->UpdatePowerUp();
  EXPECT_EQ(profile->GetCurrentCharacterIndex(), 1);
  EXPECT_EQ(profile->GetCurrentCharacterPowerUpIndex(), 1);
  Run(2.2f);
  EXPECT_EQ(profile->GetCoins(), 5000 - up);
  EXPECT_EQ(CountDesign("Customization:Upgrade:" + catalogue->GetCharacterName(1) + ":1"), 1u);
  EXPECT_EQ(TextOf(h->powerUpRankText), "2");

  // Parsed from the stored preference and not from the profile object, so it proves that charge,
  // ownership, level and selection were all saved.
  auto stored = PlayerInventory::FromJson(PreferenceHandler::PlayerProgress.Get());
  EXPECT_EQ(stored.gems, 500 - price);
  EXPECT_EQ(stored.coins, 5000 - up);
  EXPECT_EQ(stored.selectedCharacter.characterIndex, 1);
  EXPECT_EQ(stored.selectedCharacter.powerUpIndex, 1);
}

TEST_F(CustomizationTest, TheLastLevelHasNoPreviewAndNoUpgrade) {
  const int top = catalogue->GetCharacterTotalPowers(0) - 1;
  // Raised directly on the profile, which costs nothing, so the balance below starts untouched.
  // With six levels, top is 5 and the screen shows 6.
  for (int i = 0; i < top; ++i) profile->UpdatePowerIndex(0);
  CustomizationHandler* h = Open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(TextOf(h->powerUpRankText), std::to_string(top + 1));
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(TextOf(h->previewTexts[k]), "");
    EXPECT_FLOAT_EQ(h->previewBars[k]->fillAmount, 0.f);
  }
  EXPECT_FALSE(Shown(h->upgradeBtn));
  const int coins = profile->GetCoins();
  // Called directly although the button is hidden: the method itself has to refuse, without a
  // charge and without going past the last level.
  h->UpdatePowerUp();
  EXPECT_EQ(profile->GetCoins(), coins);
  EXPECT_EQ(profile->GetSpecificCharacterPowerUpIndex(0), top);
}

TEST_F(CustomizationTest, ShortBalancesBuyNothingAndSayWhy) {
  std::vector<std::string> toasts;
  // Kept in a variable because the same handler is needed to unsubscribe. That has to happen
  // before the test ends, as the event is static and the handler writes to a local list.
  EventHandler<void(std::string)> seen{[&](std::string m) { toasts.push_back(m); }};
  Toast::toast.Subscribe(seen);
  CustomizationHandler* h = Open(0, 0);
  ASSERT_NE(h, nullptr);
  h->OnSelectionUpdate(3);
  Run(0.2f);
  h->UnlockCharacter();
  // Character 0 is owned, so this attempt is an upgrade and fails on coins, where the unlock
  // before it failed on gems.
  h->OnSelectionUpdate(0);
  Run(0.2f);
  h->UpdatePowerUp();
  Toast::toast.Unsubscribe(seen);
  EXPECT_EQ(toasts, (std::vector<std::string>{"Not Enough Gems", "Not Enough Coins"}));
  EXPECT_FALSE(profile->IsCharacterPurchased(3));
  EXPECT_EQ(profile->GetSpecificCharacterPowerUpIndex(0), 0);
  EXPECT_FALSE(h->upgradeBtn->interactable);
  EXPECT_EQ(CountDesign("Customization:Upgrade:NotEnoughCoins:" + catalogue->GetCharacterName(0)), 1u);
  // A refused purchase spends nothing, so no resource event may be sent.
  EXPECT_TRUE(analytics->OfKind("resource").empty());
}

// A store that cannot write: the purchase is refused whole, in memory and on disk, and said so.
TEST_F(CustomizationTest, APurchaseThatCannotBeSavedLeavesBalanceAndOwnershipAsTheyWere) {
  testutil::TempDir dir;
  // Released first on purpose: a plain assignment would build the new store before destroying the
  // old one, and the two scopes would overlap.
  prefs.reset();
  prefs = std::make_unique<ScopedPrefStore>(PrefStore::Open(dir.path()));
  CustomizationHandler* h = Open(5000, 500);
  ASSERT_NE(h, nullptr);
  // Puts the opening balances on disk, so that the text read next is a true picture of the file
  // before any purchase.
  ASSERT_TRUE(Prefs::Store().Flush());
  const std::string before = testutil::RawDb(dir.db()).ValueOf("PlayerProgress");
  sqlite3* db = Prefs::Store().connection();
  // SQLite does not let the file grow past this many pages, or past its present size if that is
  // larger, so writes that need room fail as on a full disk.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count = 3", nullptr, nullptr, nullptr), SQLITE_OK);
  // 50 values of 2000 characters are about 100,000 bytes, far more than the allowed pages hold.
  for (int i = 0; i < 50; ++i) Prefs::Store().SetString("filler" + std::to_string(i), std::string(2000, 'x'));
  std::vector<std::string> toasts;
  EventHandler<void(std::string)> seen{[&](std::string m) { toasts.push_back(m); }};
  Toast::toast.Subscribe(seen);
  h->OnSelectionUpdate(5);
  Run(0.2f);
  {
    LogCapture log;
    // Both kinds of purchase are tried, an unlock for gems and an upgrade for coins; each has to
    // undo its own change and show its own toast.
    h->UnlockCharacter();
    h->OnSelectionUpdate(0);
    Run(0.2f);
    h->UpdatePowerUp();
  }
  Toast::toast.Unsubscribe(seen);
  EXPECT_EQ(toasts, (std::vector<std::string>{CustomizationHandler::kNotSavedText, CustomizationHandler::kNotSavedText}));
  EXPECT_FALSE(profile->IsCharacterPurchased(5));
  EXPECT_EQ(profile->GetGems(), 500);
  EXPECT_EQ(profile->GetCoins(), 5000);
  EXPECT_EQ(profile->GetSpecificCharacterPowerUpIndex(0), 0);
  // Longer than the icons' flight, so a charge tied to the animation would have landed by now.
  Run(2.5f);
  EXPECT_EQ(profile->GetGems(), 500) << "no fly-in charged it later";
  EXPECT_EQ(testutil::RawDb(dir.db()).ValueOf("PlayerProgress"), before);
  // Once the disk works again, what reaches it is the profile without the refused purchase.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count = 100000", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_TRUE(Prefs::Store().Flush());
  auto stored = PlayerInventory::FromJson(testutil::RawDb(dir.db()).ValueOf("PlayerProgress"));
  EXPECT_EQ(stored.gems, 500);
  EXPECT_EQ(stored.coins, 5000);
  // Just the starting character at level 0: neither the unlock nor the upgrade lingered in memory
  // to be written later.
  EXPECT_EQ(stored.characters.size(), 1u);
  EXPECT_EQ(stored.characters[0].powerUpIndex, 0);
}

TEST_F(CustomizationTest, ATrialByAdPaysOnlyForAWatchedAdAndEndsAtTheNextStart) {
  auto* ads = rt.CreateObject("Ads")->AddComponent<rewardstest::FakeAds>();
  CustomizationHandler* h = Open();
  ASSERT_NE(h, nullptr);
  h->OnSelectionUpdate(4);
  Run(0.2f);
  // The fake has no ad ready yet, so this attempt is reported as unavailable and shows nothing.
  h->UnlockCharactersByRad();
  EXPECT_EQ(CountDesign("Customization:UnlockByRad:AdNotAvailable:" + catalogue->GetCharacterName(4)), 1u);
  EXPECT_EQ(ads->rewardedShows, 0);

  ads->rewardedReady = true;
  h->UnlockCharactersByRad();
  ASSERT_EQ(ads->rewardedShows, 1);
  EXPECT_EQ(ads->placement, RewardedPlacement::CharacterUnlock);
  // Closed early: the completion never runs, so nothing is unlocked.
  Run(1.f);
  EXPECT_FALSE(profile->IsCharacterUnlockedByRad(4));
  EXPECT_FALSE(Shown(h->selectBtn));

  // The fake pays out when told to, which keeps showing an ad apart from having watched it.
  ads->reward();
  Run(0.2f);
  EXPECT_TRUE(profile->IsCharacterUnlockedByRad(4));
  EXPECT_FALSE(profile->IsCharacterPurchased(4));
  ASSERT_TRUE(Shown(h->selectBtn));
  EXPECT_TRUE(Shown(h->unlockBtn)) << "it can still be bought";
  h->SelectCharacter();
  EXPECT_EQ(profile->GetCurrentCharacterIndex(), 4);
  EXPECT_EQ(CountDesign("Customization:" + catalogue->GetCharacterName(4) + ":Selected"), 1u);

  // The app ends during the trial: the next start plays the first owned character again.
  ASSERT_TRUE(PlayerInventory::FromJson(PreferenceHandler::PlayerProgress.Get()).selectedCharacter.characterIndex == 4);
  // A second runtime on the same preferences plays the next start of the app. It reads character 4
  // as selected, finds it not owned and falls back to 0.
  Runtime next;
  auto again = next.assets().Get<PlayerInventoryManager>("StartingProfile");
  EXPECT_EQ(again->GetCurrentCharacterIndex(), 0);
  EXPECT_FALSE(again->IsCharacterUnlockedByRad(4));

  // Bought during the trial, it stays selected when the trial ends.
  Run(2.1f);
  h->UnlockCharacter();
  ASSERT_TRUE(profile->IsCharacterPurchased(4));
  // Ends the trial. The selection would fall back if the character were still just on loan, but it
  // has been bought since.
  profile->LockCharacterByRAD();
  EXPECT_EQ(profile->GetCurrentCharacterIndex(), 4);
}

// The reward panel leaves the catalogue index it offered; the screen opens on it and clears it.
TEST_F(CustomizationTest, TheOfferedCharacterIsShownFirstAndTheOfferCleared) {
  auto reward = rt.assets().Get<Int>("Variables/characterReward");
  const int owned = profile->GetCurrentCharacterIndex();
  const int last = catalogue->GetCharactersCount() - 1;
  ASSERT_GT(last, 1);
  struct Case {
    // Both ends of the valid range are shown. 0 means no offer, and an index past the end is
    // ignored; either way the screen opens on the selected character, and the variable is cleared
    // in all four cases.
    int offered, shown;
  } cases[] = {{1, 1}, {last, last}, {0, owned}, {last + 1, owned}};
  for (const Case& c : cases) {
    SCOPED_TRACE("offered " + std::to_string(c.offered));
    reward->SetValue(c.offered);
    CustomizationHandler* h = Open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->selectedCharacterIndex, c.shown);
    EXPECT_EQ(reward->GetValue(), 0);
    EXPECT_EQ(TextOf(h->characterNameText), catalogue->GetCharacterName(c.shown));
    // Closes the screen so that the next round opens without an earlier one still in the scene.
    h->GoBack();
    Run(0.1f);
  }
}

TEST_F(CustomizationTest, TheShopOpensOnTheAskedTabAndItsClosingRefreshesTheButtons) {
  // No shop template exists under this prefix. It has to be set before opening, because the screen
  // decides then whether to show its shop buttons.
  PopupsManager::Instance->path = "CustomizationTestWithoutShop/";
  CustomizationHandler* h = Open(0, 0);
  ASSERT_NE(h, nullptr);
  for (auto& b : h->shopButtons) EXPECT_FALSE(b->activeSelf()) << "no shop in this build: no way into it";
  // Called directly, as the buttons are hidden: the request has to come to nothing without a shop
  // to open.
  h->Shop(1);
  Run(0.1f);
  EXPECT_EQ(rt.Find("Stand-in Shop"), nullptr);
  h->GoBack();
  Run(0.1f);

  PopupsManager::Instance->path = kStandIns;
  h = Open(0, 0);
  ASSERT_NE(h, nullptr);
  for (auto& b : h->shopButtons) EXPECT_TRUE(b->activeSelf());
  h->OnSelectionUpdate(1);
  Run(0.2f);
  h->UnlockCharacter();  // not enough gems: the button goes non-interactable
  ASSERT_FALSE(h->unlockBtn->interactable);
  h->Shop(1);
  Run(0.1f);
  EXPECT_EQ(rt.assets().Get<Int>("Variables/currencyToOpen")->GetValue(), 1);
  GameObject* shop = rt.Find("Stand-in Shop");
  ASSERT_NE(shop, nullptr);
  profile->AnimateGems(1000);  // what the shop granted
  Run(0.1f);
  EXPECT_FALSE(h->unlockBtn->interactable) << "refreshed when the shop closes, not before";
  for (auto& closed : *ShopHandler::OnShopClosed.Snapshot()) closed();  // as the shop does when it closes
  rt.Destroy(shop);
  Run(0.1f);
  // The 1000 gems now cover the price that 0 did not.
  EXPECT_TRUE(h->unlockBtn->interactable);
}

TEST_F(CustomizationTest, EffectsShowForHalfASecondAndGoingBackRestoresTheMenuCharacter) {
  CustomizationHandler* h = Open();
  ASSERT_NE(h, nullptr);
  auto* vfx = h->GetComponent<UiCharacterVfx>();
  ASSERT_EQ(vfx->charUiVfxList.size(), 3u);
  auto previews = rt.assets().Get<BaseArchitecture::Events::GameEventWithInt>("Events/updateCurrentCharacter");
  std::vector<int> shown;
  // Subscribed after opening, so the event for the character shown at the start is not in the
  // list.
  EventHandler<void(int)> seen{[&](int i) { shown.push_back(i); }};
  previews->Handler.Subscribe(seen);
  // Given directly, because an unowned character could not be selected.
  profile->UpdateCharactersInventory(2);
  h->OnSelectionUpdate(2);
  Run(0.2f);
  h->SelectCharacter();
  EXPECT_TRUE(vfx->charUiVfxList[0]->activeSelf());
  Run(0.6f);
  EXPECT_FALSE(vfx->charUiVfxList[0]->activeSelf());
  h->OnSelectionUpdate(3);
  h->GoBack();
  previews->Handler.Unsubscribe(seen);
  // In order: viewing 2, selecting 2, viewing 3, and going back to the selected 2.
  EXPECT_EQ(shown, (std::vector<int>{2, 2, 3, 2})) << "back shows the selected character again";
  EXPECT_EQ(CountDesign("Customization:Open"), 1u);
  EXPECT_EQ(CountDesign("Customization:Closed"), 1u);
  Run(0.1f);
  EXPECT_EQ(rt.FindObjectOfType<CustomizationHandler>(), nullptr);
}

// The menu's portrait listens to the event the screen raises: it follows the shown character and
// comes back to the selected one.
TEST_F(CustomizationTest, TheMenuPortraitFollowsTheShownCharacter) {
  GameObject* go = ui::CreateUiObject(rt, "MenuPortrait");
  auto* avatar = go->AddComponent<AvatarData>();
  // Wired by hand, as no template is used, and before Open() runs any frame.
  avatar->avatarImage = go->AddComponent<ui::Image>();
  avatar->charactersData = catalogue;
  avatar->playerInventoryManager = profile;
  avatar->updateCurrentCharacter = rt.assets().Get<BaseArchitecture::Events::GameEventWithInt>("Events/updateCurrentCharacter");
  CustomizationHandler* h = Open();
  ASSERT_NE(h, nullptr);
  const int selected = profile->GetCurrentCharacterIndex();
  ASSERT_EQ(avatar->shownIndex(), selected);
  h->OnSelectionUpdate(2);
  // No frame runs in between: the portrait has to follow within the call that raises the event.
  EXPECT_EQ(avatar->shownIndex(), 2);
  h->GoBack();
  EXPECT_EQ(avatar->shownIndex(), selected);
}

TEST_F(CustomizationTest, HintsSwitchTheScreenOffAroundTheirButtonUntilFollowed) {
  // Everything done: the screen is as it is.
  CustomizationHandler* h = Open();
  ASSERT_NE(h, nullptr);
  auto* tut = h->GetComponent<PowerupTutorial>();
  for (auto& b : tut->characterCustomisationButtons) EXPECT_TRUE(b->enabled());
  EXPECT_FALSE(tut->tutorialOverly->activeSelf());
  h->GoBack();
  Run(0.1f);

  // After the first match: only the upgrade button answers, and following it ends the hint.
  PreferenceHandler::PowerupTutorial = 0;
  h = Open();
  ASSERT_NE(h, nullptr);
  tut = h->GetComponent<PowerupTutorial>();
  EXPECT_TRUE(tut->tutorialOverly->activeSelf());
  EXPECT_TRUE(tut->powerupHandTutorial->activeSelf());
  EXPECT_FALSE(tut->backBtn->enabled());
  EXPECT_TRUE(tut->upgrade->enabled());
  tut->upgrade->onClick.Invoke();
  EXPECT_EQ(PreferenceHandler::PowerupTutorial.Get(), 1);
  EXPECT_FALSE(tut->tutorialOverly->activeSelf());
  EXPECT_TRUE(tut->backBtn->enabled());
  h->GoBack();
  Run(0.1f);

  // The gift round: select, then back a second later, which hands over to the menu's hints.
  PreferenceHandler::DailyGiftTutorial = 0;
  // The gift character is owned and also offered, so the screen opens on it and it can be selected
  // at once.
  profile->UpdateCharactersInventory(1);
  rt.assets().Get<Int>("Variables/characterReward")->SetValue(1);
  int menuHints = 0;
  auto onMenuTutorial = rt.assets().Get<BaseArchitecture::Events::GameEvent>("Events/onMenuTutorial");
  EventHandler<void()> hint{[&] { ++menuHints; }};
  onMenuTutorial->Handler.Subscribe(hint);
  h = Open();
  ASSERT_NE(h, nullptr);
  tut = h->GetComponent<PowerupTutorial>();
  ASSERT_TRUE(tut->dailyGiftHandTutorial->activeSelf());
  EXPECT_FALSE(tut->backBtn->enabled());
  tut->selectButton->onClick.Invoke();
  EXPECT_EQ(PreferenceHandler::DailyGiftTutorial.Get(), 1);
  EXPECT_FALSE(tut->characterCustomisationButtons[7]->gameObject().activeSelf());
  for (auto& c : h->customizationCells) EXPECT_TRUE(c->gameObject().activeSelf()) << "every character stays on the list";
  EXPECT_FALSE(tut->goBackHandTutorial->activeSelf());
  // Just past the one second after which the back button is released and its hint appears.
  Run(1.1f);
  EXPECT_TRUE(tut->goBackHandTutorial->activeSelf());
  EXPECT_TRUE(tut->backBtn->enabled());
  tut->backBtn->onClick.Invoke();
  onMenuTutorial->Handler.Unsubscribe(hint);
  // Exactly once: going back hands over to the menu, and a second event would start its hints
  // again.
  EXPECT_EQ(menuHints, 1);
}

// From the menu's heroes button and back: the menu gives way, its character is the preview and
// its camera closes in, and going back puts all of it as it was.
TEST(MenuCharacter, TheHeroesButtonOpensTheScreenWhoseViewingTheMenuCharacterFollows) {
  ScopedPrefStore prefs;
  services::SetAnalytics(std::make_shared<services::MemoryAnalyticsService>());
  {
    Runtime rt;
    scenes::EnsurePlatformSystems(rt);
    scenes::RegisterFrontEndScenes(rt);
    scenes::RegisterPopupTemplates();
    rt.scenes().LoadSceneNow("MainMenu");
    rt.RunFrames(3, kDt);
    auto* menu = rt.FindObjectOfType<MainMenuHandler>();
    ASSERT_NE(menu, nullptr);
    GameObject* heroes = nullptr;
    // Found by the popup it opens and not by object name, so the test holds on to what the button
    // does.
    for (auto& b : menu->screenButtons)
      if (b.popup == PopupName::CharacterCustomization) heroes = b.button.get();
    ASSERT_TRUE(heroes && heroes->activeSelf()) << "the heroes button shows once the screen exists";
    auto* preview = rt.FindObjectOfType<UiCharacterSpawner>();
    ASSERT_NE(preview, nullptr);
    // Looks the model up again on each call, because the preview has a different one after the
    // character changes.
    auto name = [&] {
      auto* m = preview->modelInstance.get();
      return m ? m->name() : std::string("<none>");
    };
    const std::string first = name();
    GameObject* closeUp = rt.Find("CustomizationCamera");
    EXPECT_EQ(closeUp, nullptr) << "the close-up (inactive, so not found) waits for the screen";

    heroes->GetComponent<ui::Button>()->onClick.Invoke();
    rt.RunFrames(30, kDt);
    auto* h = rt.FindObjectOfType<CustomizationHandler>();
    ASSERT_NE(h, nullptr);
    // The menu is made invisible and deaf to input but not switched off, so its components keep
    // following the screen's events.
    auto* cover = menu->GetComponent<ui::CanvasGroup>();
    ASSERT_NE(cover, nullptr);
    EXPECT_FLOAT_EQ(cover->alpha, 0.f);
    EXPECT_FALSE(cover->blocksRaycasts);
    closeUp = rt.Find("CustomizationCamera");
    ASSERT_NE(closeUp, nullptr);
    EXPECT_TRUE(closeUp->activeSelf());

    h->customizationCells[3]->OnSelect();
    rt.RunFrames(2, kDt);
    EXPECT_EQ(preview->currentIndex, 3);
    EXPECT_NE(name(), first);
    h->GoBack();
    rt.RunFrames(2, kDt);
    EXPECT_EQ(rt.FindObjectOfType<CustomizationHandler>(), nullptr);
    // Viewing 3 did not select it, so the preview returns to the character played, 0.
    EXPECT_EQ(preview->currentIndex, 0);
    EXPECT_FLOAT_EQ(cover->alpha, 1.f);
    EXPECT_TRUE(cover->blocksRaycasts);
    EXPECT_EQ(rt.Find("CustomizationCamera"), nullptr) << "the menu's own camera is back";
  }
  services::SetAnalytics(nullptr);
}

TEST(MenuCharacter, TheCharacterScreenSwitchesToItsCloseUpAndBack) {
  Runtime rt;
  GameObject *menuCams, *closeUp;
  {
    // The references are set inside the scope, before any frame runs, so the first frame already
    // works on complete components.
    ConstructionScope scope(rt);
    menuCams = rt.CreateObject("MenuCams");
    closeUp = rt.CreateObject("CloseUp");
    auto* anim = rt.CreateObject("Pose")->AddComponent<MenuAnimation>();
    anim->mainMenuVCams = menuCams;
    anim->customizationVCam = closeUp;
    rt.CreateObject("Menu")->AddComponent<MenuCharAnimHandler>()->menuAnimations.push_back(anim);
  }
  // Deliberately the wrong start: the close-up is on, and the first frame has to put the menu's
  // view back.
  closeUp->SetActive(true);
  rt.RunFrames(1);
  EXPECT_TRUE(menuCams->activeSelf());
  EXPECT_FALSE(closeUp->activeSelf());
  // A static call that reaches the menu's component itself and takes effect at once, without a
  // frame in between.
  MenuCharAnimHandler::OpenCharacterCustomization(true);
  EXPECT_FALSE(menuCams->activeSelf());
  EXPECT_TRUE(closeUp->activeSelf());
  MenuCharAnimHandler::OpenCharacterCustomization(false);
  EXPECT_TRUE(menuCams->activeSelf());
  EXPECT_FALSE(closeUp->activeSelf());
}

}  // namespace

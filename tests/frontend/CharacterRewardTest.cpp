/*
 * Checks when the main menu offers the panel for a character the player can newly afford, and what
 * its buttons leave behind. Menu() and MatchPaying() alternate to play visits and matches: the
 * menu compares the gems with those of the previous visit, so the order of these calls is what
 * each test is about. The offered catalogue index travels in a shared variable, where 0 means no
 * offer. NewlyAffordable is also tested directly against a table of balances.
 */
#include <gtest/gtest.h>

#include <string>

#include "architecture/variables/Int.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "frontend/CharacterRewardUiHandler.h"
#include "frontend/PopupsManager.h"
#include "preferences/PreferenceHandler.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/Popups.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60.f;
// Both prefixes lead to the real menu and panel; just this one also has a customization template,
// so switching the popup path switches that screen on or off.
constexpr const char* kWithCustomization = "RewardTestPopups/";
// The real menu and panel with customization left out of the build.
constexpr const char* kWithoutCustomization = "RewardTestNoCustomization/";

// Unlike a search by active objects, this one also returns inactive ones; depth first, with the
// first match winning.
GameObject* Find(GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (size_t i = 0; i < root.transform().childCount(); ++i)
    if (GameObject* hit = Find(root.transform().GetChild(i)->gameObject(), name)) return hit;
  return nullptr;
}

class CharacterRewardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test prefix forwards to the real template by name when it is instantiated, so the real
    // ones may be registered later, as they are below.
    static const bool once = [] {
      for (const char* name : {"MainMenu", "CharacterReward"}) {
        std::string real = std::string("Popups/") + name;
        for (const char* prefix : {kWithCustomization, kWithoutCustomization})
          Templates::Register(std::string(prefix) + name, [real](Runtime&) { return Templates::Instantiate(real); });
      }
      Templates::Register(std::string(kWithCustomization) + "CharacterCustomization", [](Runtime& rt) {
        GameObject* go = ui::CreateUiObject(rt, "StandInCustomization");
        ui::GetRect(go)->Stretch();
        return go;
      });
      return true;
    }();
    (void)once;
    scenes::EnsurePlatformSystems(rt);
    scenes::RegisterFrontEndScenes(rt);
    scenes::RegisterPopupTemplates();
    // An empty scene is enough: loading it leaves the menu.
    rt.scenes().Register("Blastara", {[](Runtime&) {}, {}});
    profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
    catalogue = rt.assets().Get<CharactersData>("Characters");
    reward = rt.assets().Get<BaseArchitecture::Variables::Int>("Variables/characterReward");
    PreferenceHandler::MenuFirstTime = 1;
  }
  void TearDown() override {
    if (PopupsManager::Instance) PopupsManager::Instance->path = "Popups/";
  }
  void Menu(bool customization = true) {
    rt.scenes().LoadSceneNow("MainMenu");
    // Set after loading the scene and before the frames in which the menu decides on the panel.
    PopupsManager::Instance->path = customization ? kWithCustomization : kWithoutCustomization;
    rt.RunFrames(60, kDt);  // past the panel's delay
  }
  // A match is played: the menu is left, and the result screen pays `gems`.
  void MatchPaying(int gems) {
    // The menu is left before the gems are added, so the payment falls between two visits. It adds
    // to the balance, and later amounts in a test build on earlier ones.
    rt.scenes().LoadSceneNow("Blastara");
    rt.Step(kDt);
    profile->SetCurrency(CurrencyType::Gems, profile->GetGems() + gems);
  }
  CharacterRewardUiHandler* Panel() { return rt.FindObjectOfType<CharacterRewardUiHandler>(); }

  ScopedPrefStore store;
  Runtime rt;
  std::shared_ptr<PlayerInventoryManager> profile;
  std::shared_ptr<CharactersData> catalogue;
  std::shared_ptr<BaseArchitecture::Variables::Int> reward;
};

// The cheapest locked character whose price the old balance missed and the new one meets.
TEST_F(CharacterRewardTest, NewlyAffordableIsTheCheapestLockedCharacterThePaymentReached) {
  // The cases below are worked out for these prices. A changed catalogue stops the test here and
  // not with a puzzling mismatch further down.
  ASSERT_EQ(catalogue->GetCharacterUnlockingPrice(1), 40);
  ASSERT_EQ(catalogue->GetCharacterUnlockingPrice(2), 60);
  ASSERT_EQ(catalogue->GetCharacterUnlockingPrice(3), 90);
  // From 20 to 100 all three prices are newly met, and the cheapest, 1, wins unless it is owned,
  // when 2 does. From 40 the first was affordable already, so 2 is next. A balance equal to the
  // price is enough: 40 offers 1, 39 nothing.
  struct Case {
    int before, now;
    bool ownsFirst;
    int expected;
  } cases[] = {{20, 45, false, 1},  {20, 39, false, 0}, {20, 40, false, 1}, {40, 100, false, 2},
               {20, 100, false, 1}, {20, 100, true, 2}, {100, 100, false, 0}, {95, 10, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.now) + (c.ownsFirst ? ", owns 1" : ""));
    profile->playerInventory.characters = {{0, 0}};
    if (c.ownsFirst) profile->playerInventory.characters.push_back({1, 0});
    profile->SetCurrency(CurrencyType::Gems, c.now);
    EXPECT_EQ(CharacterRewardOffer::NewlyAffordable(*profile, *catalogue, c.before), c.expected);
  }
}

// After a match whose gems reach a locked character the menu offers the panel; its button opens
// customization on that character and the panel goes. A later visit with nothing new offers nothing.
TEST_F(CharacterRewardTest, OfferedOnTheMenuAfterAMatchThatMadeACharacterAffordable) {
  profile->SetCurrency(CurrencyType::Gems, 20);
  Menu();
  EXPECT_EQ(Panel(), nullptr) << "the run's first menu has no match behind it";
  // 20 and 25 make 45, which reaches the 40 of character 1.
  MatchPaying(25);
  Menu();
  CharacterRewardUiHandler* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(reward->Value, 1);
  EXPECT_EQ(panel->price->text, "40");
  EXPECT_EQ(panel->characterName->text, catalogue->GetCharacterName(1));
  EXPECT_EQ(panel->portrait->sprite, catalogue->GetCharacterSprite(1));
  Find(panel->gameObject(), "SeeHeroes")->GetComponent<ui::Button>()->onClick.Invoke();
  rt.RunFrames(2, kDt);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_NE(rt.Find("StandInCustomization"), nullptr);
  EXPECT_EQ(reward->Value, 1) << "customization opens on it";

  // 50 gems: character 1 was affordable last time and 2 costs 60, so nothing is new and the old
  // offer has to be cleared.
  MatchPaying(5);
  Menu();
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(reward->Value, 0);
}

// No panel while the first hints run, none when customization is missing from the build (the
// panel would lead nowhere), and "not now" leaves customization to open as usual.
TEST_F(CharacterRewardTest, WaitsForTheFirstMatchAndForCustomizationAndCanBeDeclined) {
  profile->SetCurrency(CurrencyType::Gems, 20);
  Menu();
  PreferenceHandler::MenuFirstTime = 0;
  // 45 gems would reach character 1, but the first hints are still due.
  MatchPaying(25);
  Menu();
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(reward->Value, 0);

  PreferenceHandler::MenuFirstTime = 1;
  MatchPaying(20);  // 65: character 2 newly affordable
  Menu(false);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(reward->Value, 0);

  // Expecting 3 and not 2 shows that the previous visit moved the compared balance to 65 although
  // it offered nothing; a withheld offer does not come back.
  MatchPaying(30);  // 95: character 3
  Menu();
  CharacterRewardUiHandler* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(reward->Value, 3);
  Find(panel->gameObject(), "Close")->GetComponent<ui::Button>()->onClick.Invoke();
  rt.RunFrames(2, kDt);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(reward->Value, 0);
  EXPECT_EQ(rt.Find("StandInCustomization"), nullptr);
}

}  // namespace

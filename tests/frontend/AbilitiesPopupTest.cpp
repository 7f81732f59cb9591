/*
 * Drives the ability popup in a headless runtime, one fixed step at a time, and checks what its
 * buttons do to the stored ability, both balances, the cached price and the popup that opens next.
 * In the popup tests, Open() sets the balances, builds the popup and steps once, so preferences
 * and the popup's inputs have to be in place before that step. A test then invokes a card's button
 * or calls the handler and measures simulated time with Until(). The plain tests cover the offer
 * draw and the loading rules of the ability table without the popup. Popup path, analytics and ads
 * are reached through globals, which TearDown resets for the next test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "abilities/AbilitiesMeta.h"
#include "abilities/AbilitiesUiHandler.h"
#include "abilities/SetupAbility.h"
#include "architecture/variables/Int.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "frontend/PopupsManager.h"
#include "preferences/PreferenceHandler.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/AbilitiesPopup.h"
#include "services/AnalyticsService.h"
#include "services/DeviceReachability.h"
#include "services/LocalAdNetwork.h"
#include "services/MediationAdsManager.h"
#include "services/MediationConsent.h"
#include "services/ServicesSystem.h"
#include "services/ServicesFixture.h"
#include "tests/rewards/RewardsFixture.h"

using namespace engine;
using BaseArchitecture::Variables::Int;

namespace {

// One simulated frame. Frame counts below are times in disguise: 9 frames are 0.15 s, 30 are 0.5 s
// and 120 are 2 s.
constexpr float kDt = 1.f / 60.f;
constexpr const char* kStandIns = "AbilityTestPopups/";

// The real popup on an in-memory profile, with a known ability table: every coin ability costs
// 100 and every gem ability 5. The lobby and the shop are stand-ins; the match only counts loads.
class AbilitiesPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    analytics = std::make_shared<services::MemoryAnalyticsService>();
    services::SetAnalytics(analytics);
    scenes::EnsurePlatformSystems(rt);
    PopupsManager::Ensure(rt)->path = kStandIns;
    // Template registration is not tied to a runtime, while the fixture is rebuilt for each test;
    // the static initializer makes it happen once per process.
    static bool registered = [] {
      // The factory runs long after this loop, so it captures the name by value; the pointer is to
      // a literal and stays valid.
      for (const char* name : {"MatchMaking", "Shop"})
        Templates::Register(std::string(kStandIns) + name,
                            [name](Runtime& r) { return ui::CreateUiObject(r, std::string("Stand-in ") + name); });
      return true;
    }();
    (void)registered;
    scenes::RegisterAbilitiesPopup();
    // Registered on this fixture's own runtime and not in the once-only block above, because the
    // lambda captures this and must not outlive the fixture.
    rt.scenes().Register("Blastara", {[this](Runtime&) { ++matchLoads; }, {}});
    auto meta = std::make_shared<AbilitiesMeta>();
    // Types 3 and 6 cost gems and the other four coins, which leaves a real choice for the middle
    // card as well as for the two outer ones.
    for (int t = 1; t <= 6; ++t) {
      bool gem = t == 3 || t == 6;
      meta->allAbilities.push_back({AbilityType(t), "A" + std::to_string(t), "", gem ? "gem" : "coin", "", "", gem ? 5 : 100,
                                    gem ? CurrencyType::Gems : CurrencyType::Coins});
    }
    rt.assets().Add("AbilitiesMeta", meta);
    profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
    cache = rt.assets().Get<Int>("Variables/cacheAbilityCurrency");
    profile->SetAbility(AbilityType::None);
    // Nonzero means the first match is behind the player. With 0 the cards are free, which the
    // tests that need it set themselves before opening.
    PreferenceHandler::MenuFirstTime = 1;
  }
  // Runs while the members, the runtime included, are still alive. The popup path has to go back
  // because the manager is found through a static pointer.
  void TearDown() override {
    if (PopupsManager::Instance) PopupsManager::Instance->path = "Popups/";
    services::SetAds(nullptr);
    services::SetAnalytics(nullptr);
  }
  // The local ad network behind the game's own ad facade.
  void InstallRealAds() {
    // Equal minimum and maximum pin the load latency at 0.5 s; with the 0.1 s start delay an ad
    // can be ready well inside the 5 s the test waits for it.
    services::AdsSettings a;
    a.initDelay = 0.1f;
    a.loadLatencyMin = a.loadLatencyMax = 0.5f;
    a.fillRate = 1;
    a.rewardedLength = 3;
    a.headlessCloseEarlyAfter = 1;
    // Set before the network and its systems exist, so they start out online.
    services::DeviceReachability::Set(services::NetworkReachability::ReachableViaLocalAreaNetwork);
    network = std::make_shared<services::LocalAdNetwork>(a);
    services::SetAds(network);
    rt.AddSystem<services::ServicesSystem>(rt);
    MediationAdsManager::Create(rt);
    rt.CreateObject("MediationConsent")->AddComponent<MediationConsent>();
  }

  // Balances are written first because the cards choose between price and ad from them. The hook
  // runs once the components exist but before the first step, the moment to change what the popup
  // is built from.
  AbilitiesUiHandler* Open(int coins, int gems, const std::function<void(AbilitiesUiHandler*)>& before = {}) {
    profile->SetCurrency(CurrencyType::Coins, coins);
    profile->SetCurrency(CurrencyType::Gems, gems);
    GameObject* canvas;
    {
      ConstructionScope scope(rt);
      canvas = ui::CreateUiObject(rt, "Canvas");
      canvas->AddComponent<ui::Canvas>();
    }
    GameObject* go = Templates::Instantiate(scenes::abilities_paths::Popup, &canvas->transform());
    auto* h = go->GetComponent<AbilitiesUiHandler>();
    // The cards are drawn during the step below, so the seed has to be set by now; a fixed one
    // gives the same offer in each run.
    h->drawSeed = 7;
    if (before) before(h);
    rt.Step(kDt);
    return h;
  }
  // Card 1 is always the gem ability; cards 0 and 2 are priced in coins.
  static SetupAbility* Card(AbilitiesUiHandler* h, int i) { return h->cards().at(size_t(i)).get(); }
  // Asks for the object's own switch, not its parents', and counts a missing reference as hidden.
  static bool Shown(const Ref<GameObject>& g) { return g.get() && g->activeSelf(); }
  bool LobbyOpen() const { return rt.Find("Stand-in MatchMaking") != nullptr; }
  bool PopupOpen() const { return rt.FindObjectOfType<AbilitiesUiHandler>() != nullptr; }
  size_t CountDesign(const std::string& id) const {
    size_t n = 0;
    for (auto& d : analytics->DesignIds()) n += d == id;
    return n;
  }
  // Seconds from now until `pred` holds (or -1 after `limit`).
  float Until(const std::function<bool()>& pred, float limit = 3) {
    // The condition is tested before each step, so one that already holds gives 0 without moving
    // time. A check for a result above 0 therefore also proves that it did not hold at the start.
    for (float t = 0; t <= limit; t += kDt) {
      if (pred()) return t;
      rt.Step(kDt);
    }
    return -1;
  }

  // Members are destroyed in reverse order: the preference store, analytics and ad network stand
  // before the runtime so that they are still there while it shuts down.
  ScopedPrefStore prefs;
  std::shared_ptr<services::MemoryAnalyticsService> analytics;
  std::shared_ptr<services::LocalAdNetwork> network;  // outlives the runtime's ad facade
  Runtime rt;
  std::shared_ptr<PlayerInventoryManager> profile;
  std::shared_ptr<Int> cache;
  int matchLoads = 0;
};

TEST(AbilityOfferTest, DrawsTwoCoinAbilitiesAroundOneGemAbilityAndVariesWithTheSeed) {
  AbilitiesMeta meta;
  for (int t = 1; t <= 6; ++t)
    meta.allAbilities.push_back({AbilityType(t), "", "", "", "", "", t % 3 == 0 ? 5 : 100,
                                 t % 3 == 0 ? CurrencyType::Gems : CurrencyType::Coins});
  std::set<int> seen;
  for (uint32_t seed = 0; seed < 64; ++seed) {
    // The offer holds positions in allAbilities, not ability types: position 2 is type 3, a gem
    // ability.
    auto offer = DrawAbilityOffer(meta, seed);
    ASSERT_EQ(offer.size(), 3u);
    EXPECT_EQ(meta.allAbilities[size_t(offer[0])].currencyType, CurrencyType::Coins);
    EXPECT_EQ(meta.allAbilities[size_t(offer[1])].currencyType, CurrencyType::Gems);
    EXPECT_EQ(meta.allAbilities[size_t(offer[2])].currencyType, CurrencyType::Coins);
    EXPECT_NE(offer[0], offer[2]);
    // The same seed has to give the same offer, which the popup tests lean on with their fixed
    // drawSeed.
    EXPECT_EQ(offer, DrawAbilityOffer(meta, seed));
    seen.insert(offer.begin(), offer.end());
  }
  EXPECT_EQ(seen.size(), 6u);  // every ability turns up sooner or later
}

TEST(AbilitiesMetaTest, RejectsATableTheCardsOrTheLobbyWouldMisread) {
  Runtime rt;
  const auto row = [](const char* type, int price, const char* currency) {
    return nlohmann::json{{"abilityType", type}, {"price", price}, {"currencyType", currency}};
  };
  // Built anew for each case so that spoiled rows do not add up. Just two rows are priced in
  // coins, so turning one of them into a gem row already leaves too few.
  const auto good = [&] {
    return nlohmann::json::array({row("MoreDamage", 100, "Coins"), row("CarryMoreBombs", 100, "Coins"),
                                  row("DeflectBombs", 5, "Gems")});
  };
  // The two price cases guard a split by size: gem prices run from 1 to 9 and coin prices from 10
  // up, so a bare price tells its currency. The case with too few coin abilities also lowers the
  // price to 5, or the gem price rule would be broken as well.
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> spoil;
    const char* message;  // a part of the error; null: loads
  } cases[] = {
      {"AsAuthored", [](nlohmann::json&) {}, nullptr},
      {"OutOfOrder", [](nlohmann::json& j) { std::swap(j[0], j[1]); }, "must describe MoreDamage"},
      {"UnknownAbility", [](nlohmann::json& j) { j[0]["abilityType"] = "Teleport"; }, "must name an ability"},
      {"GemPriceTheLobbyWouldRefundAsCoins", [](nlohmann::json& j) { j[2]["price"] = 12; }, "1 to 9"},
      {"CoinPriceTheLobbyWouldRefundAsGems", [](nlohmann::json& j) { j[0]["price"] = 9; }, "10 or more"},
      {"UnknownCurrency", [](nlohmann::json& j) { j[1]["currencyType"] = "Stars"; }, "\"Coins\" or \"Gems\""},
      {"TooFewCoinAbilities", [](nlohmann::json& j) { j[1]["currencyType"] = "Gems"; j[1]["price"] = 5; },
       "two coin-priced"},
  };
  for (auto& c : cases) {
    nlohmann::json table = good();
    c.spoil(table);
    nlohmann::json doc{{"allAbilities", table}};
    AssetReader r(rt.assets(), doc, "AbilitiesMeta.json", "AbilitiesMeta");
    AbilitiesMeta meta;
    if (!c.message) {
      EXPECT_NO_THROW(meta.Deserialize(r)) << c.name;
      EXPECT_EQ(meta.allAbilities.size(), 3u);
      continue;
    }
    // Caught by hand because the message matters too: each rule has to be refused for its own
    // reason, not just with some AssetError.
    try {
      meta.Deserialize(r);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// Reads the table from the project's assets, unlike the popup tests, which add their own. Order,
// prices and currencies need no check here, as Deserialize throws when they break the rules.
TEST(AbilitiesMetaTest, TheAuthoredTableLoads) {
  Runtime rt;
  auto meta = rt.assets().Get<AbilitiesMeta>("AbilitiesMeta");
  ASSERT_EQ(meta->allAbilities.size(), 6u);
  for (auto& a : meta->allAbilities) EXPECT_FALSE(a.title.empty());
}

TEST_F(AbilitiesPopupTest, BeforeTheFirstMatchEveryCardIsFreeAndThePopupHasNoWayOut) {
  // Has to precede Open(). Both balances are 0, so the cards are free because of this flag and not
  // because the player could pay.
  PreferenceHandler::MenuFirstTime = 0;
  AbilitiesUiHandler* h = Open(0, 0);
  EXPECT_EQ(CountDesign("Abilities:Show"), 1u);
  EXPECT_FALSE(Shown(h->looseIt));
  EXPECT_FALSE(Shown(h->backBtn));
  EXPECT_FALSE(Shown(h->currency));
  ASSERT_EQ(h->cards().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SetupAbility* c = Card(h, i);
    EXPECT_TRUE(Shown(c->freeContainer));
    EXPECT_FALSE(Shown(c->rAdBtn));
    EXPECT_FALSE(Shown(c->currencyContainer));
  }
  SetupAbility* c = Card(h, 1);
  c->equipAbility->onClick.Invoke();
  EXPECT_EQ(profile->GetAbility(), c->ability()->abilityType);
  // A free pick reaches the lobby about half a second sooner than a paid one, which takes 1.6 s.
  EXPECT_NEAR(Until([&] { return LobbyOpen(); }), 1.1f, 0.05f);
  EXPECT_EQ(profile->GetGems(), 0);
  EXPECT_EQ(cache->Value, 0);
  // The popup is gone one step after the lobby appears, so it is looked for only after another
  // frame.
  rt.Step(kDt);
  EXPECT_FALSE(PopupOpen());
}

// Paying: the fly-out leaves the counter of the ability's currency, the charge lands before the
// popup closes, the marker shows 0.5 s after the card grows and the lobby 1.5 s after.
TEST_F(AbilitiesPopupTest, PayingChargesThePriceMarksTheCardAndOpensTheLobby) {
  // Each round starts with 300 coins and 20 gems. Card 1 costs 5 gems, leaving 300 and 15; card 0
  // costs 100 coins, leaving 200 and 20.
  struct Case {
    int card;
    int coinsAfter, gemsAfter;
    const char* pile;
  } cases[] = {{1, 300, 15, "GemPile"}, {0, 200, 20, "CoinPile"}};
  for (auto& k : cases) {
    SCOPED_TRACE(k.pile);
    // A lobby left from the previous round would satisfy LobbyOpen() at once. DestroyImmediate
    // takes each one out within the call, so the search comes to an end.
    for (auto* g = rt.Find("Stand-in MatchMaking"); g; g = rt.Find("Stand-in MatchMaking")) rt.DestroyImmediate(g);
    AbilitiesUiHandler* h = Open(300, 20);
    SetupAbility* c = Card(h, k.card);
    SetupAbility* other = Card(h, 2 - k.card);
    EXPECT_TRUE(Shown(c->currencyContainer));
    c->equipAbility->onClick.Invoke();
    EXPECT_EQ(profile->GetAbility(), c->ability()->abilityType);
    // The price is cached on the click, although the balance drops later.
    EXPECT_EQ(cache->Value, c->ability()->price);
    EXPECT_TRUE(Shown(h->overly));
    EXPECT_FALSE(Shown(h->looseIt));
    EXPECT_FALSE(other->equipAbility->interactable);
    EXPECT_FALSE(c->equipAbility->interactable);
    rt.RunFrames(9, kDt);  // the card has grown and the fly-out started
    GameObject* pile = rt.Find(k.pile);
    ASSERT_NE(pile, nullptr);
    ui::RectTransform* counter = k.card == 1 ? h->spawnGemsAnimationPosition.get() : h->spawnCoinsAnimationPosition.get();
    EXPECT_LT(glm::length(ui::GetRect(pile)->ScreenPosition() - counter->ScreenCenter()), 2.f)
        << ui::GetRect(pile)->ScreenPosition().x << "," << ui::GetRect(pile)->ScreenPosition().y << " vs "
        << counter->ScreenCenter().x << "," << counter->ScreenCenter().y;
    // Counting starts after the 9 frames above, so their 0.15 s is added back to measure from the
    // click. Growing takes about 0.1 s, which puts the marker at 0.6 s and the lobby at 1.6 s.
    float marker = Until([&] { return Shown(c->equipped); }) + 0.15f;
    EXPECT_NEAR(marker, 0.6f, 0.05f);
    EXPECT_FALSE(Shown(c->currencyContainer));
    float lobby = Until([&] { return LobbyOpen(); }) + marker;
    EXPECT_NEAR(lobby, 1.6f, 0.05f);
    EXPECT_EQ(profile->GetCoins(), k.coinsAfter);
    EXPECT_EQ(profile->GetGems(), k.gemsAfter);
    rt.Step(kDt);
    EXPECT_FALSE(PopupOpen());
  }
  EXPECT_EQ(matchLoads, 0);
}

TEST_F(AbilitiesPopupTest, ShortOfMoneyTheCardOffersAnAdAndNeverCharges) {
  AbilitiesUiHandler* h = Open(90, 20);
  SetupAbility* c = Card(h, 0);
  EXPECT_TRUE(Shown(c->rAdBtn));
  EXPECT_FALSE(Shown(c->currencyContainer));
  EXPECT_TRUE(Shown(Card(h, 1)->currencyContainer));  // the gems suffice for the other card

  // No ad: a toast, and everything stays as it was.
  auto* ads = rt.CreateObject("Ads")->AddComponent<rewardstest::FakeAds>();
  // The fake has no ad ready at first, so this click asks for one to be loaded and leaves the card
  // usable for another try.
  c->equipAbility->onClick.Invoke();
  rt.RunFrames(10, kDt);
  EXPECT_EQ(rt.Find("Toast")->GetComponent<ui::Text>()->text, "Ad Not Available");
  EXPECT_EQ(ads->rewardedLoads, 1);
  EXPECT_EQ(profile->GetAbility(), AbilityType::None);
  EXPECT_TRUE(c->equipAbility->interactable);
  EXPECT_FALSE(Shown(h->overly));
  // Until gives -1 when time runs out, so a negative result means that no lobby opened within 2 s.
  EXPECT_LT(Until([&] { return LobbyOpen(); }, 2), 0);

  // An ad: the ability comes with the reward, for free.
  ads->rewardedReady = true;
  c->equipAbility->onClick.Invoke();
  EXPECT_EQ(ads->rewardedShows, 1);
  EXPECT_EQ(ads->placement, RewardedPlacement::EquipAbility);
  // Half a second with the ad still running: showing it must not grant anything before reward() is
  // called.
  rt.RunFrames(30, kDt);
  EXPECT_EQ(profile->GetAbility(), AbilityType::None);
  ads->reward();
  EXPECT_EQ(profile->GetAbility(), c->ability()->abilityType);
  EXPECT_NEAR(Until([&] { return LobbyOpen(); }), 1.6f, 0.05f);
  EXPECT_EQ(profile->GetCoins(), 90);
  EXPECT_EQ(profile->GetGems(), 20);
  // Nothing was paid, so there is no cached price that going back could return.
  EXPECT_EQ(cache->Value, 0);
}

TEST_F(AbilitiesPopupTest, BackAfterTheChargeLandedGivesItBack) {
  AbilitiesUiHandler* h = Open(300, 20);
  SetupAbility* c = Card(h, 2);
  c->equipAbility->onClick.Invoke();
  // The limit stays below the 1.6 s at which the lobby would open, so the charge is caught while
  // the popup is still up.
  ASSERT_GT(Until([&] { return profile->GetCoins() == 200; }, 1.5f), 0);
  h->BackToMenu();
  EXPECT_EQ(profile->GetCoins(), 300);
  EXPECT_EQ(profile->GetGems(), 20);
  EXPECT_EQ(cache->Value, 0);
  EXPECT_EQ(profile->GetAbility(), c->ability()->abilityType);  // left as it was
  EXPECT_EQ(CountDesign("Abilities:Back"), 1u);
  // Two seconds is longer than the equip needs to reach the lobby, so this shows that going back
  // also cancelled the pending opening.
  rt.RunFrames(120, kDt);
  EXPECT_FALSE(PopupOpen());
  EXPECT_FALSE(LobbyOpen());
  EXPECT_EQ(matchLoads, 0);
}

TEST_F(AbilitiesPopupTest, SkippingClearsTheStoredAbilityAndGoesToTheLobby) {
  profile->SetAbility(AbilityType::DeflectBombs);
  AbilitiesUiHandler* h = Open(300, 20);
  EXPECT_TRUE(Shown(h->looseIt));
  h->LooseIt();
  EXPECT_EQ(profile->GetAbility(), AbilityType::None);
  EXPECT_EQ(CountDesign("Abilities:LoseIt"), 1u);
  rt.Step(kDt);
  EXPECT_TRUE(LobbyOpen());
  EXPECT_FALSE(PopupOpen());
}

TEST_F(AbilitiesPopupTest, WithoutALobbyTheMatchLoads) {
  AbilitiesUiHandler* h = Open(300, 20);
  // Changed after Open(), which instantiates the popup by its full path. No lobby template exists
  // under this prefix, so leaving falls through to the match scene.
  PopupsManager::Instance->path = "NoPopupsHere/";
  h->LooseIt();
  rt.Step(kDt);
  EXPECT_EQ(matchLoads, 1);
}

TEST_F(AbilitiesPopupTest, TheShopOpensOnItsTabButNotDuringAnEquip) {
  auto tab = rt.assets().Get<Int>("Variables/currencyToOpen");
  tab->Value = 0;
  AbilitiesUiHandler* h = Open(300, 20);
  // An equip is now under way, so the shop request that follows has to be ignored, and the tab
  // keeps its 0.
  Card(h, 0)->equipAbility->onClick.Invoke();
  h->Shop(int(CurrencyType::Gems));
  rt.Step(kDt);
  EXPECT_EQ(tab->Value, 0);
  EXPECT_TRUE(PopupOpen());
  ASSERT_GT(Until([&] { return LobbyOpen(); }), 0);

  h = Open(300, 20);
  h->Shop(int(CurrencyType::Gems));
  rt.Step(kDt);
  EXPECT_EQ(tab->Value, 1);
  EXPECT_NE(rt.Find("Stand-in Shop"), nullptr);
  EXPECT_FALSE(PopupOpen());
  // Just one event for two requests: the one refused during the equip is not reported.
  EXPECT_EQ(CountDesign("Abilities:ShopOpen"), 1u);
}

// A computer player takes the first card it can have after two seconds, or skips.
TEST_F(AbilitiesPopupTest, AutoplayTakesTheFirstAffordableCard) {
  AbilitiesUiHandler* h = Open(0, 0);
  // -1 stands for no card within reach; with 5 gems the answer becomes card 1, whose price is
  // exactly 5.
  EXPECT_EQ(h->AutoChoice(), -1);
  profile->SetCurrency(CurrencyType::Gems, 5);
  EXPECT_EQ(h->AutoChoice(), 1);
  h->autoPickAfter = 2;
  // 100 frames are about 1.67 s, short of the 2 s delay; 30 more bring it to about 2.17 s.
  rt.RunFrames(100, kDt);
  EXPECT_FALSE(Card(h, 1)->chosen());
  rt.RunFrames(30, kDt);
  EXPECT_TRUE(Card(h, 1)->chosen());
  EXPECT_GT(Until([&] { return LobbyOpen(); }), 0);
  EXPECT_EQ(profile->GetGems(), 0);
}

}  // namespace

namespace {

// An unreadable ability table leaves no cards; the skip button is the way on, even the first time.
TEST_F(AbilitiesPopupTest, WithoutATableTheSkipButtonStillLeadsOn) {
  // The first visit normally hides the skip button, so this is the harder case. The table is
  // dropped in the hook, before the step that draws the cards.
  PreferenceHandler::MenuFirstTime = 0;
  AbilitiesUiHandler* h = Open(300, 20, [](AbilitiesUiHandler* p) { p->abilitiesMeta = nullptr; });
  EXPECT_TRUE(h->cards().empty());
  EXPECT_TRUE(Shown(h->looseIt));
}

}  // namespace

namespace {

TEST_F(AbilitiesPopupTest, TheLocalAdNetworksRewardEquipsTheAbility) {
  InstallRealAds();
  AbilitiesUiHandler* h = Open(0, 0);
  // Waits for a loaded ad first, because a click without one would end in the toast and equip
  // nothing.
  ASSERT_TRUE(rt.RunUntil([] { return MediationHandler::Instance && MediationHandler::Instance->IsRewardedAdReady(); }, 5));
  SetupAbility* c = Card(h, 1);
  ASSERT_TRUE(Shown(c->rAdBtn));
  c->equipAbility->onClick.Invoke();
  ASSERT_TRUE(rt.RunUntil([&] { return network->IsShowingAd(); }, 2));
  EXPECT_EQ(profile->GetAbility(), AbilityType::None);  // not before the ad has paid
  // The ad runs for 3 s, so 6 s leaves room for the reward to arrive.
  ASSERT_TRUE(rt.RunUntil([&] { return profile->GetAbility() != AbilityType::None; }, 6));
  EXPECT_EQ(profile->GetAbility(), c->ability()->abilityType);
  EXPECT_GT(Until([&] { return LobbyOpen(); }), 0);
  EXPECT_EQ(profile->GetGems(), 0);
}

}  // namespace

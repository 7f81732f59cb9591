/*
 * Plays through the coin and gem shop on the game's real assets: opening it from a balance pill,
 * changing tabs, watching an ad for currency, failing to get or save one, and closing. The fixture
 * holds one Runtime, an in-memory store, recorded analytics and the profile whose balance the
 * tests compare. Ads come from a fake whose reward a test fires by hand, or from the local ad
 * network that runs in game time. The last test reads offer data on its own, without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "architecture/events/GameEventWithParam.h"
#include "architecture/variables/Int.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "frontend/MainMenuHandler.h"
#include "frontend/PopupsManager.h"
#include "frontend/ShopHandler.h"
#include "frontend/ShopOffers.h"
#include "preferences/PreferenceHandler.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/Popups.h"
#include "scenes/templates/ShopPopup.h"
#include "services/AnalyticsService.h"
#include "services/DeviceReachability.h"
#include "services/LocalAdNetwork.h"
#include "services/MediationAdsManager.h"
#include "services/MediationConsent.h"
#include "services/ServicesSystem.h"
#include "tests/rewards/RewardsFixture.h"
#include "tests/storage/TempDir.h"

using namespace engine;
using BaseArchitecture::Events::EventHandler;
using BaseArchitecture::Events::GameEventWithBool;
using BaseArchitecture::Variables::Int;

namespace {

constexpr float kDt = 1.f / 60.f;

// The shop on the real assets and an in-memory store, opened from the main menu as a player does.
class ShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    analytics = std::make_shared<services::MemoryAnalyticsService>();
    services::SetAnalytics(analytics);
    scenes::EnsurePlatformSystems(rt);
    scenes::RegisterFrontEndScenes(rt);
    scenes::RegisterPopupTemplates();
    profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
    offers = rt.assets().Get<ShopOffers>("Shop");
    toggle = rt.assets().Get<GameEventWithBool>("Events/menuCharacterToggle");
    toggle->Handler.Subscribe(EventHandler<void(bool)>{[this](bool v) { characterShown.push_back(v); }});
  }
  void TearDown() override {
    // Both services are global, so they are reset here, or the next test would find the ones of
    // this test.
    services::SetAds(nullptr);
    services::SetAnalytics(nullptr);
  }
  void InstallRealAds(bool watchToTheEnd) {
    // After the menu scene has loaded: the consent object lives in the scene it is made in.
    if (!rt.FindObjectOfType<MainMenuHandler>()) {
      rt.scenes().LoadSceneNow("MainMenu");
      rt.RunFrames(2, kDt);
    }
    services::AdsSettings a;
    a.initDelay = 0.1f;
    // Equal bounds take the spread out of the load time; with the 0.1 s start an ad is due after
    // roughly 0.6 s, well inside the 5 s that Until allows.
    a.loadLatencyMin = a.loadLatencyMax = 0.5f;
    a.fillRate = 1;
    a.rewardedLength = 3;
    a.headlessCloseEarlyAfter = 1;
    a.headlessRewardedWatched = watchToTheEnd;
    services::DeviceReachability::Set(services::NetworkReachability::ReachableViaLocalAreaNetwork);
    network = std::make_shared<services::LocalAdNetwork>(a);
    services::SetAds(network);
    rt.AddSystem<services::ServicesSystem>(rt);
    MediationAdsManager::Create(rt);
    rt.CreateObject("MediationConsent")->AddComponent<MediationConsent>();
  }
  // The menu's balance pill of `currency`, its "+" pressed.
  ShopHandler* OpenFromMenu(CurrencyType currency) {
    // A menu already there is kept, so a test that opens the shop twice goes on in the same scene
    // with the same balance.
    if (!rt.FindObjectOfType<MainMenuHandler>()) {
      rt.scenes().LoadSceneNow("MainMenu");
      rt.RunFrames(2, kDt);
    }
    MainMenuHandler* menu = rt.FindObjectOfType<MainMenuHandler>();
    if (!menu) return nullptr;
    // Both pills have a child named Add, so the search starts at the pill and looks at its direct
    // children.
    GameObject* pill = rt.Find(currency == CurrencyType::Gems ? "Gems" : "Coins");
    GameObject* plus = nullptr;
    for (Transform* c : pill->transform().children())
      if (c->gameObject().name() == "Add") plus = &c->gameObject();
    EXPECT_TRUE(plus && plus->activeInHierarchy()) << "the pill's + shows once the shop exists";
    if (!plus) return nullptr;
    plus->GetComponent<ui::Button>()->onClick.Invoke();
    rt.Step(kDt);
    return rt.FindObjectOfType<ShopHandler>();
  }
  size_t CountDesign(const std::string& id) const {
    auto ids = analytics->DesignIds();
    return size_t(std::count(ids.begin(), ids.end(), id));
  }
  std::vector<std::string> DesignIds(const std::string& prefix) const {
    std::vector<std::string> out;
    // rfind from position 0 matches at the start alone, so an id with the prefix further in is
    // left out; the order of the ids is kept.
    for (auto& d : analytics->DesignIds())
      if (d.rfind(prefix, 0) == 0) out.push_back(d);
    return out;
  }
  // An empty reference counts as hidden, and parents are not asked: a shown object inside a hidden
  // panel still gives true.
  static bool Shown(const Ref<GameObject>& g) { return g.get() && g->activeSelf(); }
  static bool Shown(const Ref<ui::Image>& g) { return g.get() && g->gameObject().activeSelf(); }
  std::string ToastText() { return rt.Find("Toast")->GetComponent<ui::Text>()->text; }
  // Seconds until `pred` holds, -1 after `limit`.
  float Until(const std::function<bool()>& pred, float limit = 5) {
    // The condition is tested before the first step, so 0 is a valid answer and callers test for
    // >= 0. The time is game time: 5 s are about 300 steps.
    for (float t = 0; t <= limit; t += kDt) {
      if (pred()) return t;
      rt.Step(kDt);
    }
    return -1;
  }

  // Members are destroyed from the bottom up, so the store, declared before the runtime, is still
  // there while the runtime shuts down.
  ScopedPrefStore prefs;
  std::shared_ptr<services::MemoryAnalyticsService> analytics;
  std::shared_ptr<services::LocalAdNetwork> network;  // outlives the runtime's ad facade
  Runtime rt;
  std::shared_ptr<PlayerInventoryManager> profile;
  std::shared_ptr<ShopOffers> offers;
  std::shared_ptr<GameEventWithBool> toggle;
  std::vector<bool> characterShown;
};

TEST_F(ShopTest, OpensOnTheTabThePillAsksFor) {
  struct Case {
    CurrencyType pill;
    int tab;
    const char* shown;
  } cases[] = {{CurrencyType::Gems, 1, "Shop:ShowGems"}, {CurrencyType::Coins, 0, "Shop:ShowCoins"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.shown);
    analytics->Clear();
    auto* ads = rt.FindObjectOfType<rewardstest::FakeAds>();
    if (!ads) ads = rt.CreateObject("Ads")->AddComponent<rewardstest::FakeAds>();
    int loads = ads->rewardedLoads;
    ShopHandler* h = OpenFromMenu(c.pill);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(rt.assets().Get<Int>("Variables/currencyToOpen")->Value, int(c.pill));
    EXPECT_EQ(h->selectedTab(), c.tab);
    EXPECT_EQ(Shown(h->ShopPanels[size_t(c.tab)]), true);
    // The tabs are numbered 0 for coins and 1 for gems, so 1 - c.tab is the other one.
    EXPECT_EQ(Shown(h->ShopPanels[size_t(1 - c.tab)]), false);
    EXPECT_EQ(Shown(h->gemsSelected), c.tab == 1);
    EXPECT_EQ(Shown(h->gemsUnSelected), c.tab != 1);
    EXPECT_EQ(Shown(h->coinSelected), c.tab == 0);
    // The order counts too: the tab reports itself before the shop reports that it is open.
    EXPECT_EQ(DesignIds("Shop:"), (std::vector<std::string>{c.shown, "Shop:Open"}));
    // Opening the shop asks for one rewarded ad in advance; counted as a difference, since the
    // same fake serves both rounds.
    EXPECT_EQ(ads->rewardedLoads, loads + 1);
    EXPECT_FALSE(Shown(h->rewardAddPanel));
    EXPECT_EQ(characterShown.back(), false);
    EXPECT_EQ(h->coins->text, std::to_string(profile->GetCoins()));
    EXPECT_EQ(h->gems->text, std::to_string(profile->GetGems()));
    h->CloseShop();
    rt.Step(kDt);
    rt.RunFrames(15, kDt);  // the menu's buttons lock for 0.2 s after a tap
  }
}

TEST_F(ShopTest, TheSelectedTabSendsNothingTheOtherSwitches) {
  ShopHandler* h = OpenFromMenu(CurrencyType::Coins);
  ASSERT_NE(h, nullptr);
  analytics->Clear();
  h->ShowCoins();
  EXPECT_TRUE(analytics->DesignIds().empty());
  h->ShowGems();
  EXPECT_EQ(h->selectedTab(), 1);
  EXPECT_TRUE(Shown(h->ShopPanels[1]));
  EXPECT_FALSE(Shown(h->ShopPanels[0]));
  EXPECT_EQ(analytics->DesignIds(), (std::vector<std::string>{"Shop:ShowGems"}));
}

// A paid-out ad stores the whole amount at once; the balance on the shop shows it once the icons
// have landed, and the overlay blocks the shop meanwhile.
TEST_F(ShopTest, AWatchedAdPaysTheOfferStoredAtOnceShownWhenTheIconsLand) {
  struct Case {
    CurrencyType type;
    const char* watched;
    RewardedPlacement placement;
  } cases[] = {{CurrencyType::Coins, "Shop:FreeCoins:CoinsReceivedByRad", RewardedPlacement::FreeCoins},
               {CurrencyType::Gems, "Shop:FreeGems:CoinsReceivedByRad", RewardedPlacement::FreeGems}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.watched);
    const bool gems = c.type == CurrencyType::Gems;
    auto* ads = rt.FindObjectOfType<rewardstest::FakeAds>();
    if (!ads) ads = rt.CreateObject("Ads")->AddComponent<rewardstest::FakeAds>();
    ads->rewardedReady = true;
    ShopHandler* h = OpenFromMenu(c.type);
    ASSERT_NE(h, nullptr);
    const int before = gems ? profile->GetGems() : profile->GetCoins();
    const int amount = gems ? offers->freeGems : offers->freeCoins;
    ui::Text* counter = gems ? h->gems.get() : h->coins.get();
    // Both panels hold a button of this name, so it is looked up under the right one.
    rt.Find(gems ? "GemsPanel" : "CoinsPanel")->transform().Find("WatchAd")->gameObject().GetComponent<ui::Button>()->onClick.Invoke();
    // Counted right after the press, before the reward is fired, although the id speaks of coins
    // received; the gems id does so as well.
    EXPECT_EQ(CountDesign(c.watched), 1u);
    EXPECT_EQ(ads->placement, c.placement);
    EXPECT_FALSE(Shown(h->rewardAddPanel));
    EXPECT_EQ((gems ? profile->GetGems() : profile->GetCoins()), before) << "not before the ad pays";
    // From here just the payment itself is recorded, so the single resource event below cannot
    // come from the opening.
    analytics->Clear();
    // Fires the reward by hand, with no ad run. The checks after it come before the next step, so
    // the payment and its save have to happen inside this call.
    ads->reward();
    EXPECT_EQ((gems ? profile->GetGems() : profile->GetCoins()), before + amount);
    EXPECT_EQ(prefs.store().unflushedCount(), 0u) << "stored at once";
    auto resources = analytics->OfKind("resource");
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0].value("itemType", ""), "FreeCurrencyRewardedVideo");
    EXPECT_EQ(resources[0].value("amount", 0.0), double(amount));
    EXPECT_TRUE(Shown(h->rewardAddPanel));
    // The profile has the new balance while the label keeps the old one; it catches up when the
    // icons land.
    EXPECT_EQ(counter->text, std::to_string(before));
    ASSERT_GT(h->currencyHandler->running(), 0);
    GameObject* pile = rt.Find(gems ? "GemPile" : "CoinPile");
    ASSERT_NE(pile, nullptr);
    ui::RectTransform* from = gems ? h->rADButtonGemsTransform.get() : h->rADButtonTransform.get();
    EXPECT_LT(glm::length(ui::GetRect(pile)->ScreenPosition() - from->ScreenCenter()), 2.f) << "the icons leave the offer's button";
    // Until gives -1 if the overlay is still up after 5 s, so the check for more than 0.5 catches
    // one that stays as well as one that goes too soon.
    float landed = Until([&] { return !Shown(h->rewardAddPanel); });
    EXPECT_GT(landed, 0.5f);
    EXPECT_EQ(counter->text, std::to_string(before + amount));
    EXPECT_EQ(analytics->OfKind("resource").size(), 1u) << "the fly-in pays nothing more";
    EXPECT_EQ((gems ? profile->GetGems() : profile->GetCoins()), before + amount);
    h->CloseShop();
    rt.RunFrames(15, kDt);
  }
}

TEST_F(ShopTest, WithoutAnAdThePlayerIsToldAndNothingIsPaid) {
  auto* ads = rt.CreateObject("Ads")->AddComponent<rewardstest::FakeAds>();
  ShopHandler* h = OpenFromMenu(CurrencyType::Gems);
  ASSERT_NE(h, nullptr);
  const int gems = profile->GetGems(), loads = ads->rewardedLoads;
  // The fake was not told that an ad is ready, so this request has to fail.
  h->GetGemsByRAd(offers->freeGems);
  rt.RunFrames(5, kDt);
  EXPECT_EQ(ToastText(), "Ad Not Available");
  EXPECT_EQ(CountDesign("Shop:FreeGems:AdsNotAvailable"), 1u);
  EXPECT_EQ(ads->rewardedLoads, loads + 1);
  EXPECT_EQ(ads->rewardedShows, 0);
  EXPECT_EQ(profile->GetGems(), gems);
  EXPECT_FALSE(Shown(h->rewardAddPanel));
}

// The local ad network, as the game runs it: an ad closed before its end pays nothing and leaves
// the shop open to use; one watched to the end pays.
TEST_F(ShopTest, TheLocalNetworksAdClosedEarlyPaysNothing) {
  for (bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "watched" : "closed early");
    // One network serves both rounds; the second just changes how the next ad ends.
    if (!network) InstallRealAds(watched);
    else network->settings().headlessRewardedWatched = watched;
    ShopHandler* h = OpenFromMenu(CurrencyType::Coins);
    ASSERT_NE(h, nullptr);
    ASSERT_GE(Until([] { return MediationHandler::Instance && MediationHandler::Instance->IsRewardedAdReady(); }), 0);
    const int coins = profile->GetCoins();
    h->GetCoinsByRAd(offers->freeCoins);
    // Two separate waits, as the ad may start later than the call: waiting for the end at once
    // could return 0 before it had begun.
    ASSERT_GE(Until([&] { return network->IsShowingAd(); }, 2), 0);
    ASSERT_GE(Until([&] { return !network->IsShowingAd(); }, 6), 0);
    rt.RunFrames(150, kDt);  // a reward has flown in by now
    EXPECT_EQ(profile->GetCoins(), watched ? coins + offers->freeCoins : coins);
    EXPECT_FALSE(Shown(h->rewardAddPanel)) << "the overlay never stays";
    h->CloseShop();
    rt.RunFrames(15, kDt);
  }
}

TEST_F(ShopTest, APaymentThatCannotBeSavedLeavesTheBalanceAndSaysSo) {
  testutil::TempDir dir;
  // Takes the place of the fixture's in-memory store for this test. The folder is declared first
  // and so outlives the open file.
  ScopedPrefStore file(PrefStore::Open(dir.path()));
  auto* ads = rt.CreateObject("Ads")->AddComponent<rewardstest::FakeAds>();
  ads->rewardedReady = true;
  ShopHandler* h = OpenFromMenu(CurrencyType::Coins);
  ASSERT_NE(h, nullptr);
  const int coins = profile->GetCoins();
  ASSERT_TRUE(file.store().Flush());
  // The limit cannot go below the file's present size, so in effect the file stops growing, and
  // the filler uses up what room is left in it.
  ASSERT_EQ(sqlite3_exec(file.store().connection(), "PRAGMA max_page_count = 3", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int i = 0; i < 50; ++i) file.store().SetString("filler" + std::to_string(i), std::string(2000, 'x'));
  LogCapture log;
  h->GetCoinsByRAd(offers->freeCoins);
  ads->reward();
  rt.RunFrames(5, kDt);
  EXPECT_EQ(ToastText(), ShopHandler::kNotSavedMessage);
  EXPECT_EQ(profile->GetCoins(), coins);
  EXPECT_EQ(h->coins->text, std::to_string(coins));
  EXPECT_FALSE(Shown(h->rewardAddPanel));
  EXPECT_EQ(h->currencyHandler->running(), 0) << "no icons for a payment that did not happen";
  EXPECT_TRUE(analytics->OfKind("resource").empty());
  ASSERT_EQ(sqlite3_exec(file.store().connection(), "PRAGMA max_page_count = 100000", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_TRUE(file.store().Flush());
  // Once writing works again, the file must hold the old balance: the refused payment may not be
  // waiting in the queue. The comma ends the number, or 150 would also match 1500.
  EXPECT_NE(testutil::RawDb(dir.db()).ValueOf("PlayerProgress").find("\"coins\":" + std::to_string(coins) + ","),
            std::string::npos);
}

// Closing tells whoever listens (the character screen's buttons) and gives the menu its character.
TEST_F(ShopTest, ClosingRaisesTheShopClosedCallbackAndLeaves) {
  int closed = 0;
  EventHandler<void()> listener{[&] { ++closed; }};
  ShopHandler::OnShopClosed.Subscribe(listener);
  ShopHandler* h = OpenFromMenu(CurrencyType::Coins);
  ASSERT_NE(h, nullptr);
  h->CloseShop();
  // Raised inside CloseShop; the popup itself goes with the next step, which is why its absence is
  // checked later.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(CountDesign("Shop:Close"), 1u);
  EXPECT_EQ(characterShown.back(), true);
  rt.Step(kDt);
  EXPECT_EQ(rt.FindObjectOfType<ShopHandler>(), nullptr);
  // OnShopClosed is static and the listener counts into a local, so it may not stay subscribed.
  ShopHandler::OnShopClosed.Unsubscribe(listener);
}

TEST(ShopOffersTest, RejectsOffersThatPayNothingOrAnUnknownStyle) {
  Runtime rt;
  struct Case {
    const char* name;
    nlohmann::json doc;
    // Null means the offer must load; otherwise it is the text the error has to contain, the
    // quoted key at fault.
    const char* message;
  } cases[] = {
      {"AsAuthored", {{"freeCoins", 150}, {"freeGems", 3}, {"animationType", "BounceShake"}}, nullptr},
      {"NoCoins", {{"freeCoins", 0}, {"freeGems", 3}}, "'freeCoins'"},
      {"MissingGems", nlohmann::json::object({{"freeCoins", 10}}), "'freeGems'"},
      {"UnknownStyle", {{"freeCoins", 10}, {"freeGems", 3}, {"animationType", "Spin"}}, "'animationType'"},
  };
  for (auto& c : cases) {
    AssetReader r(rt.assets(), c.doc, "Shop.json", "Shop");
    ShopOffers o;
    if (!c.message) {
      EXPECT_NO_THROW(o.Deserialize(r)) << c.name;
      EXPECT_EQ(o.animationType, CurrencyAnimationType::BounceShake);
      continue;
    }
    try {
      o.Deserialize(r);
      // Reached just when nothing was thrown. Another exception type would pass the catch and fail
      // the test.
      ADD_FAILURE() << c.name << " loaded";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace

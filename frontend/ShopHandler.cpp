#include "frontend/ShopHandler.h"

#include <algorithm>

#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "architecture/variables/Int.h"
#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "frontend/Toast.h"
#include "progression/CurrencyGrant.h"
#include "progression/PlayerInventoryManager.h"
#include "services/AnalyticsHandler.h"
#include "services/MediationHandler.h"

using BaseArchitecture::Events::EventHandler;
using namespace engine;

BaseArchitecture::Events::InvocationList<void()> ShopHandler::OnShopClosed;

namespace {
void Click() {
  if (auto* sound = SoundManager::Instance) sound->ButtonClickSound();
}
Vec2 CentreOf(const Ref<ui::RectTransform>& r) { return r.get() ? r->ScreenCenter() : Vec2(0); }
void Show(const Ref<ui::Image>& img, bool on) {
  if (auto* i = img.get()) i->gameObject().SetActive(on);
}
}  // namespace

void ShopHandler::Awake() {
  if (updateCurrency) {
    updateCurrency->Handler.Subscribe(EventHandler<void()>::Bind(this, &ShopHandler::UpdateCurrency));
    currencySubscribed_ = true;
  }
}

void ShopHandler::OnDestroy() {
  if (currencySubscribed_) updateCurrency->Handler.Unsubscribe(EventHandler<void()>::Bind(this, &ShopHandler::UpdateCurrency));
  currencySubscribed_ = false;
}

void ShopHandler::Start() {
  if (auto* p = rewardAddPanel.get()) p->SetActive(false);
  if (!currencyHandler) currencyHandler = gameObject().GetComponentInChildren<CurrencyAnimationHandler>(true);
}

void ShopHandler::OnEnable() {
  Subscribe(true);
  ShowTab(currencyToOpen && currencyToOpen->Value != 0 ? 1 : 0);
  if (menuCharacterToggle) menuCharacterToggle->Raise(false);
  UpdateCurrency();
  if (auto* m = MediationHandler::Instance) m->LoadRewardedVideo();
  AnalyticsHandler::LogDesignEvent("Shop:Open");
}

void ShopHandler::OnDisable() { Subscribe(false); }

void ShopHandler::Subscribe(bool on) {
  if (on == subscribed_ || !ToggleRewardOverlayPanel) return;
  subscribed_ = on;
  auto h = EventHandler<void(bool)>::Bind(this, &ShopHandler::FlyInLanded);
  if (on) ToggleRewardOverlayPanel->Handler.Subscribe(h);
  else ToggleRewardOverlayPanel->Handler.Unsubscribe(h);
}

void ShopHandler::ShowCoins() {
  Click();
  ShowTab(0);
}

void ShopHandler::ShowGems() {
  Click();
  ShowTab(1);
}

void ShopHandler::ShowTab(int tab) {
  if (selected_ == tab) return;
  selected_ = tab;
  Show(coinSelected, tab == 0);
  Show(coinUnSelected, tab != 0);
  Show(gemsSelected, tab == 1);
  Show(gemsUnSelected, tab != 1);
  Click();
  for (auto& p : ShopPanels)
    if (auto* g = p.get()) g->SetActive(false);
  if (size_t(tab) < ShopPanels.size())
    if (auto* g = ShopPanels[size_t(tab)].get()) g->SetActive(true);
  AnalyticsHandler::LogDesignEvent(tab == 0 ? "Shop:ShowCoins" : "Shop:ShowGems");
}

void ShopHandler::GetCoinsByRAd(int amount) { FreeCurrency(CurrencyType::Coins, amount); }
void ShopHandler::GetGemsByRAd(int amount) { FreeCurrency(CurrencyType::Gems, amount); }

void ShopHandler::FreeCurrency(CurrencyType type, int amount) {
  Click();
  const bool gemsOffer = type == CurrencyType::Gems;
  auto* m = MediationHandler::Instance;
  if (m && m->IsRewardedAdReady()) {
    AnalyticsHandler::LogDesignEvent(gemsOffer ? "Shop:FreeGems:CoinsReceivedByRad" : "Shop:FreeCoins:CoinsReceivedByRad");
    m->SetRewardedPlacement(gemsOffer ? RewardedPlacement::FreeGems : RewardedPlacement::FreeCoins);
    Ref<ShopHandler> self(this);
    auto profile = playerInventoryManager;
    // Runs only when the ad pays out; an ad closed early never gets here.
    m->ShowRewardedVideo([self, profile, type, amount] { PayOut(self, profile, type, amount); });
  } else {
    Toast::Show("Ad Not Available");
    AnalyticsHandler::LogDesignEvent(gemsOffer ? "Shop:FreeGems:AdsNotAvailable" : "Shop:FreeCoins:AdsNotAvailable");
    if (m) m->LoadRewardedVideo();
  }
  ToggleRewardPanelOverlay(false);
}

void ShopHandler::PayOut(Ref<ShopHandler> self, std::shared_ptr<PlayerInventoryManager> profile, CurrencyType type,
                         int amount) {
  if (!profile || amount <= 0) return;
  // The shop may be gone by now (the reward comes a moment after the ad): the reward is the
  // player's all the same, only without the ceremony.
  ShopHandler* h = self.get();
  if (h) h->flying_.push_back({type, amount});
  CurrencyGrant grant(*profile);
  if (type == CurrencyType::Coins) grant.Coins(amount);
  else grant.Gems(amount);
  if (!grant.Commit()) {
    if ((h = self.get())) {
      h->flying_.pop_back();
      h->ToggleRewardPanelOverlay(false);
      h->UpdateCurrency();
    }
    Toast::Show(kNotSavedMessage);
    return;
  }
  profile->LogResourceEvent(type, amount, CurrencyPlacement::FreeCurrencyRewardedVideo);
  if (!(h = self.get())) return;
  h->ToggleRewardPanelOverlay(true);
  Click();
  h->FlyIn(type, amount);
}

void ShopHandler::FlyIn(CurrencyType type, int amount) {
  CurrencyAnimationHandler* fx = currencyHandler.get();
  if (!fx) {
    FlyInLanded(false);
    return;
  }
  const bool gemsOffer = type == CurrencyType::Gems;
  Vec2 from = CentreOf(gemsOffer ? rADButtonGemsTransform : rADButtonTransform);
  Vec2 to = CentreOf(gemsOffer ? targetGemsAnimationPosition : targetCoinsAnimationPosition);
  fx->AnimateCurrency(type, from, to, amount, CurrencyPlacement::FreeCurrencyRewardedVideo, false, Type);
}

void ShopHandler::FlyInLanded(bool toggle) {
  ToggleRewardPanelOverlay(toggle);
  if (!toggle && !flying_.empty()) flying_.pop_front();
  UpdateCurrency();
}

void ShopHandler::UpdateCurrency() {
  if (!playerInventoryManager) return;
  int coinsInAir = 0, gemsInAir = 0;
  for (auto& f : flying_) (f.type == CurrencyType::Coins ? coinsInAir : gemsInAir) += f.amount;
  if (auto* t = coins.get()) t->text = std::to_string(std::max(0, playerInventoryManager->GetCoins() - coinsInAir));
  if (auto* t = gems.get()) t->text = std::to_string(std::max(0, playerInventoryManager->GetGems() - gemsInAir));
}

void ShopHandler::ToggleRewardPanelOverlay(bool toogle) {
  if (auto* p = rewardAddPanel.get()) p->SetActive(toogle);
}

void ShopHandler::CloseShop() {
  Click();
  AnalyticsHandler::LogDesignEvent("Shop:Close");
  auto list = OnShopClosed.Snapshot();
  for (auto& h : *list) h();
  if (menuCharacterToggle) menuCharacterToggle->Raise(true);
  runtime().Destroy(&gameObject());
}

/*
 * Runs the screen after a match: the final rank becomes a reward, the reward counts up, and it is
 * paid when the player leaves. Start wires the buttons and fills the screen. NormalReward, or the
 * rewarded ad's callback in DoubleReward, then sends coins and gems through the fly-in animation
 * and starts MainMenu, which waits for the fly-ins and loads the next scene. Both ways out share
 * leaving_: whichever sets it first wins, and the other then does nothing.
 */
#include "progression/GameEndHandler.h"

#include <cmath>

#include "architecture/events/GameEvent.h"
#include "architecture/variables/Int.h"
#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scenes.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "frontend/Toast.h"
#include "progression/PlayerInventoryManager.h"
#include "services/AdService.h"
#include "services/AnalyticsHandler.h"
#include "services/MediationHandler.h"
#include "services/ServicesSystem.h"

using namespace engine;
using BaseArchitecture::Events::EventHandler;

// Ranks 1 to 3 are victories. Any other value, including the 0 used when playerRank is not set,
// takes the failure row.
RankReward RewardForRank(int rank) {
  switch (rank) {
    case 1: return {true, 350, 15, 0, "winner"};
    case 2: return {true, 300, 10, 30, "secondRunnerUp"};
    case 3: return {true, 250, 5, 0, "thirdRunnerUp"};
    default: return {false, 100, 0, 0, nullptr};
  }
}

void GameEndHandler::Awake() { UpdateCurrency(); }

void GameEndHandler::OnEnable() {
  if (updateCurrency) updateCurrency->Handler.Subscribe(EventHandler<void()>::Bind(this, &GameEndHandler::UpdateCurrency));
}

void GameEndHandler::OnDisable() {
  // Unsubscribing binds the same object and method afresh, so this Bind has to stay identical to
  // the one in OnEnable.
  if (updateCurrency) updateCurrency->Handler.Unsubscribe(EventHandler<void()>::Bind(this, &GameEndHandler::UpdateCurrency));
  // The ad handlers are bound to this object as well, so they come off with it when the screen is
  // disabled part-way through an ad.
  ListenToRewardedAd(false);
}

void GameEndHandler::Start() {
  // The click listeners hold a Ref and look it up on each click, so one that outlives this
  // component does nothing.
  Ref<GameEndHandler> self(this);
  if (auto* b = doubleReward.get()) b->onClick.AddListener([self] {
    if (auto* h = self.get()) h->DoubleReward();
  });
  if (auto* b = homeButton.get()) b->onClick.AddListener([self] {
    if (auto* h = self.get()) h->NormalReward();
  });
  PlayerProgressionResult();
  if (auto* m = MediationHandler::Instance) {
    // Ads are requested as the screen opens, which gives them time to load before the player picks
    // a button.
    if (!m->IsInterstitialAdReady()) m->LoadInterstitial();
    if (!m->IsRewardedAdReady()) m->LoadRewardedVideo();
  }
  AnalyticsHandler::LogDesignEvent("LevelEnd:Show");
  currencyHandler = runtime().FindObjectOfType<CurrencyAnimationHandler>();
  shownAt_ = Time::time();
}

void GameEndHandler::Update() {
  // Checking leaving_ keeps the timer from pressing home after a choice was made, and from logging
  // again on every later frame.
  if (autoHomeAfter > 0 && !leaving_ && Time::time() - shownAt_ >= autoHomeAfter) {
    Log::Info("Nobody at the result screen: taking the reward");
    NormalReward();
  }
}

void GameEndHandler::UpdateCurrency() {
  if (!playerInventoryManager) return;
  if (auto* t = playerCoins.get()) t->text = std::to_string(playerInventoryManager->GetCoins());
  if (auto* t = playerGems.get()) t->text = std::to_string(playerInventoryManager->GetGems());
}

void GameEndHandler::Play(const SoundMetaData& s) {
  if (SoundManager::Instance && s.audioClip) SoundManager::Instance->PlaySound(s, transform().position());
}

// Sets the coins and gems that both exits later pay, so it has to run before either of them.
// Trophies are different: they are added right here, not on leaving, so each further call would
// add them again.
void GameEndHandler::PlayerProgressionResult() {
  coins = gems = 0;
  if (auto* t = CoinsShow.get()) t->text = "0";
  if (auto* t = GemsShow.get()) t->text = "0";
  const int finalRank = playerRank ? playerRank->Value : 0;
  RankReward r = RewardForRank(finalRank);
  if (auto* g = victoryUiHeader.get()) g->SetActive(r.victory);
  if (auto* g = failedUiHeader.get()) g->SetActive(!r.victory);
  if (auto* img = containerHeader.get()) img->color = r.victory ? victoryBanner : failedBanner;
  if (auto* img = rank.get()) img->gameObject().SetActive(r.victory);
  if (!r.victory) {
    Play(levelFailSfx);
    // A failure pays these literals and not r.coins and r.gems, so changing the default row of
    // RewardForRank does not change the payout.
    coins = 100;
    gems = 0;
    AnimateReward(coins, gems);
    return;
  }
  Play(levelWinSfx);
  coins = r.coins;
  gems = r.gems;
  if (r.trophies > 0 && playerInventoryManager) playerInventoryManager->UpdateTrophies(r.trophies);
  if (auto* img = rank.get()) {
    // Only ranks 1 to 3 get this far, so the last branch means rank 3. A medal with no sprite
    // leaves the image as it was.
    const ui::SpritePtr& medal = finalRank == 1 ? winner : finalRank == 2 ? secondRunnerUp : thirdRunnerUp;
    if (medal) {
      img->sprite = medal;
      img->SetNativeSize();
    }
  }
  if (auto* t = rankNumber.get()) t->text = std::to_string(finalRank);
  AnimateReward(coins, gems);
}

void GameEndHandler::AnimateReward(int finalCoins, int finalGems) {
  if (auto* t = CoinsShow.get()) t->text = "0";
  if (auto* t = GemsShow.get()) t->text = "0";
  Ref<ui::Text> c = CoinsShow, g = GemsShow;
  // Display only: the balance changes when the fly-in lands.
  count_.Kill();
  // Waits 2 seconds, then counts for 0.8. Each step is rounded to a whole number: halfway, 350
  // coins show as 175 and 15 gems as 8. The labels are captured as Refs because they may be gone
  // before the count ends.
  count_ = tween::Virtual(0, 1, 0.8f, [c, g, finalCoins, finalGems](float k) {
    if (auto* t = c.get()) t->text = std::to_string(int(std::lround(float(finalCoins) * k)));
    if (auto* t = g.get()) t->text = std::to_string(int(std::lround(float(finalGems) * k)));
  })
      .SetEase(tween::Ease::Linear)
      .SetDelay(2)
      .SetTarget(this);
}

Vec2 GameEndHandler::ScreenOf(const Ref<ui::RectTransform>& r) const {
  auto* p = r.get();
  return p ? p->ScreenPosition() : Vec2(0);
}

void GameEndHandler::IncreaseCoins(CurrencyType type, Vec2 spawn, Vec2 target, int amount, CurrencyPlacement placement,
                                   bool isDeduction, CurrencyAnimationType animationType) {
  // A zero amount starts no fly-in, as with the gems of a failed match.
  if (amount > 0 && currencyHandler)
    currencyHandler->AnimateCurrency(type, spawn, target, amount, placement, isDeduction, animationType);
  UpdateCurrency();
}

void GameEndHandler::IncreaseGems(CurrencyType type, Vec2 spawn, Vec2 target, int amount, CurrencyPlacement placement,
                                  bool isDeduction, CurrencyAnimationType animationType) {
  if (amount > 0 && currencyHandler)
    currencyHandler->AnimateCurrency(type, spawn, target, amount, placement, isDeduction, animationType);
  UpdateCurrency();
}

void GameEndHandler::SetButtonsInteractable(bool on) {
  if (auto* b = doubleReward.get()) b->interactable = on;
  if (auto* b = homeButton.get()) b->interactable = on;
}

void GameEndHandler::NormalReward() {
  if (leaving_) return;
  // Set before anything is paid, so a second click or the timer in Update cannot pay the reward
  // twice.
  leaving_ = true;
  AnalyticsHandler::LogDesignEvent("LevelEnd:Home:Clicked");
  IncreaseCoins(CurrencyType::Coins, ScreenOf(spawnCoinsAnimationPosition), ScreenOf(targetCoinsAnimationPosition), coins,
                CurrencyPlacement::MatchReward, false, Type);
  IncreaseGems(CurrencyType::Gems, ScreenOf(spawnGemsAnimationPosition), ScreenOf(targetGemsAnimationPosition), gems,
               CurrencyPlacement::MatchReward, false, Type);
  StartCoroutine(MainMenu(false, true));
  SetButtonsInteractable(false);
}

void GameEndHandler::DoubleReward() {
  if (leaving_) return;
  auto* m = MediationHandler::Instance;
  if (m && m->IsRewardedAdReady()) {
    AnalyticsHandler::LogDesignEvent("LevelEnd:DoubleReward:Clicked:AdLoaded");
    SetButtonsInteractable(false);
    m->SetRewardedPlacement(RewardedPlacement::MatchReward2X);
    // The flag is cleared and the listeners attached before the ad is shown, so nothing left from
    // an earlier attempt counts and no event raised during the show is missed.
    rewardEarned_ = false;
    ListenToRewardedAd(true);
    Ref<GameEndHandler> self(this);
    // This callback is what pays the double reward; the ad events only decide whether the buttons
    // come back. leaving_ is set here and not at the click, so an ad that ends without a reward
    // still leaves both exits usable. For rank 1 it pays 700 coins and 30 gems.
    m->ShowRewardedVideo([self] {
      GameEndHandler* h = self.get();
      if (!h || h->leaving_) return;
      h->leaving_ = true;
      h->ListenToRewardedAd(false);
      h->IncreaseCoins(CurrencyType::Coins, h->ScreenOf(h->spawnCoinsAnimationPosition),
                       h->ScreenOf(h->targetCoinsAnimationPosition), 2 * h->coins, CurrencyPlacement::MatchReward2X,
                       false, h->Type);
      h->IncreaseGems(CurrencyType::Gems, h->ScreenOf(h->spawnGemsAnimationPosition),
                      h->ScreenOf(h->targetGemsAnimationPosition), 2 * h->gems, CurrencyPlacement::MatchReward2X, false,
                      h->Type);
      if (auto* b = h->doubleReward.get()) b->gameObject().SetActive(false);
      // The second argument is false: a player who has just watched a rewarded ad is not shown an
      // interstitial too.
      h->StartCoroutine(h->MainMenu(true, false));
    });
    return;
  }
  AnalyticsHandler::LogDesignEvent("LevelEnd:DoubleReward:Clicked:NoAds");
  Toast::Show("Ad Not Available");
  Log::Info("AdNot Available");
  // Requests an ad for a later press. The buttons were not disabled on this path, so the player
  // can try again or go home.
  if (m) m->LoadRewardedVideo();
}

// A rewarded ad closed before paying leaves the player with both ways out again.
void GameEndHandler::ListenToRewardedAd(bool on) {
  using Hidden = EventHandler<void(std::string, services::AdInfo)>;
  using Failed = EventHandler<void(std::string, services::AdErrorInfo, services::AdInfo)>;
  using Reward = EventHandler<void(std::string, services::AdReward, services::AdInfo)>;
  // Subscribing uses the current service, while unsubscribing uses the one remembered in
  // listeningTo_, so the handlers are removed from the service they were added to.
  services::AdService* ads = on ? services::Ads() : listeningTo_;
  // Makes repeated calls harmless: switching on twice doesn't subscribe twice, and switching off
  // when not listening does nothing.
  if (!ads || (on && listeningTo_ == ads)) return;
  // The service has changed since the last subscription, so the handlers leave the old one first.
  if (on && listeningTo_) ListenToRewardedAd(false);
  auto& r = ads->Rewarded;
  auto hidden = Hidden::Bind(this, &GameEndHandler::OnRewardedHidden);
  auto failed = Failed::Bind(this, &GameEndHandler::OnRewardedDisplayFailed);
  auto reward = Reward::Bind(this, &GameEndHandler::OnRewardedReward);
  if (on) {
    r.OnAdHiddenEvent.Subscribe(hidden);
    r.OnAdDisplayFailedEvent.Subscribe(failed);
    r.OnAdReceivedRewardEvent.Subscribe(reward);
    listeningTo_ = ads;
  } else {
    r.OnAdHiddenEvent.Unsubscribe(hidden);
    r.OnAdDisplayFailedEvent.Unsubscribe(failed);
    r.OnAdReceivedRewardEvent.Unsubscribe(reward);
    listeningTo_ = nullptr;
  }
}

void GameEndHandler::OnRewardedReward(std::string, services::AdReward, services::AdInfo) { rewardEarned_ = true; }
void GameEndHandler::OnRewardedHidden(std::string, services::AdInfo) {
  // If the reward event has already come, the buttons stay locked and the payout is left to the
  // callback given to ShowRewardedVideo.
  if (!rewardEarned_) RewardedAdEndedWithoutReward();
}
void GameEndHandler::OnRewardedDisplayFailed(std::string, services::AdErrorInfo, services::AdInfo) {
  RewardedAdEndedWithoutReward();
}

void GameEndHandler::RewardedAdEndedWithoutReward() {
  ListenToRewardedAd(false);
  // Once a payout has begun the buttons must stay off, because the scene is about to change.
  if (leaving_) return;
  SetButtonsInteractable(true);
}

std::string GameEndHandler::ReturnSceneName(Runtime& rt) {
  // No main menu yet: the player goes on to the next match instead.
  if (rt.scenes().Has("MainMenu")) return "MainMenu";
  // Static, so the message is logged once per run and not after every match.
  static bool told = false;
  if (!told) {
    told = true;
    Log::Info("Result screen: no \"MainMenu\" scene, going on to the next match");
  }
  return "Blastara";
}

Routine GameEndHandler::MainMenu(bool is2x, bool showIad) {
  // The count-up is done with: it lands on what the player gets.
  count_.Kill(true);
  if (is2x) {
    // The doubling counts up in front of the player, as the first amount did.
    Ref<ui::Text> c = CoinsShow, g = GemsShow;
    // The amounts are copied into locals for the tween to capture by value. The count runs from
    // the single to the double amount: 350 to 700 shows 525 halfway.
    const int finalCoins = 2 * coins, finalGems = 2 * gems, fromCoins = coins, fromGems = gems;
    count_ = tween::Virtual(0, 1, 0.8f, [c, g, finalCoins, finalGems, fromCoins, fromGems](float k) {
      if (auto* t = c.get()) t->text = std::to_string(int(std::lround(float(fromCoins) + float(finalCoins - fromCoins) * k)));
      if (auto* t = g.get()) t->text = std::to_string(int(std::lround(float(fromGems) + float(finalGems - fromGems) * k)));
    })
        .SetEase(tween::Ease::Linear)
        .SetTarget(this);
    if (auto* bp = buttonsParent.get()) bp->SetActive(false);
  }
  Play(ButtonClickSound);
  co_await WaitForSeconds{1.5f};
  // The screen moves on once the reward has landed in the balance, not while it is still flying.
  Ref<CurrencyAnimationHandler> flyIns = currencyHandler;
  // A handler that no longer exists also ends the wait; otherwise the routine would never reach
  // the scene load.
  co_await WaitUntil{[flyIns] { return !flyIns || flyIns->running() == 0; }};
  // The interstitial is left out while the level value is 2 or lower, and when currentLevel is not
  // set.
  if (showIad && currentLevel && currentLevel->Value > 2)
    if (auto* m = MediationHandler::Instance; m && m->IsInterstitialAdReady()) m->ShowInterstitial();
  // A fixed pause; it does not wait for the interstitial to be closed.
  co_await WaitForSeconds{0.5f};
  runtime().scenes().LoadScene(ReturnSceneName(runtime()));
}

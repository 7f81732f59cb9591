/*
 * Draws the gift ladder from the stored record and pays claims through DailyGiftProgress. Refresh
 * turns the record and the local day into status_, from which the tiles, claim buttons and
 * countdown are set, so it runs after each claim attempt and when the day changes. A gift is
 * stored first and animated afterwards: flying_ holds amounts already in the profile but still
 * held back from the balances, until flyInLanded releases them one by one.
 */
#include "frontend/DailyGiftHandler.h"

#include <algorithm>
#include <cstdio>

#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "frontend/Toast.h"
#include "progression/DailyGiftClock.h"
#include "progression/DailyGiftMeta.h"
#include "progression/DailyGiftProgress.h"
#include "progression/PlayerInventoryManager.h"
#include "services/MediationHandler.h"

using BaseArchitecture::Events::EventHandler;
using namespace engine;

namespace {
void Click() {
  if (auto* sound = SoundManager::Instance) sound->ButtonClickSound();
}
void SetActive(const Ref<GameObject>& g, bool on) {
  if (auto* o = g.get()) o->SetActive(on);
}
}  // namespace

// The two flags note which events were really subscribed, so OnDestroy never touches a missing
// one.
void DailyGiftHandler::Awake() {
  if (updateCurrency) {
    updateCurrency->Handler.Subscribe(EventHandler<void()>::Bind(this, &DailyGiftHandler::UpdateCurrency));
    subscribed_ = true;
  }
  if (flyInLanded) {
    flyInLanded->Handler.Subscribe(EventHandler<void(bool)>::Bind(this, &DailyGiftHandler::Landed));
    landedSubscribed_ = true;
  }
}

void DailyGiftHandler::OnDestroy() {
  if (subscribed_) updateCurrency->Handler.Unsubscribe(EventHandler<void()>::Bind(this, &DailyGiftHandler::UpdateCurrency));
  subscribed_ = false;
  if (landedSubscribed_) flyInLanded->Handler.Unsubscribe(EventHandler<void(bool)>::Bind(this, &DailyGiftHandler::Landed));
  landedSubscribed_ = false;
}

void DailyGiftHandler::OnEnable() {
  if (menuCharacterToggle) menuCharacterToggle->Raise(false);
  if (auto* m = MediationHandler::Instance) m->LoadRewardedVideo();
  Refresh();
  UpdateCurrency();
}

void DailyGiftHandler::Start() { Refresh(); }

int64_t DailyGiftHandler::Today() const { return DailyGiftClock::LocalDay(DailyGiftClock::Now()); }

void DailyGiftHandler::Update() {
  // The next tile opens at local midnight, also while the screen is up.
  if (Today() != shownDay_) Refresh();
  else ShowCountdown();
}

void DailyGiftHandler::Refresh() {
  const int n = rewards ? int(rewards->days.size()) : 0;
  shownDay_ = Today();
  DailyGiftRecord record = DailyGiftProgress::Load();
  // A record with no paid day falls back to today, which adds no extra days to the countdown.
  lastPaidDay_ = record.lastDay ? *record.lastDay : shownDay_;
  status_ = DailyGiftLadder::Evaluate(record, shownDay_, n);
  for (size_t i = 0; i < tiles.size(); ++i) {
    Tile& t = tiles[i];
    // Tiles beyond the evaluated ladder, as when the reward table is missing or shorter than the
    // row, are drawn locked.
    auto state = i < status_.tiles.size() ? status_.tiles[i] : DailyGiftTileState::Locked;
    const bool claimed = state == DailyGiftTileState::Claimed, open = state == DailyGiftTileState::Unlocked;
    if (dailyGiftMeta) {
      if (auto* bg = t.bg.get()) bg->sprite = dailyGiftMeta->Sprite(claimed ? "unlockedClaimedBg" : open ? "unlockedBg" : "lockedBg");
      if (auto* tag = t.tag.get())
        tag->sprite = dailyGiftMeta->Sprite(claimed ? "unlockedClaimedTag" : open ? "unlockedTag" : "lockedTag");
    }
    SetActive(t.claimedMark, claimed);
    SetActive(t.lockMark, !claimed && !open);
    if (auto* b = t.button.get()) b->interactable = open;
    if (GameObject* root = t.root.get()) {
      // The pulse loops for ever and Refresh runs repeatedly, so the old tween is stopped and the
      // scale reset before another starts; otherwise pulses would pile up on one tile.
      tween::Tweens::Kill(root, false);
      root->transform().SetLocalScale(Vec3(1));
      if (open) tween::DOScale(root->transform(), 1.06f, 0.6f).SetLoops(-1, tween::LoopType::Yoyo).SetEase(tween::Ease::InOutSine);
    }
  }
  if (auto* b = claimButton.get()) b->gameObject().SetActive(status_.claimableToday);
  if (auto* b = claimNextButton.get()) b->gameObject().SetActive(status_.earlyClaimable);
  // No wait is negative, so -1 makes ShowCountdown write the text again even if the seconds
  // haven't changed.
  shownSeconds_ = -1;
  ShowCountdown();
}

void DailyGiftHandler::ShowCountdown() {
  ui::Text* t = countdown.get();
  if (!t) return;
  t->gameObject().SetActive(!status_.claimableToday);
  if (status_.claimableToday) return;
  // The next tile opens the day after the last one paid for: tonight, or later after an early
  // claim (or a clock set back from a day already paid).
  int64_t left = DailyGiftClock::SecondsToLocalMidnight(DailyGiftClock::Now()) + 86400 * std::max<int64_t>(0, lastPaidDay_ - shownDay_);
  // Update comes here every frame, but the text is rebuilt only when the second changes. With
  // three hours to midnight and tomorrow already paid, left is 10800 + 86400 = 97200, shown as "1D
  // 03:00:00".
  if (left == shownSeconds_) return;
  shownSeconds_ = left;
  t->text = "NEXT GIFT IN " + FormatWait(left);
}

std::string DailyGiftHandler::FormatWait(int64_t seconds) {
  char buf[48];
  int64_t d = seconds / 86400, h = seconds / 3600 % 24, m = seconds / 60 % 60, s = seconds % 60;
  if (d > 0) std::snprintf(buf, sizeof buf, "%lldD %02lld:%02lld:%02lld", (long long)d, (long long)h, (long long)m, (long long)s);
  else std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", (long long)h, (long long)m, (long long)s);
  return buf;
}

void DailyGiftHandler::UpdateCurrency() {
  if (!playerInventoryManager) return;
  int coinsInAir = 0, gemsInAir = 0;
  // Amounts in the air are taken off the stored balance: 500 coins stored with 100 flying show as
  // 400. The clamp below keeps the text from going negative if the balance drops under what is
  // still flying.
  for (auto& f : flying_) (f.type == CurrencyType::Coins ? coinsInAir : gemsInAir) += f.amount;
  if (auto* t = coinsBalance.get()) t->text = std::to_string(std::max(0, playerInventoryManager->GetCoins() - coinsInAir));
  if (auto* t = gemsBalance.get()) t->text = std::to_string(std::max(0, playerInventoryManager->GetGems() - gemsInAir));
}

void DailyGiftHandler::FlyIn(int tile, CurrencyType type, int amount) {
  CurrencyAnimationHandler* fx = currencyHandler.get();
  // Each early return must come before the push to flying_: an entry without an animation would
  // have no landing of its own and would hold the balance down. A zero amount, such as a day
  // without gems, launches nothing.
  if (!fx || amount <= 0 || tile < 0 || size_t(tile) >= tiles.size()) return;
  GameObject* from = tiles[size_t(tile)].root.get();
  auto* to = (type == CurrencyType::Coins ? coinsTarget : gemsTarget).get();
  if (!from || !to) return;
  flying_.push_back({type, amount});
  fx->AnimateCurrency(type, ui::GetRect(from)->ScreenCenter(), to->ScreenCenter(), amount, CurrencyPlacement::DailyReward,
                      false, Type);
}

// The event doesn't say which flight landed, so the oldest is released; this relies on landings
// arriving in launch order, coins before gems for one gift. A landing with nothing queued just
// redraws the balances.
void DailyGiftHandler::Landed(bool) {
  if (!flying_.empty()) flying_.pop_front();
  UpdateCurrency();
}

void DailyGiftHandler::Claim() {
  Click();
  if (!playerInventoryManager || !rewards) return;
  // The day is read afresh rather than taken from shownDay_, so a tap just after midnight counts
  // for the new day.
  auto out = DailyGiftProgress::Claim(*playerInventoryManager, *rewards, Today(), false);
  if (out.result == DailyGiftProgress::Result::NotSaved) Toast::Show(kNotSavedMessage);
  if (out.result == DailyGiftProgress::Result::Paid) Paid(out.tile, false);
  Refresh();
}

void DailyGiftHandler::ClaimNextByRAd() {
  Click();
  auto* m = MediationHandler::Instance;
  if (!m || !m->IsRewardedAdReady()) {
    Toast::Show("Ad Not Available");
    if (m) m->LoadRewardedVideo();
    return;
  }
  m->SetRewardedPlacement(RewardedPlacement::DailyRewardClaimNext);
  // The screen may be closed while the ad plays, so the callback holds a handle to check later
  // instead of a bare this, and its own shared pointers to the profile and table.
  Ref<DailyGiftHandler> self(this);
  auto profile = playerInventoryManager;
  auto table = rewards;
  // Only an ad that pays out gets here; one closed early leaves the gift as it was.
  m->ShowRewardedVideo([self, profile, table] { ClaimEarly(self, profile, table); });
}

// Static so that payment needs no living screen; only the animation and redraw depend on self. The
// day is the one on which the ad pays out, not the one on which the button was tapped.
void DailyGiftHandler::ClaimEarly(Ref<DailyGiftHandler> self, std::shared_ptr<PlayerInventoryManager> profile,
                                  std::shared_ptr<DailyGiftRewards> table) {
  if (!profile || !table) return;
  // Paid even when the screen has gone meanwhile: the player watched the ad.
  auto out = DailyGiftProgress::Claim(*profile, *table, DailyGiftClock::LocalDay(DailyGiftClock::Now()), true);
  if (out.result == DailyGiftProgress::Result::NotSaved) Toast::Show(kNotSavedMessage);
  DailyGiftHandler* h = self.get();
  if (!h) return;
  if (out.result == DailyGiftProgress::Result::Paid) h->Paid(out.tile, true);
  h->Refresh();
}

void DailyGiftHandler::Paid(int tile, bool) {
  if (rewards && tile >= 0 && size_t(tile) < rewards->days.size()) {
    FlyIn(tile, CurrencyType::Coins, rewards->days[size_t(tile)].coins);
    FlyIn(tile, CurrencyType::Gems, rewards->days[size_t(tile)].gems);
  }
  if (auto* sound = SoundManager::Instance) sound->ButtonClickSound();
  if (tile >= 0 && size_t(tile) < tiles.size())
    if (GameObject* root = tiles[size_t(tile)].root.get()) {
      tween::Tweens::Kill(root, false);
      root->transform().SetLocalScale(Vec3(1.25f));
      tween::DOScale(root->transform(), 1.f, 0.35f).SetEase(tween::Ease::OutBack);
    }
  // Runs after both FlyIn calls, so the new gift is already in flying_ and the balances don't jump
  // before it lands.
  UpdateCurrency();
  if (onClaimed) onClaimed(tile);
}

// Raises the toggle that OnEnable lowered, then destroys the screen, which ends its subscriptions
// through OnDestroy.
void DailyGiftHandler::Close() {
  Click();
  if (menuCharacterToggle) menuCharacterToggle->Raise(true);
  runtime().Destroy(&gameObject());
}

/*
 * Plays a coin or gem change as an animation and applies it to the profile while doing so.
 * AnimateCurrency picks the settings entry and starts FlyIn, which logs the change, awaits one
 * animation routine and then raises the overlay event. Original and AnimateTextOnly hand the
 * amount to UpdateCurrencyCount in parts, while the other routines hand it over whole after their
 * wait. AnimatePaidCurrency records the amount in paidPending_, and UpdateCurrencyCount uses that
 * up before it touches the balance. Tween callbacks can run after this component is gone, so they
 * hold a Ref and a settings index instead of pointers.
 */
#include "progression/CurrencyAnimationHandler.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "architecture/events/GameEventWithParam.h"
#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTweens.h"
#include "progression/PlayerInventoryManager.h"

using namespace engine;
using engine::tween::Ease;
using engine::tween::LoopType;

namespace {
// Null both for a missing pile and for one that Awake has not given a state component.
CurrencyInitialState* StateOf(GameObject* pile) { return pile ? pile->GetComponent<CurrencyInitialState>() : nullptr; }
}  // namespace

// The layout must be read before anything flies, since a flight moves and turns the icons and
// ResetSingleCurrencyPosition has only these lists to go back to.
void CurrencyAnimationHandler::Awake() {
  for (auto& s : currencySettingsList) {
    GameObject* pile = s.pileOfCurrency.get();
    if (!pile) continue;
    auto* state = GetOrAddComponent<CurrencyInitialState>(*pile);
    // A pile shared by two settings entries, or a second Awake, keeps the first capture instead of
    // appending the children twice.
    if (state->InitialPositions.empty()) {
      for (Transform* c : pile->transform().children()) {
        auto* r = c->gameObject().GetComponent<ui::RectTransform>();
        // A child without a RectTransform still gets an entry, so both lists stay indexed by child
        // order.
        state->InitialPositions.push_back(r ? r->anchoredPosition : Vec2(0));
        state->InitialRotations.push_back(c->localEulerAngles());
      }
    }
    // Scale 0 hides the icons even while the pile is active; a flight grows them from there.
    for (Transform* c : pile->transform().children()) c->SetLocalScale(Vec3(0));
  }
}

// The raw pointers are for immediate use: the routines touch them only before their first
// co_await, and later steps go through links and Refs.
std::vector<GameObject*> CurrencyAnimationHandler::Icons(CurrencySettings& s) const {
  std::vector<GameObject*> out;
  if (GameObject* pile = s.pileOfCurrency.get())
    for (Transform* c : pile->transform().children()) out.push_back(&c->gameObject());
  return out;
}

// The first entry of the type wins, and its index is passed on because the coroutine runs across
// frames. With no such entry the error is logged and the balance stays as it was.
void CurrencyAnimationHandler::AnimateCurrency(CurrencyType type, Vec2 spawnPosition, Vec2 targetPosition, int amount,
                                               CurrencyPlacement placement, bool isDeduction,
                                               CurrencyAnimationType animationType) {
  for (size_t i = 0; i < currencySettingsList.size(); ++i) {
    if (currencySettingsList[i].currencyType != type) continue;
    StartCoroutine(FlyIn(i, spawnPosition, targetPosition, amount, placement, isDeduction, animationType));
    return;
  }
  Log::Errorf("Currency type {} not found in settings.", ToString(type));
}

void CurrencyAnimationHandler::AnimatePaidCurrency(CurrencyType type, Vec2 spawnPosition, Vec2 targetPosition, int amount,
                                                   CurrencyPlacement placement, bool isDeduction,
                                                   CurrencyAnimationType animationType) {
  AnimateCurrency(type, spawnPosition, targetPosition, amount, placement, isDeduction, animationType);
  // Only when a fly-in started is anything left to arrive.
  bool known = false;
  for (auto& s : currencySettingsList) known = known || s.currencyType == type;
  if (!known || amount <= 0 || (type != CurrencyType::Coins && type != CurrencyType::Gems)) return;
  // Fly-ins of one type add up here. A charge of 50 coins adds -50, so until its icons arrive the
  // counter reads 50 above the saved balance.
  paidPending_[int(type)] += isDeduction ? -amount : amount;
}

// Takes a signed amount and splits it into a part the profile already holds and a part it must
// still receive. Without an inventory manager nothing changes, the counter and paidPending_
// included.
void CurrencyAnimationHandler::UpdateCurrencyCount(CurrencySettings& settings, int amount, CurrencyPlacement) {
  if (!playerInventoryManager) return;
  const int t = int(settings.currencyType);
  // The signs must match, so an ordinary reward that lands during a paid charge goes to the
  // balance and does not cancel the pending charge.
  if ((t == 0 || t == 1) && paidPending_[t] != 0 && (paidPending_[t] < 0) == (amount < 0)) {
    // Already in the profile: take it off what is still to arrive and show the rest as not yet paid.
    const int part = std::abs(amount) < std::abs(paidPending_[t]) ? amount : paidPending_[t];
    paidPending_[t] -= part;
    amount -= part;
    if (amount == 0) {
      // The profile raised its event when it saved; the counter shows what has arrived so far.
      const int balance = t == 0 ? playerInventoryManager->GetCoins() : playerInventoryManager->GetGems();
      // After a paid gain of 50 that left the balance at 150, with 30 still pending, the counter
      // shows 120. For a charge the pending part is negative, so subtracting it raises the number.
      if (auto* txt = settings.counter.get()) txt->text = std::to_string(std::abs(balance - paidPending_[t]));
      return;
    }
  }
  int balance = 0;
  // The balance is read after the Animate call, so the counter shows it as that call leaves it.
  switch (settings.currencyType) {
    case CurrencyType::Gems:
      playerInventoryManager->AnimateGems(amount);
      balance = playerInventoryManager->GetGems();
      break;
    case CurrencyType::Coins:
      playerInventoryManager->AnimateCoins(amount);
      balance = playerInventoryManager->GetCoins();
      break;
    default:
      Log::Errorf("Unhandled currency type: {}", int(settings.currencyType));
      return;
  }
  if (auto* t = settings.counter.get()) t->text = std::to_string(std::abs(balance));
}

// Puts one icon back to its captured place and hides it for the next flight. An index past the
// children is ignored, and a child with no captured entry still gets its scale and alpha reset.
void CurrencyAnimationHandler::ResetSingleCurrencyPosition(GameObject& pile, int index, CurrencyInitialState& state) {
  if (index < 0 || size_t(index) >= pile.transform().childCount()) return;
  Transform* c = pile.transform().GetChild(size_t(index));
  if (size_t(index) < state.InitialPositions.size())
    if (auto* r = c->gameObject().GetComponent<ui::RectTransform>()) r->anchoredPosition = state.InitialPositions[size_t(index)];
  if (size_t(index) < state.InitialRotations.size()) c->SetLocalEulerAngles(state.InitialRotations[size_t(index)]);
  c->SetLocalScale(Vec3(0));
  // SequentialFadeScale ends with alpha 0, and the other flights never raise it, so without this
  // the icon would stay invisible in them.
  if (auto* g = c->gameObject().GetComponent<ui::Graphic>()) g->color.a = 1;
}

// For a charge the two helper transforms stay where they are and only the pile moves to the spawn
// point. The routines call this before building their tweens, so the icons set off from the pile's
// new place.
void CurrencyAnimationHandler::Place(CurrencySettings& s, Vec2 spawn, Vec2 target, bool isDeduction) {
  GameObject* pile = s.pileOfCurrency.get();
  if (!pile) return;
  if (!isDeduction) {
    if (auto* sp = s.SpawnTransform.get()) sp->SetScreenPosition(spawn);
    if (auto* tg = s.targetTransform.get()) tg->SetScreenPosition(target);
  }
  // AnimateTextOnly switches the pile off, so each flight has to switch it on again.
  pile->SetActive(true);
  if (auto* r = pile->GetComponent<ui::RectTransform>()) r->SetScreenPosition(spawn);
}

// Scales the first child of the counter's parent back and forth, each loop being one way. Does
// nothing if the counter has no parent.
void CurrencyAnimationHandler::PulseCounter(CurrencySettings& s, float to, float duration, int loops, Ease ease,
                                            float delay) {
  ui::Text* counter = s.counter.get();
  Transform* parent = counter ? counter->transform().parent() : nullptr;
  if (!parent || parent->childCount() == 0) return;
  Transform* icon = parent->GetChild(0);
  Ref<GameObject> ref(&icon->gameObject());
  tween::DOScale(*icon, to, duration)
      .SetEase(ease)
      .SetLoops(loops, LoopType::Yoyo)
      .SetDelay(delay)
      .OnComplete([ref] {
        // An odd loop count ends on the enlarged scale: CircularBounce asks for 5 loops and would
        // leave the icon at 1.2 without this.
        if (auto* g = ref.get()) g->transform().SetLocalScale(Vec3(1));
      });
}

void CurrencyAnimationHandler::PlaySound(const CurrencySettings& s) {
  if (SoundManager::Instance && s.currencySound.audioClip) SoundManager::Instance->PlaySound(s.currencySound);
}

// Logs the signed total once at the start, however many parts the animation pays it in, and does
// so for paid changes too. running_ covers the whole span up to the overlay event.
Routine CurrencyAnimationHandler::FlyIn(size_t s, Vec2 spawn, Vec2 target, int amount, CurrencyPlacement placement,
                                        bool isDeduction, CurrencyAnimationType type) {
  ++running_;
  if (playerInventoryManager)
    playerInventoryManager->LogResourceEvent(currencySettingsList[s].currencyType, isDeduction ? -amount : amount,
                                             placement);
  switch (type) {
    case CurrencyAnimationType::AnimateTextOnly:
      co_await AnimateTextOnly(s, amount, placement, isDeduction);
      break;
    case CurrencyAnimationType::CircularBounce:
      co_await CircularBounce(s, spawn, target, amount, placement, isDeduction);
      break;
    case CurrencyAnimationType::SequentialFadeScale:
      co_await SequentialFadeScale(s, spawn, target, amount, placement, isDeduction);
      break;
    case CurrencyAnimationType::BounceShake:
      co_await BounceShake(s, spawn, target, amount, placement, isDeduction);
      break;
    default:  // every other value plays the original
      co_await Original(s, spawn, target, amount, placement, isDeduction);
      break;
  }
  // Comes after the awaited routine, so the panel stays until the animation's wait is over.
  if (ToggleRewardOverlayPanel) ToggleRewardOverlayPanel->Raise(false);
  --running_;
}

// Each icon carries a part of the amount and pays it on reaching the target, so the counter climbs
// icon by icon.
Routine CurrencyAnimationHandler::Original(size_t s, Vec2 spawn, Vec2 target, int amount, CurrencyPlacement placement,
                                           bool isDeduction) {
  CurrencySettings& set = currencySettingsList[s];
  std::vector<GameObject*> icons = Icons(set);
  // No more icons than units fly, so each part is at least 1: an amount of 3 with 10 icons sends
  // 3.
  int n = std::min(int(icons.size()), amount);
  const float flight = isDeduction ? detuctionTime : incrimentalTime;
  if (n <= 0) {
    // Nothing to fly: the balance still changes, at once.
    if (amount > 0) UpdateCurrencyCount(set, isDeduction ? -amount : amount, placement);
    co_return;
  }
  Place(set, spawn, target, isDeduction);
  const int share = amount / n;
  Ref<CurrencyAnimationHandler> self(this);
  for (int i = 0; i < n; ++i) {
    GameObject* icon = icons[size_t(i)];
    auto* r = icon->GetComponent<ui::RectTransform>();
    if (!r) continue;
    // The last icon takes the remainder of the integer division. For 100 over 8 icons the share is
    // 12, seven of them make 84 and the last carries 16.
    const int part = i == n - 1 ? amount - share * (n - 1) : share;
    const int signedPart = isDeduction ? -part : part;
    tween::Sequence seq = tween::NewSequence();
    seq.SetLink(icon);
    // Departures are spread over totalTime: with 0.5 s and 5 icons they come at 0, 0.1, 0.2, 0.3
    // and 0.4 s.
    seq.AppendInterval(float(i) * totalTime / float(n));
    seq.Append(tween::DOScale(icon->transform(), 1.f, 0.1f).SetEase(isDeduction ? Ease::InQuad : Ease::OutBack));
    seq.AppendCallback([self, s] {
      if (auto* h = self.get()) h->PlaySound(h->currencySettingsList[s]);
    });
    seq.Append(ui::DOMove(*r, target, flight).SetEase(isDeduction ? Ease::InQuad : Ease::InBack));
    seq.Join(tween::DOLocalRotate(icon->transform(), Vec3(0), 0.1f).SetEase(Ease::Flash));
    // Runs when the move ends and before the icon shrinks, so the number changes at the moment of
    // contact.
    seq.AppendCallback([self, s, signedPart, placement] {
      if (auto* h = self.get()) h->UpdateCurrencyCount(h->currencySettingsList[s], signedPart, placement);
    });
    seq.Append(tween::DOScale(icon->transform(), 0.f, 0.5f).SetEase(isDeduction ? Ease::OutQuad : Ease::OutBack));
    seq.AppendCallback(ResetLater(s, i));
  }
  PulseCounter(set, 1.1f, 0.1f, 10, Ease::InOutSine, 0.2f);
  // Outlasts the last payment: with 10 icons and the default times that falls at 0.45 + 0.1 + 0.4
  // = 0.95 s, and the wait is 1.4 s. FlyIn's overlay event therefore follows the full change.
  co_await WaitForSeconds{totalTime + flight + 0.5f};
}

// Pays in up to 12 ticks with no icons. For an amount of 30 the share is 2, so eleven ticks pay 22
// and the last pays 8; an amount of 0 gives no ticks and no update.
Routine CurrencyAnimationHandler::AnimateTextOnly(size_t s, int amount, CurrencyPlacement placement, bool isDeduction) {
  CurrencySettings& set = currencySettingsList[s];
  if (GameObject* pile = set.pileOfCurrency.get()) pile->SetActive(false);
  if (ui::Text* counter = set.counter.get())
    if (Transform* group = counter->transform().parent()) {
      Ref<GameObject> ref(&group->gameObject());
      tween::DOScale(*group, 1.15f, 0.1f).SetEase(Ease::Linear).SetLoops(12, LoopType::Yoyo).OnComplete([ref] {
        if (auto* g = ref.get()) g->transform().SetLocalScale(Vec3(1));
      });
    }
  const int chunks = std::min(12, amount);
  // The test keeps an amount of 0 from dividing by zero.
  const int share = chunks > 0 ? amount / chunks : 0;
  float d = 0;
  for (int k = 0; k < chunks; ++k) {
    co_await WaitForSeconds{d};
    PlaySound(currencySettingsList[s]);
    co_await WaitForSeconds{d};
    int part = k == chunks - 1 ? amount - share * (chunks - 1) : share;
    UpdateCurrencyCount(currencySettingsList[s], isDeduction ? -part : part, placement);
    // The pause grows by 1/120 s per tick and is waited twice, once before the sound and once
    // after it, so the ticks slow down; twelve of them take about 1.1 s.
    d += 1.f / 120.f;
  }
  co_await WaitForSeconds{0.1f + (isDeduction ? 0.4f : 0.2f)};
}

// The callback holds Refs to the handler and the pile and does nothing if either is gone by the
// time the flight ends.
std::function<void()> CurrencyAnimationHandler::ResetLater(size_t s, int i) {
  Ref<CurrencyAnimationHandler> self(this);
  Ref<GameObject> pile(currencySettingsList[s].pileOfCurrency.get());
  return [self, pile, i] {
    auto* h = self.get();
    GameObject* p = pile.get();
    if (!h || !p) return;
    if (auto* st = StateOf(p)) h->ResetSingleCurrencyPosition(*p, i, *st);
  };
}

namespace {
// The icon's size on screen, for offsets measured in icons.
float ScreenHeight(const ui::RectTransform& r) {
  // At least one pixel, so offsets measured in icons do not vanish for an icon with no height.
  Vec2 lo, hi;
  r.ScreenBounds(lo, hi);
  return std::max(1.f, hi.y - lo.y);
}
std::function<void()> Sound(Ref<CurrencyAnimationHandler> self, size_t s);
}  // namespace

// The icons are only for show here: the whole amount is applied once after the wait, even if the
// pile has no icons.
Routine CurrencyAnimationHandler::CircularBounce(size_t s, Vec2 spawn, Vec2 target, int amount,
                                                 CurrencyPlacement placement, bool isDeduction) {
  CurrencySettings& set = currencySettingsList[s];
  std::vector<GameObject*> icons = Icons(set);
  const float D = isDeduction ? 0.4f : 1.f;
  Place(set, spawn, target, isDeduction);
  Ref<CurrencyAnimationHandler> self(this);
  // The floor of 1 avoids a division by zero; dividing by the count makes every start fall within
  // the first second.
  const float count = float(std::max<size_t>(1, icons.size()));
  for (size_t i = 0; i < icons.size(); ++i) {
    GameObject* icon = icons[i];
    auto* r = icon->GetComponent<ui::RectTransform>();
    if (!r) continue;
    const float start = float(i) / count;
    Ref<ui::RectTransform> ref(r);
    // A curve from the icon through a point two icons above it to the counter; the icon spins
    // about its upright axis on the way.
    auto from = std::make_shared<std::optional<Vec2>>();
    tween::Tween flight = tween::Virtual(0, 1, D, [ref, from, target](float k) {
      ui::RectTransform* rr = ref.get();
      if (!rr) return;
      if (!*from) *from = rr->ScreenPosition();
      Vec2 p0 = **from, p1 = p0 - Vec2(0, 2 * ScreenHeight(*rr));
      // Chosen so the curve passes through p1 at k = 0.5. With p0 (0, 100), a 20 pixel icon and
      // target (200, 100), p1 is (0, 60) and c is (-100, 20); halfway, 0.25 p0 + 0.5 c + 0.25
      // target gives (0, 60) again.
      Vec2 c = 2.f * p1 - 0.5f * (p0 + target);
      float u = 1 - k;
      rr->SetScreenPosition(u * u * p0 + 2 * u * k * c + k * k * target);
      Transform& t = rr->transform();
      Vec3 sc = t.localScale();
      // The width follows the cosine of one full turn: zero at a quarter, mirrored at half, full
      // again at the end. It is derived from y because x is overwritten here on each tick.
      t.SetLocalScale({sc.y * std::cos(6.2831853f * k), sc.y, sc.z});
    });
    flight.SetEase(Ease::Linear);
    tween::Sequence seq = tween::NewSequence();
    seq.SetLink(icon);
    seq.Insert(start, tween::DOScale(icon->transform(), 1.2f, 0.2f).SetEase(Ease::OutBounce));
    seq.Insert(start, flight);
    seq.InsertCallback(start + 0.2f, Sound(self, s));
    seq.Insert(start + D, tween::DOScale(icon->transform(), 0.f, 0.3f).SetEase(Ease::InBack));
    seq.InsertCallback(start + D + 0.3f, ResetLater(s, int(i)));
  }
  PulseCounter(set, 1.2f, 0.2f, 5, Ease::OutBounce, 1.f);
  // The last icon starts before 1 s and is reset D + 0.3 s later, so every flight is over before
  // the amount is applied.
  co_await WaitForSeconds{D + 1.5f};
  UpdateCurrencyCount(currencySettingsList[s], isDeduction ? -amount : amount, placement);
}

// The icons appear one by one 0.1 s apart, and one without a Graphic is skipped because it cannot
// fade. With D = 1 the sixth starts at 1.0 s, flies from 1.3 to 2.3 s and is reset at 2.6 s.
Routine CurrencyAnimationHandler::SequentialFadeScale(size_t s, Vec2 spawn, Vec2 target, int amount,
                                                      CurrencyPlacement placement, bool isDeduction) {
  CurrencySettings& set = currencySettingsList[s];
  std::vector<GameObject*> icons = Icons(set);
  const float D = isDeduction ? 0.4f : 1.f;
  Place(set, spawn, target, isDeduction);
  Ref<CurrencyAnimationHandler> self(this);
  for (size_t i = 0; i < icons.size(); ++i) {
    GameObject* icon = icons[i];
    auto* r = icon->GetComponent<ui::RectTransform>();
    auto* g = icon->GetComponent<ui::Graphic>();
    if (!r || !g) continue;
    // Set at once, since the sequence first touches the icon half a second or more later and its
    // resting alpha is 1.
    g->color.a = 0;
    icon->transform().SetLocalScale(Vec3(0));
    const float start = 0.5f + 0.1f * float(i);
    tween::Sequence seq = tween::NewSequence();
    seq.SetLink(icon);
    seq.Insert(start, ui::DOFade(*g, 1, 0.3f).SetEase(Ease::InOutSine));
    seq.Insert(start, tween::DOScale(icon->transform(), 1.f, 0.3f).SetEase(Ease::InOutSine));
    seq.InsertCallback(start + 0.3f, Sound(self, s));
    seq.Insert(start + 0.3f, ui::DOMove(*r, target, D).SetEase(Ease::InOutSine));
    seq.Insert(start + 0.3f + D, ui::DOFade(*g, 0, 0.3f));
    seq.Insert(start + 0.3f + D, tween::DOScale(icon->transform(), 0.f, 0.3f));
    seq.InsertCallback(start + 0.6f + D, ResetLater(s, int(i)));
    // Each arrival nudges the counter again.
    seq.InsertCallback(start + D + 0.1f, [self, s] {
      auto* h = self.get();
      if (!h) return;
      CurrencySettings& cs = h->currencySettingsList[s];
      if (ui::Text* c = cs.counter.get())
        if (Transform* p = c->transform().parent(); p && p->childCount() > 0) tween::Tweens::Kill(&p->GetChild(0)->gameObject(), true);
      h->PulseCounter(cs, 1.1f, 0.2f, 4, Ease::InOutSine, 0);
    });
  }
  co_await WaitForSeconds{D + 2.f};
  UpdateCurrencyCount(currencySettingsList[s], isDeduction ? -amount : amount, placement);
}

// Each icon grows for 0.2 s, then flies, and is reset at fly + D + 0.3. As start stays below 1 s,
// that comes before the D + 1.5 s wait ends and the amount is applied.
Routine CurrencyAnimationHandler::BounceShake(size_t s, Vec2 spawn, Vec2 target, int amount, CurrencyPlacement placement,
                                              bool isDeduction) {
  CurrencySettings& set = currencySettingsList[s];
  std::vector<GameObject*> icons = Icons(set);
  const float D = isDeduction ? 0.4f : 1.f;
  Place(set, spawn, target, isDeduction);
  Ref<CurrencyAnimationHandler> self(this);
  const float count = float(std::max<size_t>(1, icons.size()));
  for (size_t i = 0; i < icons.size(); ++i) {
    GameObject* icon = icons[i];
    auto* r = icon->GetComponent<ui::RectTransform>();
    if (!r) continue;
    const float start = float(i) / count, fly = start + 0.2f;
    Transform& t = icon->transform();
    tween::Sequence seq = tween::NewSequence();
    seq.SetLink(icon);
    seq.Insert(start, tween::DOScale(t, 1.2f, 0.2f).SetEase(Ease::OutBounce));
    seq.InsertCallback(fly, Sound(self, s));
    seq.Insert(fly, ui::DOMove(*r, target, D).SetEase(isDeduction ? Ease::InQuad : Ease::OutQuad));
    // A wobble as it sets off, a tilt as it lands.
    seq.Insert(fly, tween::DOLocalRotate(t, Vec3(0, 0, 10), 0.05f).SetLoops(4, LoopType::Yoyo));
    seq.Insert(fly + D - 0.1f, tween::DOLocalRotate(t, Vec3(0, 0, 10), 0.1f));
    seq.Insert(fly + D, tween::DOScale(t, 0.f, 0.3f).SetEase(Ease::InBack));
    seq.InsertCallback(fly + D + 0.3f, ResetLater(s, int(i)));
  }
  PulseCounter(set, 1.15f, 0.1f, 6, Ease::InOutSine, 1.f);
  // The amount is unsigned here, so a charge of 50 shakes the camera just as a gain does.
  if (amount >= 50)
    if (GameObject* cam = runtime().FindWithTag("MainCamera")) tween::DOShakePosition(cam->transform(), 0.5f, 0.3f, 10, 90);
  co_await WaitForSeconds{D + 1.5f};
  UpdateCurrencyCount(currencySettingsList[s], isDeduction ? -amount : amount, placement);
}

namespace {
// Goes through PlayCurrencySound because PlaySound is private to the handler; that call also
// checks the index.
std::function<void()> Sound(Ref<CurrencyAnimationHandler> self, size_t s) {
  return [self, s] {
    if (auto* h = self.get()) h->PlayCurrencySound(s);
  };
}
}  // namespace

/*
 * Runs one ability card from set-up to leaving the popup. SetupAbilityUi fills the card from the
 * ability table and wires its button to EquipedSelectedAbility, which settles how the ability is
 * paid for and hands over to ApplyAbilityAnim. That marks the card chosen, raises the fade event
 * that the cards still subscribed answer with SetupFade, and after a short punch starts PickedShow
 * and MoveToMatchMaking on timers. The flags chosen_, faded_ and leaving_ keep late taps, tween
 * callbacks and ad callbacks from running a step out of turn.
 */
#include "abilities/SetupAbility.h"

#include <string>

#include "abilities/Abilities.h"
#include "abilities/AbilitiesUiHandler.h"
#include "architecture/events/GameEvent.h"
#include "architecture/variables/Int.h"
#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTweens.h"
#include "frontend/Toast.h"
#include "progression/PlayerInventoryManager.h"
#include "services/MediationHandler.h"

using namespace engine;
using BaseArchitecture::Events::EventHandler;

void SetupAbility::Awake() { Subscribe(true); }
void SetupAbility::OnEnable() { Subscribe(true); }
void SetupAbility::OnDisable() { Subscribe(false); }

// Awake and OnEnable both ask for the subscription, so subscribed_ turns the second request into a
// no-op. While fadeoutAbility is null nothing is recorded, and a later call can still subscribe.
void SetupAbility::Subscribe(bool on) {
  if (on == subscribed_ || !fadeoutAbility) return;
  subscribed_ = on;
  // Bound the same way in both directions, so the unsubscribe names the same target and method as
  // the subscribe.
  auto h = EventHandler<void()>::Bind(this, &SetupAbility::SetupFade);
  if (on) fadeoutAbility->Handler.Subscribe(h);
  else fadeoutAbility->Handler.Unsubscribe(h);
}

void SetupAbility::Start() {
  if (!currencyHandler.get()) currencyHandler = runtime().FindObjectOfType<CurrencyAnimationHandler>();
  // The cards drop in one after another, then breathe gently until one is chosen.
  if (chosen_ || faded_) return;
  transform().SetLocalScale(Vec3(0.6f));
  Ref<SetupAbility> self(this);
  // The delay grows with the place among the siblings: the first card starts at once, the third
  // (index 2) after 0.16 s.
  idleAnimation = tween::DOScale(transform(), 1.f, 0.3f)
                      .SetEase(tween::Ease::OutBack)
                      .SetDelay(0.08f * float(transform().GetSiblingIndex()))
                      .SetLink(&gameObject())
                      .OnComplete([self] {
                        SetupAbility* c = self.get();
                        // The card may have been destroyed, chosen or faded during the drop-in.
                        // The idle loop has no end of its own and would then fight the scale
                        // tweens of those states.
                        if (!c || c->chosen_ || c->faded_) return;
                        // Stored over the finished drop-in tween, so that a later Kill reaches the
                        // endless loop.
                        c->idleAnimation = tween::DOScale(c->transform(), 1.03f, 0.9f)
                                               .SetEase(tween::Ease::InOutSine)
                                               .SetLoops(-1, tween::LoopType::Yoyo)
                                               .SetLink(&c->gameObject());
                      });
  StartShine();
}

// Null when there is no table or the index lies outside it, which includes the initial -1; callers
// have to check.
const Ability* SetupAbility::ability() const {
  if (!abilitiesMeta || selectAbility < 0 || selectAbility >= int(abilitiesMeta->allAbilities.size())) return nullptr;
  return &abilitiesMeta->allAbilities[size_t(selectAbility)];
}

void SetupAbility::SetupAbilityUi(AbilityType type) {
  // Ability types count from 1 and table entries from 0, so type 1 reads entry 0. Type 0 gives -1,
  // which ability() answers with null.
  selectAbility = int(type) - 1;
  const Ability* a = ability();
  if (!a) {
    Log::Errorf("[Abilities] no entry for ability {} in the ability table", int(type));
    return;
  }
  auto show = [](Ref<GameObject>& g, bool on) {
    if (auto* go = g.get()) go->SetActive(on);
  };
  bool free = !abilities::FirstMatchStarted();
  // Without an inventory manager the balance stays 0, so any price above 0 counts as too dear.
  int balance = 0;
  if (playerInventoryManager)
    balance = a->currencyType == CurrencyType::Gems ? playerInventoryManager->GetGems() : playerInventoryManager->GetCoins();
  // A balance equal to the price is enough. With 80 held and a price of 100 the card shows the ad
  // button instead of the price.
  bool short_ = balance < a->price;
  show(currencyContainer, !free && !short_);
  show(rAdBtn, !free && short_);
  show(freeContainer, free);
  show(equipped, false);

  if (auto* img = currencyImage.get(); img && !a->currencySprite.empty()) img->SetSprite(a->currencySprite);
  if (auto* img = abilityImage.get(); img && !a->abilitySprite.empty()) img->SetSprite(a->abilitySprite);
  if (auto* img = abilityContainerImage.get()) {
    if (!a->abilityContainerSprite.empty()) img->SetSprite(a->abilityContainerSprite);
    else img->color = a->color;
  }
  if (auto* img = currencyContainerImage.get(); img && !a->currencyContainerSprite.empty())
    img->SetSprite(a->currencyContainerSprite);
  if (auto* t = abilityTitle.get()) t->text = a->title;
  if (auto* t = price.get()) t->text = std::to_string(a->price);

  if (auto* b = equipAbility.get()) {
    // Setting the card up again must replace the old listener, or one tap would also try to equip
    // the earlier ability.
    b->onClick.RemoveAllListeners();
    Ref<SetupAbility> self(this);
    // The listener keeps copies, so a tap uses the type, price and currency shown at set-up and
    // needs no pointer into the table.
    AbilityType kind = a->abilityType;
    int cost = a->price;
    CurrencyType currencyType = a->currencyType;
    b->onClick.AddListener([self, kind, cost, currencyType] {
      if (auto* c = self.get()) c->EquipedSelectedAbility(kind, cost, currencyType);
    });
  }
}

void SetupAbility::SetStartingPositionOfAnimation(ui::RectTransform* coins, ui::RectTransform* gems) {
  spawnCoinsAnimationPosition = coins;
  spawnGemsAnimationPosition = gems;
}

void SetupAbility::SetOverly(GameObject* o) { overly = o; }

// Tries three ways in order: free before the first match, then the balance, then a rewarded ad.
// Only the balance branch passes true to ApplyAbilityAnim, which is what takes the price.
void SetupAbility::EquipedSelectedAbility(AbilityType type, int cost, CurrencyType currencyType) {
  if (auto* sound = SoundManager::Instance) sound->ButtonClickSound();
  if (chosen_ || !playerInventoryManager) return;  // a second tap while the first equip plays
  if (!abilities::FirstMatchStarted()) {
    playerInventoryManager->SetAbility(type);
    ApplyAbilityAnim(false, 1, 0);
    return;
  }
  // Read again at the tap, since the balance may have changed after the card was laid out.
  int balance = currencyType == CurrencyType::Gems ? playerInventoryManager->GetGems() : playerInventoryManager->GetCoins();
  if (balance >= cost) {
    playerInventoryManager->SetAbility(type);
    if (cacheAbilityCurrency) cacheAbilityCurrency->SetValue(cost);
    Log::Debug(std::string("index : ") + abilities::AbilityName(type));
    ApplyAbilityAnim(true, 1.5f, 0.5f);
    return;
  }
  auto* m = MediationHandler::Instance;
  if (m && m->IsRewardedAdReady()) {
    m->SetRewardedPlacement(RewardedPlacement::EquipAbility);
    Ref<SetupAbility> self(this);
    m->ShowRewardedVideo([self, type] {
      SetupAbility* c = self.get();
      // The ad can finish long after the tap, so the card may be gone or already chosen by then.
      if (!c || c->chosen_ || !c->playerInventoryManager) return;
      c->playerInventoryManager->SetAbility(type);
      Log::Debug(std::string("index : ") + abilities::AbilityName(type));
      c->ApplyAbilityAnim(false, 1.5f, 0);
    });
    return;
  }
  Toast::Show("Ad Not Available");
  Log::Info("AdNot Available");
  if (m) m->LoadRewardedVideo();  // so the next tap may find one
}

// `delay` and `picked` are seconds counted from the end of the 0.1 s punch. With 1.5 and 0.5 the
// equipped mark appears half a second after it and the move to the lobby is asked for a second
// later.
void SetupAbility::ApplyAbilityAnim(bool currencyAnim, float delay, float picked) {
  chosen_ = true;
  if (auto* o = overly.get()) o->SetActive(true);
  if (auto* b = equipAbility.get()) b->interactable = false;
  if (auto* img = currencyContainerImage.get()) img->color = currencyContainerDisableColor;
  if (auto* g = freeContainer.get())
    if (auto* img = g->GetComponent<ui::Image>()) img->color = currencyContainerDisableColor;
  ui::Canvas* c = canvas.get();
  if (!c) canvas = c = GetOrAddComponent<ui::Canvas>(gameObject());
  c->overrideSorting = true;
  c->sortingOrder = 1;
  // Must come before the Invoke below, otherwise the chosen card would hear its own event and fade
  // with the rest.
  Subscribe(false);
  if (fadeoutAbility) fadeoutAbility->Invoke();
  if (fadeoutLooseIt) fadeoutLooseIt->Invoke();
  // The idle loop scales the same transform as the punch that follows.
  idleAnimation.Kill();

  Ref<SetupAbility> self(this);
  tween::DOScale(transform(), 1.1f, 0.1f)
      .SetEase(tween::Ease::Linear)
      .SetLink(&gameObject())
      .OnComplete([self, currencyAnim, delay, picked] {
        SetupAbility* card = self.get();
        if (!card) return;
        const Ability* a = card->ability();
        if (currencyAnim && a) {
          ui::RectTransform* from = (a->currencyType == CurrencyType::Gems ? card->spawnGemsAnimationPosition
                                                                          : card->spawnCoinsAnimationPosition)
                                        .get();
          ui::RectTransform* to = card->currencyImage.get() ? ui::GetRect(&card->currencyImage->gameObject()) : nullptr;
          // A missing start point falls back to the origin and a missing icon to the start point,
          // so the charge goes ahead even without a proper path to fly.
          Vec2 spawn = from ? from->ScreenCenter() : Vec2(0);
          Vec2 target = to ? to->ScreenCenter() : spawn;
          if (auto* h = card->currencyHandler.get()) {
            h->AnimateCurrency(a->currencyType, spawn, target, a->price, CurrencyPlacement::EquipAbility, true, card->Type);
          } else if (card->playerInventoryManager) {
            // No fly-in in this scene: the charge still has to land.
            if (a->currencyType == CurrencyType::Gems)
              card->playerInventoryManager->UpdateGems(-a->price, CurrencyPlacement::EquipAbility);
            else
              card->playerInventoryManager->UpdateCoins(-a->price, CurrencyPlacement::EquipAbility);
          }
        }
        // Both timers start at the same moment and run side by side; neither waits for the other.
        card->StartCoroutine(card->After(picked, &SetupAbility::PickedShow));
        card->StartCoroutine(card->After(delay, &SetupAbility::MoveToMatchMaking));
      });
}

// With 0 seconds the wait is skipped and the step runs straight away.
Routine SetupAbility::After(float seconds, void (SetupAbility::*step)()) {
  if (seconds > 0) co_await WaitForSeconds{seconds};
  (this->*step)();
}

void SetupAbility::PickedShow() {
  if (auto* g = currencyContainer.get()) g->SetActive(false);
  if (SoundManager::Instance && abilityEquipedSound.audioClip)
    SoundManager::Instance->PlaySound(abilityEquipedSound, transform().position());
  if (auto* g = equipped.get()) {
    g->SetActive(true);
    g->transform().SetLocalScale(Vec3(0.3f));
    tween::DOScale(g->transform(), 1.f, 0.25f).SetEase(tween::Ease::OutBack).SetLink(g);
  }
}

void SetupAbility::MoveToMatchMaking() {
  // Lets the departure start once only, so a repeated call can't raise the closing events twice.
  if (leaving_) return;
  leaving_ = true;
  // The charge lands when the fly-out's icons arrive; closing the popup first would lose it.
  if (auto* h = currencyHandler.get(); h && h->running() > 0) {
    StartCoroutine(LeaveWhenPaid());
    return;
  }
  Leave();
}

// Looks again every frame. A handler that disappears also ends the wait, so the card can't hang
// here.
Routine SetupAbility::LeaveWhenPaid() {
  while (currencyHandler.get() && currencyHandler->running() > 0) co_await NextFrame{};
  Leave();
}

void SetupAbility::Leave() {
  // Taken before the events are raised, because they may tear down the popup this card belongs to;
  // nothing after them reads a member.
  Runtime& rt = runtime();
  if (OnMenuDisable) OnMenuDisable->Invoke();
  if (destroyAbilitiesUi) destroyAbilitiesUi->Invoke();
  abilities::OpenMatchMaking(rt);
}

void SetupAbility::SetupFade() {
  // Also stops a drop-in that is still running from starting the idle loop when it completes.
  faded_ = true;
  if (auto* b = equipAbility.get()) b->interactable = false;
  shine_.Kill();
  if (auto* g = shiny.get()) g->SetActive(false);
  idleAnimation.Kill();
  auto* group = GetOrAddComponent<ui::CanvasGroup>(gameObject());
  ui::DOFade(*group, 0.45f, 0.25f).SetLink(&gameObject());
  tween::DOScale(transform(), 0.94f, 0.25f).SetEase(tween::Ease::OutQuad).SetLink(&gameObject());
}

// A band of light crosses the card every couple of seconds.
void SetupAbility::StartShine() {
  GameObject* g = shiny.get();
  if (!g || chosen_) return;
  auto* r = ui::GetRect(g);
  if (!r) return;
  float width = 0;
  if (auto* card = ui::GetRect(&gameObject())) width = card->sizeDelta.x;
  // A card 200 wide sends the band from -180 to 180. Without a rect on the card the width is 0 and
  // the band stays in place.
  float startX = -width * 0.9f;
  r->anchoredPosition.x = startX;
  tween::Sequence s = tween::NewSequence();
  // The wait is part of the loop, so cards sweep at different periods: 1.9 s for the first card
  // (1.2 + 0.7), 2.25 s for the second.
  s.AppendInterval(1.2f + 0.35f * float(transform().GetSiblingIndex()));
  s.Append(ui::DOAnchorPosX(*r, width * 0.9f, 0.7f).SetEase(tween::Ease::InOutSine));
  // Returns the band to its start, where it sits through the wait of the next round.
  s.AppendCallback([ref = Ref<GameObject>(g), startX] {
    if (auto* go = ref.get())
      if (auto* rr = ui::GetRect(go)) rr->anchoredPosition.x = startX;
  });
  s.SetLoops(-1, tween::LoopType::Restart);
  s.SetLink(g);
  // Kept so that SetupFade can stop the sweep.
  shine_ = s;
}

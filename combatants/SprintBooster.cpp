/*
 * Runs the sprint booster as a cycle of press, sprint, cooldown and ready again. SpeedBooster
 * checks the press, disables its button, starts the player's sprint and hands both durations to
 * BoosterTImer. The timer empties its fill during the sprint and refills it during the cooldown;
 * the end of each fill tween calls back into SpeedBooster to stop the sprint or enable the button.
 * SprintTrail keeps the particle effect behind the runner meanwhile.
 */
#include "combatants/SprintBooster.h"

#include <cmath>

#include <fmt/format.h>

#include "architecture/db/DBInt.h"
#include "combatants/PlayerController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTweens.h"
#include "services/AnalyticsHandler.h"

using namespace engine;

namespace {
const std::string kRestText = "2";
}  // namespace

// --- SpeedBooster ----------------------------------------------------------------------------------

void SpeedBooster::Awake() {
  if (!booster) booster = GetComponent<ui::Button>();
  if (!timer) timer = GetComponent<BoosterTImer>();
  if (auto* b = booster.get()) {
    // The listener holds a Ref instead of a raw pointer, so a click arriving after this component
    // is gone finds null and does nothing.
    Ref<SpeedBooster> self(this);
    listener_ = b->onClick.AddListener([self] {
      if (auto* s = self.get()) s->Sprint();
    });
  }
}

// The button's state doubles as the booster's state: ApplyBooster switches it off and the end of
// the cooldown switches it on.
bool SpeedBooster::IsReady() const {
  auto* b = booster.get();
  return b && b->IsInteractable();
}

void SpeedBooster::Update() {
  // Keyboard and gamepad press the same button a finger does, and only when it is ready.
  if (Input::Get().GetButtonDown("Sprint") && IsReady()) Sprint();
}

void SpeedBooster::Sprint() {
  auto* player = playerController.get();
  // Before the match starts and after the player falls, a press neither sprints nor spends the
  // booster.
  if (!player || !player->InPlay()) return;
  float sprintTime = player->getStaminaValue();
  if (onBoardingLevel && onBoardingLevel->Value == 2) {
    if (auto* onboarding = PlayerOnBoardingLink::Instance) {
      // Runs before Steps is read, so the test below sees the step this call leaves behind.
      onboarding->LevelTwoStepThree();
      if (onboarding->Steps() == 2) {
        AnalyticsHandler::LogDesignEvent("Tutorial:BoosterActivated");
        sprintTime = kTutorialSprintSeconds;
      }
    }
  }
  ApplyBooster(sprintTime, player->getStaminaCoolDownValue());
}

// With the fallback stats of 2 and 3.1 seconds the sprint ends at 2 and the button returns at
// about 5.1.
void SpeedBooster::ApplyBooster(float dec, float inc) {
  if (auto* b = booster.get()) b->interactable = false;
  if (auto* p = playerController.get()) p->TogglePlayerSprint(true);
  if (auto* t = timer.get()) t->TriggerDecreaseTimer(dec, inc);
}

// Restarts the countdown from a full fill. The player's sprint state is not touched here; the
// countdown's end will still call RevertBackToNormal.
void SpeedBooster::ResetBooster() {
  auto* t = timer.get();
  auto* p = playerController.get();
  if (!t || !p) return;
  t->ResetTimerAndStopTween();
  t->TriggerDecreaseTimer(p->getStaminaValue(), p->getStaminaCoolDownValue());
}

void SpeedBooster::RevertBackToNormal() {
  // Harmless when no sprint is running, since the player ignores an end without a start.
  if (auto* p = playerController.get()) p->TogglePlayerSprint(false);
}

void SpeedBooster::EnableButton() {
  if (auto* b = booster.get()) b->interactable = true;
}

// --- BoosterTImer ----------------------------------------------------------------------------------

void BoosterTImer::SetText(const std::string& s) {
  if (auto* t = timerText.get()) t->text = s;
}

const std::string& BoosterTImer::text() const {
  static const std::string none;
  auto* t = timerText.get();
  return t ? t->text : none;
}

// Cuts the fraction off instead of rounding: 3.9 shows as 3.
void BoosterTImer::UpdateTimerText(float time) { SetText(std::to_string(int(std::trunc(time)))); }

void BoosterTImer::Start() {
  if (!fillImage) {
    Log::Error("Fill Image is not assigned.");
    return;
  }
  // Both trigger methods return early until this is set, which is why they can dereference
  // fillImage without testing it.
  ready_ = true;
  fillImage->fillAmount = 1;
  SetText(kRestText);
  ScaleAndFadeAnimation(firstTransform, firstImage, 0, 1, 1.5f);
  // The second ring starts later and grows to 1.3 instead of 1.5, so the two pulse out of step.
  ScaleAndFadeAnimation(secondTransform, secondImage, secondImageStartDelay, 1, 1.3f);
}

void BoosterTImer::OnDestroy() {
  fillTween_.Kill();
  decreaseTween.Kill();
  increaseTween.Kill();
}

void BoosterTImer::ShowRings(bool on) {
  for (Transform* t : {firstTransform, secondTransform})
    if (t) t->gameObject().SetActive(on);
}

// Starts two linear tweens of equal length: one counts the number down, the other empties the
// fill. Only the fill's completion moves the cycle on to the cooldown.
void BoosterTImer::TriggerDecreaseTimer(float decTime, float incTime) {
  if (!ready_) return;
  ShowRings(false);
  Ref<BoosterTImer> self(this);
  decreaseDuration = decTime;
  decreaseTween.Kill();
  decreaseTween = tween::Virtual(decTime, 0, decTime,
                                 [self](float v) {
                                   if (auto* s = self.get()) {
                                     s->decreaseDuration = v;
                                     s->SetText(fmt::format("{:.1f}", v));
                                   }
                                 })
                      .SetEase(tween::Ease::Linear)
                      .SetLink(&gameObject());
  fillTween_.Kill();
  fillTween_ = ui::DOFillAmount(*fillImage, 0, decTime)
                   .SetEase(tween::Ease::Linear)
                   .OnComplete([self, incTime] {
                     auto* s = self.get();
                     if (!s) return;
                     // The sprint ends before the cooldown starts, so the refill never overlaps
                     // with the boost.
                     if (auto* b = s->booster.get()) b->RevertBackToNormal();
                     s->TriggerIncreaseTimer(incTime);
                   });
}

// Mirrors the decrease phase: the number still counts down, but the fill grows from 0 to 1.
void BoosterTImer::TriggerIncreaseTimer(float incTime) {
  if (!ready_) return;
  Ref<BoosterTImer> self(this);
  increaseDuration = incTime;
  increaseTween.Kill();
  increaseTween = tween::Virtual(incTime, 0, incTime,
                                 [self](float v) {
                                   if (auto* s = self.get()) {
                                     s->increaseDuration = v;
                                     s->SetText(fmt::format("{:.1f}", v));
                                   }
                                 })
                      .SetEase(tween::Ease::Linear)
                      .SetLink(&gameObject());
  // Set outright so that the refill starts from empty whatever the previous tween left.
  fillImage->fillAmount = 0;
  fillTween_.Kill();
  fillTween_ = ui::DOFillAmount(*fillImage, 1, incTime)
                   .SetEase(tween::Ease::Linear)
                   .OnComplete([self] {
                     auto* s = self.get();
                     if (!s) return;
                     // The countdown's last value lands in the same frame; the rest text wins.
                     s->increaseTween.Kill();
                     s->ShowRings(true);
                     if (auto* b = s->booster.get()) b->EnableButton();
                     s->SetText(kRestText);
                   });
}

void BoosterTImer::ResetTimerAndStopTween() {
  // The fill tween goes too, because its completion would otherwise carry on the old cycle.
  fillTween_.Kill();
  decreaseTween.Kill();
  increaseTween.Kill();
  if (auto* f = fillImage.get()) f->fillAmount = 1;
  SetText(kRestText);
}

// Plays one pulse of a ring and schedules the next from the fade's completion, so it repeats for
// as long as this component and the ring exist.
void BoosterTImer::ScaleAndFadeAnimation(Transform* target, Ref<ui::Image> image, float startDelay, float initialScale,
                                         float targetScale) {
  auto* img = image.get();
  if (!target || !img) return;
  target->SetLocalScale(Vec3(initialScale));
  Color c = img->color;
  // The previous pulse faded the image to 0, so each round has to make it opaque again.
  c.a = 1;
  img->color = c;
  tween::DOScale(*target, targetScale, duration).SetDelay(startDelay).SetUpdate(true);
  Ref<BoosterTImer> self(this);
  // Held as a Ref because the next pulse is started later, when the ring may already be destroyed;
  // the loop then ends.
  Ref<GameObject> ring(&target->gameObject());
  ui::DOFade(*img, 0, duration)
      .SetDelay(startDelay)
      .SetUpdate(true)
      .OnComplete([self, ring, image, initialScale, targetScale] {
        auto* s = self.get();
        if (!s) return;
        // Later rounds pass a start delay of 0, so the initial offset applies once and only this
        // pause separates the pulses.
        tween::DelayedCall(s->delay,
                           [self, ring, image, initialScale, targetScale] {
                             if (auto* me = self.get())
                               if (auto* r = ring.get()) me->ScaleAndFadeAnimation(&r->transform(), image, 0, initialScale, targetScale);
                           },
                           true)
            .SetLink(&s->gameObject());
      });
}

// --- SprintTrail -----------------------------------------------------------------------------------

ParticleSystem* SprintTrail::Particles() const {
  auto* fx = boosterEffect.get();
  return fx ? fx->GetComponentInChildren<ParticleSystem>(true) : nullptr;
}

void SprintTrail::Place() {
  auto* fx = boosterEffect.get();
  if (!fx || !boosterEffectParent) return;
  // The effect looks opposite to the parent's forward, so it streams out behind the runner.
  Vec3 back = -boosterEffectParent->forward();
  fx->transform().SetPositionAndRotation(boosterEffectParent->position(), math::LookRotation(back, math::Up()));
}

void SprintTrail::EnableAndSetVfxPosition() {
  // Placed before it is activated, so it does not appear for a moment where the last sprint ended.
  Place();
  if (auto* fx = boosterEffect.get()) fx->SetActive(true);
  if (auto* p = Particles()) p->Play();
  following_ = true;
}

void SprintTrail::DisableVfx() {
  following_ = false;
  if (auto* p = Particles()) p->Stop();
}

void SprintTrail::LateUpdate() {
  // Placement is repeated after the frame's updates, so the effect follows where the runner has
  // moved to.
  if (following_) Place();
}

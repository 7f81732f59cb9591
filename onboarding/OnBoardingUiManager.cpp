/*
 * Switches the tutorial's hints, buttons and HUD parts on and off, and plays the countdown that
 * opens the booster lesson. Nearly every operation goes through Show, which skips an element whose
 * object is gone, so a partly wired scene still runs. The countdown is a coroutine next to a tween
 * sequence; when its time is up it enables the sprint button and shows the booster hint itself.
 */
#include "onboarding/OnBoardingUiManager.h"

#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/Ui.h"

using namespace engine;

namespace {
void Show(const Ref<GameObject>& g, bool on) {
  if (auto* go = g.get()) go->SetActive(on);
}
// A missing object counts as hidden.
bool Shown(const Ref<GameObject>& g) {
  auto* go = g.get();
  return go && go->activeSelf();
}
}  // namespace

void OnBoardingUiManager::LevelOneStepOne() {
  Show(bombDetectArrow, true);
  Show(joyStickTutorial, true);
}
void OnBoardingUiManager::LevelOneStepTwo() { Show(joyStickTutorial, false); }
void OnBoardingUiManager::LevelOneStepThree() { Show(bombDetectArrow, false); }
// Hides just the hint and leaves the fire button's interactable state alone, whereas
// DisableFireTutorial also switches the button off.
void OnBoardingUiManager::LevelOneStepFour() { Show(fireTutorial, false); }
void OnBoardingUiManager::LevelTwoStepOne() { Show(boosterTutorial, true); }
void OnBoardingUiManager::LevelTwoStepThree() { Show(boosterTutorial, false); }
void OnBoardingUiManager::BombArrowActive() { Show(bombDetectArrow, true); }

void OnBoardingUiManager::EnableSprintBtn() {
  Show(sprintBtn, true);
  if (auto* b = sprintButton.get()) b->interactable = true;
}

bool OnBoardingUiManager::FireTutorialShown() const { return Shown(fireTutorial); }

void OnBoardingUiManager::FireTutorial() {
  // With the hint already up, a repeated call leaves the button as it is.
  if (FireTutorialShown()) return;
  Show(fireTutorial, true);
  FireBtnInteraction(true);
}

void OnBoardingUiManager::FireBtnInteraction(bool status) {
  Show(fireTutorial, status);
  if (auto* b = fireBtn.get()) b->interactable = status;
}

void OnBoardingUiManager::DisableFireTutorial() {
  Show(fireTutorial, false);
  FireBtnInteraction(false);
}

void OnBoardingUiManager::EnableTouckPadTutorial() { Show(touchPadTutorial, true); }
void OnBoardingUiManager::DisableTouckPadTutorial() { Show(touchPadTutorial, false); }
bool OnBoardingUiManager::TouchPadTutorialActive() const { return Shown(touchPadTutorial); }
void OnBoardingUiManager::ToggleControls(bool status) { Show(variableJoystick, status); }
void OnBoardingUiManager::ToggleHealthBar(bool status) { Show(healthBar, status); }
void OnBoardingUiManager::TrackPad(bool status) { Show(trackPad, status); }
void OnBoardingUiManager::HudDisable() { Show(hud, false); }

void OnBoardingUiManager::StartCountDown() { StartCoroutine(CountDown()); }

Routine OnBoardingUiManager::CountDown() {
  countingDown_ = true;
  Show(countDownPanel, true);
  if (auto* sm = SoundManager::Instance) sm->PlaySound(countDownSfx, transform().position());
  // Stops a sequence left from an earlier run before its handle is overwritten, since it could not
  // be reached afterwards.
  countDown_.Kill();
  countDown_ = tween::NewSequence();
  for (auto& img : countDownImages) {
    GameObject* go = img.get();
    if (!go) continue;
    // The callback holds a handle, not the raw pointer, because the image may be destroyed before
    // its tween completes.
    Ref<GameObject> ref(go);
    countDown_.Append(tween::DOScale(go->transform(), 2.f, 0.85f).OnComplete([ref] {
      if (auto* g = ref.get()) g->transform().SetLocalScale(Vec3(0));
    }));
  }
  // A fixed time that does not follow the sequence: 3.4 s fits four images at 0.85 s each, so a
  // change to either number needs a change here.
  co_await WaitForSeconds{3.4f};
  Show(countDownPanel, false);
  if (auto* sm = SoundManager::Instance) sm->MusicVolumeAdjust(1);
  EnableSprintBtn();
  LevelTwoStepOne();
  countingDown_ = false;
}

/*
 * Runs the popup that closes a tutorial level, with the path chosen once in Start from the
 * onboarding level. At 2 it shows praise, waits, then offers a button whose press reaches Next and
 * loads the tutorial scene again. Otherwise it sets the rank to 1, records the onboarding as done
 * and loads the result scene.
 */
#include "onboarding/OnboardingEndUiHandler.h"

#include "architecture/db/DBInt.h"
#include "architecture/variables/Int.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "frontend/SceneLoader.h"
#include "preferences/PreferenceHandler.h"

using namespace engine;

void OnboardingEndUiHandler::ShowContinue(bool on) {
  if (auto* c = continueContainer.get()) c->SetActive(on);
  if (auto* b = continueButton.get()) b->interactable = on;
}

void OnboardingEndUiHandler::Start() {
  // Without the level variable 3 is assumed, which takes the hand-over path below.
  const int level = onBoardingLevel ? onBoardingLevel->Value : 3;
  if (level == 2) {
    if (auto* t = goodJobText.get()) t->text = kGoodJob;
    ShowContinue(false);
    StartCoroutine(ContinueCountdown());
    return;
  }
  if (playerRank) playerRank->SetValue(1);
  if (auto* bg = background.get()) bg->SetEnabled(false);
  if (auto* t = goodJobText.get()) t->text.clear();
  ShowContinue(false);
  StartCoroutine(LoadNextScene(LoadScene::WinFailScene, 2.f));
}

Routine OnboardingEndUiHandler::ContinueCountdown() {
  co_await WaitForSeconds{3.f};
  if (auto* t = goodJobText.get()) {
    t->gameObject().SetActive(false);
    engine::tween::Tweens::Kill(t->transform());
  }
  ShowContinue(true);
}

void OnboardingEndUiHandler::Next() {
  auto* b = continueButton.get();
  // ShowContinue(false) clears interactable before the load, so a second press stops here.
  if (!b || !b->interactable) return;
  ShowContinue(false);
  runtime().scenes().LoadScene(std::string(LoadSceneText(LoadScene::BlastaraOnBoarding)));
}

Routine OnboardingEndUiHandler::LoadNextScene(LoadScene sceneToLoad, float minLoadingTime) {
  // Written and flushed before the first wait, so the progress does not depend on the scene load
  // finishing.
  if (onBoardingLevel) onBoardingLevel->SetValue(4);
  PreferenceHandler::DirectlyInGameplay.Set(1);
  PreferenceHandler::SavePrefs();
  co_await WaitForSeconds{1.f};
  if (auto* l = loading.get()) l->SetActive(true);
  co_await RunSceneLoader(runtime(), loadingBarImage, std::string(LoadSceneText(sceneToLoad)), minLoadingTime, false);
}

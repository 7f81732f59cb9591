/*
 * Starts the tutorial scene load from a coroutine, pausing 0.2 seconds before the shared scene
 * loader takes over the bar and the minimum time.
 */
#include "onboarding/LoadOnBoardingScene.h"

#include <string>

#include "engine/core/Runtime.h"
#include "frontend/PopupName.h"
#include "frontend/SceneLoader.h"

void LoadOnBoardingScene::Start() { loading_ = StartCoroutine(Loading()); }

engine::Routine LoadOnBoardingScene::Loading() {
  co_await engine::WaitForSeconds{0.2f};
  co_await RunSceneLoader(runtime(), loadingBarFiller, std::string(LoadSceneText(LoadScene::BlastaraOnBoarding)),
                          minLoadingTime, false);
}

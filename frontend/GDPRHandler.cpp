/*
 * Shows the splash and starts loading the scene that follows. Start waits half a second in a
 * coroutine and then calls OnConsentFetched, which can also be called from outside; the first call
 * wins. NextScene picks the target from a preference and the scenes that are present.
 */
#include "frontend/GDPRHandler.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "frontend/PopupName.h"
#include "frontend/SceneLoader.h"
#include "preferences/PreferenceHandler.h"
#include "services/AnalyticsHandler.h"

void GDPRHandler::Start() { StartCoroutine(StartUp()); }

engine::Routine GDPRHandler::StartUp() {
  co_await engine::WaitForSeconds{0.5f};
  // The window already keeps the screen from dimming while the game runs.
  engine::Application::targetFrameRate = 60;
  OnConsentFetched();
}

std::string GDPRHandler::NextScene(engine::Runtime& rt) {
  const std::string menu(LoadSceneText(LoadScene::MainMenu));
  if (PreferenceHandler::DirectlyInGameplay.Get() != 0) return menu;
  const std::string onboarding(LoadSceneText(LoadScene::BlastaraOnBoarding));
  // Asked before loading, so a build without the onboarding falls back to the menu instead of
  // requesting a scene it lacks.
  if (rt.scenes().Has(onboarding)) return onboarding;
  engine::Log::Warningf("[Splash] the onboarding is not part of this build: going to the menu");
  return menu;
}

void GDPRHandler::OnConsentFetched() {
  if (loading_) return;  // the start-up and a consent answer may both get here
  // Set before the loader starts and not reset in this class, so a second call cannot start a
  // second load.
  loading_ = true;
  for (auto& item : splashItems)
    if (auto* go = item.get()) go->SetActive(true);
  splashItems.clear();
  AnalyticsHandler::LogDesignEvent("Splash:Show");
  StartCoroutine(RunSceneLoader(runtime(), loadingBarImage, NextScene(runtime()), kMinLoadingTime, true));
}

#include "frontend/SceneLoader.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scenes.h"
#include "engine/core/Time.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "frontend/LoadingScreen.h"
#include "frontend/PopupName.h"
#include "services/AnalyticsHandler.h"

float StepLoadingFill(float fill, float progress, float dt) {
  float target = std::clamp(progress / 0.9f, 0.f, 1.f);
  return fill + (target - fill) * std::clamp(5.f * dt, 0.f, 1.f);
}

engine::Routine RunSceneLoader(engine::Runtime& rt, engine::Ref<engine::ui::Image> loadingBarImage, std::string sceneToLoad,
                               float minLoadingTime, bool sendAnalytics) {
  if (!rt.scenes().Has(sceneToLoad)) {
    engine::Log::Errorf("[Loader] no scene '{}' to load", sceneToLoad);
    co_return;
  }
  auto op = rt.scenes().LoadSceneAsync(sceneToLoad);
  op->allowSceneActivation = false;
  // The loader's scene is gone by the time the switch completes, so the report rides on it.
  if (sendAnalytics) op->completed = [] { AnalyticsHandler::LogDesignEvent("Splash:MainMenu"); };
  float elapsed = 0;
  bool activating = false;
  while (!op->isDone) {
    float dt = engine::Time::deltaTime();
    elapsed += dt;
    if (auto* bar = loadingBarImage.get()) bar->fillAmount = StepLoadingFill(bar->fillAmount, op->progress, dt);
    // The preload's share is computed in floats: "reached 0.9" allows for its rounding.
    if (!activating && op->progress >= 0.9f - 1e-4f && elapsed >= minLoadingTime) {
      activating = true;
      if (auto* bar = loadingBarImage.get()) bar->fillAmount = 1;
      co_await engine::WaitForSeconds{0.2f};
      op->allowSceneActivation = true;
    }
    co_await engine::NextFrame{};
  }
}

bool LoadSceneWithLoadingScreen(engine::Runtime& rt, const std::string& sceneName) {
  if (!rt.scenes().Has(sceneName)) {
    engine::Log::Errorf("[Loader] no scene '{}' to load", sceneName);
    return false;
  }
  const std::string resource = "Popups/" + std::string(PopupNameText(PopupName::LoadingScreen));
  engine::GameObject* screen = engine::Templates::Has(resource) ? engine::Templates::Instantiate(resource) : nullptr;
  LoadingScreen* loading = screen ? screen->GetComponent<LoadingScreen>() : nullptr;
  if (!loading) {
    engine::Log::Warningf("[Loader] no loading screen under '{}'; loading '{}' without one", resource, sceneName);
    rt.scenes().LoadSceneAsync(sceneName);
    return true;
  }
  loading->sceneToLoad = sceneName;
  return true;
}

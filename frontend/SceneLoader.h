#pragma once
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class Runtime;
namespace ui {
class Image;
}
}  // namespace engine

// The loading bar's next fill: eases toward the load's share of its preload (progress / 0.9),
// a fifth of the way per 1/25 s.
float StepLoadingFill(float fill, float progress, float dt);

// Loads `sceneToLoad` in the background with activation held back until the preload is through
// and at least `minLoadingTime` has passed; the bar then fills, and the scene takes over 0.2 s
// later. With `sendAnalytics` the switch is reported as "Splash:MainMenu".
engine::Routine RunSceneLoader(engine::Runtime& rt, engine::Ref<engine::ui::Image> loadingBarImage, std::string sceneToLoad,
                               float minLoadingTime, bool sendAnalytics);

// Loads `sceneName` behind the loading screen ("Popups/LoadingScreen", over everything). Without
// that template the scene still loads in the background, only unseen. False for an unknown scene.
bool LoadSceneWithLoadingScreen(engine::Runtime& rt, const std::string& sceneName);

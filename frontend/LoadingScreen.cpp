/*
 * Starts the shared loader for sceneToLoad and shows the bar's fill as a whole percentage.
 */
#include "frontend/LoadingScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "frontend/SceneLoader.h"

void LoadingScreen::Start() {
  // The scene name has to be set before Start; an empty one starts no load.
  if (sceneToLoad.empty()) return;
  StartCoroutine(RunSceneLoader(runtime(), loadingBarImage, sceneToLoad, minLoadingTime, false));
}

void LoadingScreen::LateUpdate() {
  auto* text = progressText.get();
  auto* bar = loadingBarImage.get();
  if (!text || !bar) return;
  // Adding 0.5 before the floor rounds to the nearest: 0.456 becomes 46.1 and shows as 46%.
  text->text = std::to_string(int(std::floor(std::clamp(bar->fillAmount, 0.f, 1.f) * 100.f + 0.5f))) + "%";
}

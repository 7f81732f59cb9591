/*
 * Runs the shared scene loader for the main menu at Start, with a minimum time of 0.
 */
#include "frontend/LoadMainMenu.h"

#include <string>

#include "engine/ui/Ui.h"
#include "frontend/PopupName.h"
#include "frontend/SceneLoader.h"

void LoadMainMenu::Start() {
  StartCoroutine(RunSceneLoader(runtime(), loadingBarImage, std::string(LoadSceneText(LoadScene::MainMenu)), 0, false));
}

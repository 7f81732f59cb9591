#include "frontend/PopupsManager.h"

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

PopupsManager* PopupsManager::Instance = nullptr;

void PopupsManager::Awake() {
  // A later manager leaves the first in charge.
  if (Instance && Instance != this) return;
  Instance = this;
  runtime().DontDestroyOnLoad(&gameObject());
}

void PopupsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void PopupsManager::SetCanvas(engine::ui::Canvas* c) { canvas = c; }

engine::GameObject* PopupsManager::ShowPopup(PopupName popupName) {
  const std::string resource = path + std::string(PopupNameText(popupName));
  if (!engine::Templates::Has(resource)) {
    engine::Log::Errorf("[PopupsManager] no popup template '{}' (popup {})", resource, int(popupName));
    return nullptr;
  }
  engine::ui::Canvas* main = canvas.get();
  if (!main) engine::Log::Warningf("[PopupsManager] '{}' opened without a main canvas; it sits at the top level", resource);
  engine::GameObject* popup = engine::Templates::Instantiate(resource, main ? &main->transform() : nullptr);
  if (!popup) return nullptr;
  if (popup->GetComponent<engine::ui::Canvas>()) {
    // A popup with a canvas of its own draws over the main canvas, which steps back to camera space.
    popup->transform().SetParent(nullptr, false);
    if (main) main->renderMode = engine::ui::RenderMode::ScreenSpaceCamera;
    isCanvasScreenSpaceCamera = true;
  } else if (isCanvasScreenSpaceCamera) {
    if (main) main->renderMode = engine::ui::RenderMode::ScreenSpaceOverlay;
    isCanvasScreenSpaceCamera = false;
  }
  return popup;
}

PopupsManager* PopupsManager::Ensure(engine::Runtime& rt) {
  if (Instance) return Instance;
  engine::GameObject* go = rt.CreateObject("PopupsManager");
  auto* manager = go->AddComponent<PopupsManager>();
  // Inside a construction scope Awake comes later; the caller needs the manager now.
  if (!Instance) {
    Instance = manager;
    rt.DontDestroyOnLoad(go);
  }
  return Instance;
}

#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "frontend/PopupName.h"

namespace engine {
class GameObject;
class Runtime;
namespace ui {
class Canvas;
}
}  // namespace engine

// Opens popups by name under the current scene's main canvas. Lives for the whole run; each
// scene hands it its canvas when it starts.
class PopupsManager : public engine::Component {
 public:
  static PopupsManager* Instance;

  engine::Ref<engine::ui::Canvas> canvas;
  std::string path = "Popups/";
  bool isCanvasScreenSpaceCamera = false;

  void Awake() override;
  void OnDestroy() override;

  void SetCanvas(engine::ui::Canvas* c);
  // The new popup, or null when no template exists under that name (logged). Opening never
  // closes anything: each popup removes itself.
  engine::GameObject* ShowPopup(PopupName popupName);

  // The run's manager, made (and kept across scenes) when there is none yet.
  static PopupsManager* Ensure(engine::Runtime& rt);
};

/*
 * Builds the tester's banner under a canvas, invisible at first, and hands its CanvasGroup and the
 * memory-debugger switch to a LowMemoryWarning component on the same object, which takes over from
 * there.
 */
#include "scenes/templates/LowMemoryWarningPanel.h"

#include "architecture/variables/BoolWithEvent.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "frontend/UiBehaviours.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;

void AddLowMemoryWarning(Runtime& rt, Transform* canvas) {
  if (!canvas) return;
  GameObject* root = ui_build::Box(rt, "LowMemoryWarning", canvas, {0.5f, 1.f}, {0, -12}, {520, 64});
  // Anchor and pivot both sit on the top edge, so the 64-unit banner hangs from 12 down to 76
  // units below it.
  GetRect(root)->pivot = {0.5f, 1.f};
  auto* group = root->AddComponent<CanvasGroup>();
  // Hidden by alpha instead of being deactivated, so the component added below stays on an active
  // object.
  group->alpha = 0;
  group->interactable = false;
  group->blocksRaycasts = false;  // a tester's notice never takes a tap meant for the game
  Image* pill = ui_build::Panel(rt, "Pill", &root->transform(), {0.5f, 0.5f}, {0, 0}, {520, 64}, {0.85f, 0.16f, 0.16f, 0.92f}, 32);
  pill->raycastTarget = false;
  ui_build::Label(rt, "Text", &pill->transform(), "LOW MEMORY", 34, {0.5f, 0.5f}, {0, 0}, {500, 60}, Color::White(), 2.f);
  auto* warning = root->AddComponent<LowMemoryWarning>();
  warning->LowMemoryWarningCanvasGroup = group;
  warning->MemoryDebuggerEnabled = rt.assets().Get<BaseArchitecture::Variables::BoolWithEvent>("Variables/MemoryDebuggerEnabled");
}

}  // namespace scenes

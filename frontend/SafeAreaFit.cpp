/*
 * Fits a panel into its parent below a top bar, and hides other objects while a component is
 * enabled. HideWhileShown switches its target off and on, whereas HideScreenBehind makes a screen
 * invisible and untouchable through its canvas group and later restores the saved values.
 */
#include "frontend/SafeAreaFit.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"

using namespace engine;

void SafeAreaFit::Fit() {
  ui::RectTransform* me = ui::GetRect(&gameObject());
  Transform* up = transform().parent();
  ui::RectTransform* parent = up ? ui::GetRect(&up->gameObject()) : nullptr;
  if (!me || !parent) return;
  const ui::UiRect& area = parent->rect();
  const Vec2 size = me->sizeDelta;
  // Zero sizes would break the divisions below, so the panel is left as it was.
  if (area.width <= 0 || area.height <= 0 || size.x <= 0 || size.y <= 0) return;
  const float freeW = area.width - 2 * margin, freeH = area.height - topBar - 2 * margin;
  // The tighter side decides: 900 by 600 free for a 1000 by 1000 panel gives 0.6. The panel is
  // never enlarged, and space that is used up or negative ends at 0.1.
  const float s = std::clamp(std::min(freeW / size.x, freeH / size.y), 0.1f, 1.f);
  transform().SetLocalScale(Vec3(s, s, 1));
  me->anchorMin = me->anchorMax = {0.5f, 0.5f};
  me->pivot = {0.5f, 0.5f};
  me->anchoredPosition = {0, -topBar / 2};  // the middle of the band under the bar
}

void HideWhileShown::OnEnable() {
  if (auto* t = target.get()) t->SetActive(false);
}

void HideWhileShown::OnDisable() {
  if (auto* t = target.get(); t && !t->destroyed()) t->SetActive(true);
}

void HideScreenBehind::Hide() {
  GameObject* s = screen.get();
  // A second Hide would save the hidden values as the originals, and OnDisable would then restore
  // an invisible screen.
  if (hidden_ || !s) return;
  auto* group = s->GetComponent<ui::CanvasGroup>();
  if (!group) group = s->AddComponent<ui::CanvasGroup>();
  alpha_ = group->alpha;
  blocked_ = group->blocksRaycasts;
  interactable_ = group->interactable;
  group->alpha = 0;
  group->blocksRaycasts = false;
  group->interactable = false;
  hidden_ = true;
}

void HideScreenBehind::OnDisable() {
  GameObject* s = screen.get();
  if (!hidden_) return;
  hidden_ = false;
  if (!s || s->destroyed()) return;
  if (auto* group = s->GetComponent<ui::CanvasGroup>()) {
    group->alpha = alpha_;
    group->blocksRaycasts = blocked_;
    group->interactable = interactable_;
  }
}

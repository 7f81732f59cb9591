#include "frontend/TutorialHand.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"

namespace {
// The fingertip of the "hand" sprite, as a pivot (x from the left, y from the bottom).
constexpr engine::Vec2 kFingertip{0.4f, 0.8f};
}  // namespace

bool TutorialHand::targetShown() const {
  auto* t = target.get();
  return t && t->gameObject().activeInHierarchy();
}

engine::Vec2 TutorialHand::FingertipScreen() const {
  auto* rect = engine::ui::GetRect(&gameObject());
  return rect ? rect->ScreenPosition() : engine::Vec2(0);
}

void TutorialHand::LateUpdate() {
  auto* image = GetComponent<engine::ui::Image>();
  const bool shown = targetShown();
  if (image && image->enabled() != shown) image->SetEnabled(shown);
  if (!shown) return;
  auto* rect = engine::ui::GetRect(&gameObject());
  engine::Vec2 mn, mx;
  rect->ScreenBounds(mn, mx);
  const float height = std::abs(mx.y - mn.y);
  const double t = engine::Time::unscaledTime();
  const float away = float(0.5 - 0.5 * std::cos(t * 6.2831853 / double(bobPeriod))) * bobShare * height;
  // Down and a little right of the centre, so the hand never hides the whole caption.
  rect->SetScreenPosition(target->ScreenCenter() + engine::Vec2(away * 0.35f, away));
}

TutorialHand* TutorialHand::Create(engine::Runtime& rt, const std::string& name, engine::Transform* parent,
                                   engine::ui::RectTransform* target, float size) {
  engine::GameObject* go = engine::ui::CreateUiObject(rt, name, parent);
  auto* rect = engine::ui::GetRect(go);
  rect->Place({0.5f, 0.5f}, {0, 0}, {size, size});
  rect->pivot = kFingertip;
  auto* image = go->AddComponent<engine::ui::Image>();
  image->SetSprite("hand");
  image->preserveAspect = true;
  image->raycastTarget = false;  // the tap belongs to the button under it
  auto* hand = go->AddComponent<TutorialHand>();
  hand->target = target;
  go->SetActive(false);
  return hand;
}

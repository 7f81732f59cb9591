#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Runtime;
class Transform;
namespace ui {
class RectTransform;
}
}  // namespace engine

// A pointing hand for the menu hints: its fingertip rests on the target's centre wherever the
// layout puts the target (any screen size), and bobs a little away and back. Shown and hidden by
// whoever owns the hint (`SetActive`); it also hides itself while the target is not shown.
class TutorialHand : public engine::Component {
 public:
  engine::Ref<engine::ui::RectTransform> target;
  float bobShare = 0.14f;  // of the hand's height
  float bobPeriod = 0.9f;  // seconds of real time

  void LateUpdate() override;

  // Where the fingertip touches, in screen pixels (y down).
  engine::Vec2 FingertipScreen() const;
  bool targetShown() const;

  // A hand `size` canvas units tall under `parent` (drawn over what came before it), pointing at
  // `target`, hidden until its hint shows it.
  static TutorialHand* Create(engine::Runtime& rt, const std::string& name, engine::Transform* parent,
                              engine::ui::RectTransform* target, float size = 110);
};

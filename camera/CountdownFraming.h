#pragma once
#include <memory>

#include "architecture/events/GameEventWithParam.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

// Carries the live view from the arena overview down to the player while the pre-match countdown
// runs: the countdown opens on the whole arena and ends on the player's own character, seen from
// where the match camera will take over, so the handover at the start does not jump.
class CountdownFraming : public engine::Component {
 public:
  engine::Ref<engine::GameObject> view;  // the camera live during the countdown (the overview)
  engine::Ref<engine::GameObject> goal;  // the camera the match hands over to: the pose to end on
  // Raised when the countdown starts, with its length in seconds.
  std::shared_ptr<BaseArchitecture::Events::GameEventWithFloat> onCountDownStart;
  // Share of the countdown spent on the move; the rest holds on the player.
  float arriveAt = 0.6f;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  void Begin(float countdownSeconds);
  bool moving() const { return moving_; }
  // Progress of the move, 0 (overview) to 1 (on the player), eased.
  static float Ease(float t);

 private:
  void Apply(float t);
  bool subscribed_ = false, moving_ = false;
  float elapsed_ = 0, seconds_ = 0;
  engine::Vec3 fromPosition_{0};
  engine::Quat fromRotation_{1, 0, 0, 0};
  float fromFov_ = 60;
};

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

// A "ScaryChild" target: a bomb blinds its view and freezes every tween for a while.
class HitDetection : public engine::Component {
 public:
  engine::Ref<engine::GameObject> fieldOfView;
  engine::Transform* enemyLineGuard = nullptr;
  float blindSeconds = 5;
  void BombHitResult();

 private:
  engine::Routine Recover();
  engine::RoutineHandle recover_;
};

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

// A bomb component with a limited life that damages bots it strikes and scares "ScaryChild"s.
class BombHit : public engine::Component {
 public:
  float sec = 3;
  float BombDamage = 10;
  void OnEnable() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine Expire(float seconds);
};

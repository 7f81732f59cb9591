#pragma once
#include "engine/core/Component.h"
#include "engine/physics/Physics.h"

// These carry no behaviour; scene objects name them.
class ElectricBall : public engine::Component {};
class PEDestoryTimed : public engine::Component {};
struct CollisionInfo {
  engine::RaycastHit Hit;
};

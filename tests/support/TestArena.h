#pragma once
// The smallest stage a combat test needs: a flat 60 x 60 m ground on the ground layer, and a match
// controller to enter combatants into.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "match/GameManager.h"
#include "scenes/arena/GameLayers.h"

namespace testsupport {

inline engine::GameObject* FlatGround(engine::Runtime& rt) {
  engine::ConstructionScope scope(rt);
  auto* g = rt.CreateObject("Ground");
  g->SetTag("Ground");
  g->SetLayer(scenes::layers::Ground);
  g->transform().SetPosition({0, -0.5f, 0});
  g->AddComponent<engine::BoxCollider>(engine::Vec3(60, 1, 60));
  return g;
}

inline GameManager* MatchController(engine::Runtime& rt) {
  engine::ConstructionScope scope(rt);
  return rt.CreateObject("GameManager")->AddComponent<GameManager>();
}

}  // namespace testsupport

#pragma once
// The human's combatant as a template ("Player"): the character on a character-controller body,
// the locomotion and its device input, the combat rig with the player's aiming, the view volume,
// the sprint trail and the floating health bar. The camera rig and the HUD's sprint button are
// scene pieces built next to it.
#include <memory>

#include "engine/core/Math.h"

namespace BaseArchitecture::Events {
class GameEvent;
}
namespace engine {
class GameObject;
class Runtime;
class Transform;
}  // namespace engine
class PlayerController;
class SmoothCamera;

namespace scenes {

constexpr const char* kPlayerTemplate = "Player";
// The range drawn around the player while armed, before its character widens it.
constexpr float kPlayerViewRadius = 6.f;

// Registers "Player" (idempotent).
void RegisterPlayerTemplate();

// Builds the player at `at` (what the template instantiates).
PlayerController* BuildPlayer(engine::Runtime& rt, engine::Vec3 at = engine::Vec3(0));

// The follow camera of the match over `player`, turned by the look input. With `handoverAt`, a
// camera the scene already had (an arena overview) keeps the view until that event is raised
// (the match start), then the follow camera takes over; without it the follow camera takes over
// at once.
SmoothCamera* AttachPlayerCamera(engine::Runtime& rt, PlayerController& player,
                                 std::shared_ptr<BaseArchitecture::Events::GameEvent> handoverAt = nullptr);

}  // namespace scenes

#pragma once
// What the arena looks like beyond its solid pieces: surface materials, the trim along the walls,
// soft contact shadows, and the land, trees and hills outside so no camera looks into nothing.
// Only meshes and sprites: nothing here collides, steers or draws from the game's random source.
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {
class GameObject;
class Runtime;
class Transform;
}  // namespace engine

namespace scenes {

struct ArenaPiece;
class ArenaLayout;

// The surface a piece of the arena is drawn with, from its kind and name.
engine::Material ArenaPieceMaterial(const ArenaPiece& piece);

// Adds the decoration under `root`. Skipped in headless runs, where nobody sees it.
void DressArena(engine::Runtime& rt, const ArenaLayout& layout, engine::Transform* root);

// A soft dark disc lying on the ground under `parent` (contact shadow), `radius` in metres.
engine::GameObject* AddContactShadow(engine::Runtime& rt, engine::Transform* parent, float radius,
                                     float strength = 0.45f);

}  // namespace scenes

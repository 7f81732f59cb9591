/*
 * Caches the bar's renderer and collider in Awake, then LoadNextLevel destroys the collider and
 * paints the bar opaque green, skipping whichever is absent.
 */
#include "match/LevelComplete.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"

void LevelComplete::Awake() {
  barColor = GetComponent<engine::MeshRenderer>();
  barCollider = GetComponent<engine::Collider>();
}

void LevelComplete::LoadNextLevel() {
  if (auto* c = barCollider.get()) runtime().Destroy(c);
  if (auto* r = barColor.get()) r->SetColor(engine::Color(0, 1, 0, 1));
}

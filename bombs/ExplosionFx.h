#pragma once
// The moment a bomb goes off, for the eye: a flash, a shock ring that opens to the blast's real
// radius, a scorch mark left on the ground, a camera shake that weakens with distance from the
// player, and a white flash on whoever stood inside. Only looks and sound: nothing here changes
// a hit, a timer or the random source, and a run without a screen builds none of it.
#include <cstdint>
#include <vector>

#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class SpriteRenderer;
class MeshRenderer;
}  // namespace engine

class ExplosionFx : public engine::Component {
 public:
  float radius = 2.f;                       // the blast's own radius, metres
  engine::Color flashColor{1.f, 0.85f, 0.55f, 1.f};
  engine::Color ringColor{1.f, 0.75f, 0.35f, 0.9f};
  engine::Color scorchColor{0.06f, 0.05f, 0.04f, 0.6f};
  float scorchSeconds = 7.f;                // 0: no mark (ice leaves frost instead, briefly)
  float shake = 0.35f;                      // camera noise gain next to the player
  uint64_t ringTexture = 0;                 // a thin rim; 0 draws the plain ring shape
  SoundMetaData sound;                      // played once as it starts; empty = the bomb's own

  void Start() override;
  void Update() override;

  // Camera noise for a blast `distance` metres from the player: full within 3 m, nothing past 25.
  static float ShakeAt(float strength, float distance);

 private:
  engine::Ref<engine::GameObject> flash_, ring_;
  float age_ = 0;
  bool live_ = false;
};

// A short white-hot flash over every mesh of a combatant that was hit.
class HitFlash : public engine::Component {
 public:
  float seconds = 0.14f;
  void Restart();
  void Update() override;
  void OnDisable() override;

 private:
  struct Saved {
    engine::Ref<engine::MeshRenderer> renderer;
    engine::Color emission;
  };
  std::vector<Saved> saved_;
  float left_ = 0;
  void Restore();
};

// Fades a flat mark out over its life, then removes it.
class FadeAway : public engine::Component {
 public:
  float seconds = 6.f;
  void Update() override;

 private:
  float age_ = 0;
  float startAlpha_ = -1;
};

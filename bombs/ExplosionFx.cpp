/*
 * Builds the visible side of an explosion and plays its sound. Start creates the flash and ring as
 * children, leaves a separate scorch mark that FadeAway later removes, shakes the camera and
 * restarts HitFlash on the combatants in range. Update then animates the flash and ring from one
 * shared age. HitFlash borrows the emission of a combatant's materials and must give it back,
 * whether its time runs out or it is disabled.
 */
#include "bombs/ExplosionFx.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraShake.h"
#include "combatants/CombatSound.h"
#include "combatants/Controller.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {
SpriteRenderer* FlatSprite(GameObject* go, SpriteShape shape, Color c, float size) {
  // Turned a quarter about x to lie on the ground; this only holds with billboarding off.
  go->transform().SetEulerAngles({90, 0, 0});
  auto* s = go->AddComponent<SpriteRenderer>();
  s->shape = shape;
  s->billboard = false;
  s->color = c;
  s->size = Vec2(size);
  return s;
}
}  // namespace

float ExplosionFx::ShakeAt(float strength, float distance) {
  // The falloff is squared, so it drops quickly: at 14 m k is 0.5 and a strength of 0.35 leaves
  // 0.0875.
  float k = 1.f - std::clamp((distance - 3.f) / 22.f, 0.f, 1.f);
  return strength * k * k;
}

void ExplosionFx::Start() {
  PlayCombatSound(sound, transform().position());
  // The sound request comes before this exit. live_ stays false here, so Update never looks for
  // parts that were not built.
  if (Application::isHeadless) return;
  live_ = true;
  Runtime& rt = runtime();
  Vec3 at = transform().position();
  Vec3 ground{at.x, 0.04f, at.z};

  GameObject* f = rt.CreateObject("Flash", &transform());
  f->transform().SetPosition(at + Vec3(0, 0.6f, 0));
  auto* fs = f->AddComponent<SpriteRenderer>();
  fs->shape = SpriteShape::SoftDisc;
  fs->additive = true;
  fs->color = flashColor;
  fs->size = Vec2(radius * 1.4f);
  flash_ = f;

  GameObject* r = rt.CreateObject("ShockRing", &transform());
  // Raised slightly above the scorch mark, so the two flat sprites do not share a plane and
  // flicker.
  r->transform().SetPosition(ground + Vec3(0, 0.02f, 0));
  FlatSprite(r, SpriteShape::Ring, ringColor, 0.2f)->texture = ringTexture;
  ring_ = r;

  if (scorchSeconds > 0) {
    // Outlives the effect object, so it is its own object.
    GameObject* s = rt.CreateObject("Scorch");
    s->transform().SetPosition(ground);
    // The angle comes from the position, which varies the marks without drawing a random number: x
    // 2 and z 3 give 107 degrees.
    FlatSprite(s, SpriteShape::SoftDisc, scorchColor, radius * 1.3f)->angle = float(int(at.x * 37.f + at.z * 11.f) % 360);
    s->AddComponent<FadeAway>()->seconds = scorchSeconds;
  }

  // Shake by the player's distance, and flash whoever stood in the blast.
  if (GameObject* player = rt.FindWithTag("Player"))
    if (CameraShake* cs = CameraShake::Instance) {
      float k = ShakeAt(shake, glm::length(player->transform().position() - at));
      // While a shake is still running its starting intensity is the floor, so a distant blast
      // cannot weaken a near one.
      if (k > 0.01f) cs->ShakeCamera(std::max(k, cs->shakeTimer > 0 ? cs->startingIntensity : 0.f), 0.35f);
    }
  for (Controller* c : rt.FindObjectsOfType<Controller>()) {
    Vec3 d = c->transform().position() - at;
    // Height is ignored, and the extra 0.4 catches a combatant whose centre is just outside the
    // edge.
    if (glm::length(Vec2(d.x, d.z)) > radius + 0.4f) continue;
    auto* hf = c->GetComponent<HitFlash>();
    if (!hf) hf = c->gameObject().AddComponent<HitFlash>();
    hf->Restart();
  }
}

void ExplosionFx::Update() {
  if (!live_) return;
  age_ += Time::deltaTime();
  if (GameObject* f = flash_.get()) {
    float t = age_ / 0.18f;
    if (t >= 1) {
      f->SetActive(false);
    } else if (auto* s = f->GetComponent<SpriteRenderer>()) {
      // Grows from 1.4 to 3 times the radius in 0.18 s while it fades.
      s->size = Vec2(radius * (1.4f + 1.6f * t));
      s->fade = 1.f - t * t;
    }
  }
  if (GameObject* r = ring_.get()) {
    // Fast out to the real radius, then hold and fade there: the edge players must read.
    float t = std::clamp(age_ / 0.22f, 0.f, 1.f);
    // Eases out: halfway through the opening, at 0.11 s, the ring already has 75% of its full
    // size.
    float grow = 1.f - (1.f - t) * (1.f - t);
    if (auto* s = r->GetComponent<SpriteRenderer>()) {
      // The texture's rim sits at 0.97 of its half size.
      s->size = Vec2(std::max(0.2f, radius * 2.f * grow / 0.97f));
      // Full strength until 0.25 s, gone at 0.6 s.
      s->fade = 1.f - std::clamp((age_ - 0.25f) / 0.35f, 0.f, 1.f);
      if (s->fade <= 0) r->SetActive(false);
    }
  }
}

void HitFlash::Restart() {
  // Saved entries mean a flash is still on. Saving again would record the flash colour as the
  // original and leave the mesh glowing for good, so a repeated hit only extends the time.
  if (saved_.empty())
    for (auto* mr : gameObject().GetComponentsInChildren<MeshRenderer>()) {
      if (mr->material.blend != BlendMode::Opaque) continue;
      saved_.push_back({Ref<MeshRenderer>(mr), mr->material.emission});
      mr->material.emission = {0.95f, 0.9f, 0.85f, 1.f};
    }
  left_ = seconds;
}

void HitFlash::Restore() {
  for (auto& s : saved_)
    if (auto* mr = s.renderer.get()) mr->material.emission = s.emission;
  saved_.clear();
}

void HitFlash::Update() {
  if (left_ <= 0) return;
  // Unscaled time, so the flash ends on schedule even when the game is slowed or stopped.
  left_ -= Time::unscaledDeltaTime();
  if (left_ <= 0) Restore();
}

void HitFlash::OnDisable() {
  // Update may not run again after disabling, so the borrowed emission is returned at once.
  Restore();
  left_ = 0;
}

void FadeAway::Update() {
  auto* s = GetComponent<SpriteRenderer>();
  if (!s) return;
  age_ += Time::deltaTime();
  // Holds, then fades over the last third.
  float t = std::clamp((age_ - seconds * 0.66f) / (seconds * 0.34f), 0.f, 1.f);
  // For a life of 7 s the mark is whole until 4.62 s and then fades to nothing at 7 s.
  s->fade = 1.f - t;
  if (age_ >= seconds) runtime().Destroy(&gameObject());
}

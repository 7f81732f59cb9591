/*
 * Dresses the match for the eye: builder functions hang extra meshes and sprites on bombs, and
 * small components adjust fades, glows and pill opacity while the match runs. The fading
 * components find the player through one helper, which caches a handle and limits how often the
 * scene is searched. Range textures are drawn pixel by pixel on the CPU, then reused by handle.
 * The clocks are unscaled, so these effects keep working while game time stands still.
 */
#include "scenes/templates/MatchLooks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "bombs/ShootingGun.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Textures.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Ui.h"
#include "preferences/PreferenceHandler.h"

using namespace engine;

namespace scenes {
namespace {

GameObject* Child(Runtime& rt, GameObject* parent, const char* name, Vec3 local) {
  GameObject* go = rt.CreateObject(name, &parent->transform());
  go->transform().SetLocalPosition(local);
  return go;
}

// Small dressing casts no shadow. The renderer is returned so the caller can adjust its material
// or offset further.
MeshRenderer* Detail(GameObject* go, MeshShape shape, Color c, float smooth = 0.4f) {
  auto* mr = go->AddComponent<MeshRenderer>(shape);
  mr->material.color = c;
  mr->material.smoothness = smooth;
  mr->castShadows = false;
  return mr;
}

// Returns the cached player while the handle still resolves; otherwise searches by tag at most
// once a second, so a scene without a player doesn't pay for a search each frame. Null is a normal
// answer between tries. The caller owns both the cache and the next search time.
GameObject* FindPlayer(Runtime& rt, Ref<GameObject>& cache, float& nextLook) {
  if (GameObject* p = cache.get()) return p;
  if (Time::unscaledTime() < nextLook) return nullptr;
  nextLook = Time::unscaledTime() + 1.f;
  cache = rt.FindWithTag("Player");
  return cache.get();
}

// Height is ignored, so someone on a ledge directly above counts as distance 0.
float FlatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

bool ColourAidOn() {
  static float next = -1;
  static bool on = false;
  const float now = Time::unscaledTime();
  // The second test catches a clock that went back. A read at 100 s sets `next` to 100.5; if time
  // restarts at 0, that is below 99.5 and the preference is read at once, not 100 seconds later.
  if (now >= next || now < next - 1.f) {
    on = PreferenceHandler::ColourVisionAid.Get() != 0;
    next = now + 0.5f;
  }
  return on;
}

int KindMarkShape(BombTypes kind) {
  switch (kind) {
    case BombTypes::Regular: return int(SpriteShape::Star);
    case BombTypes::Ice: return int(SpriteShape::Diamond);
    case BombTypes::Stinger: return int(SpriteShape::Triangle);
  }
  // A kind outside the three cases still gets a mark, a plain disc.
  return int(SpriteShape::Disc);
}

uint64_t RangeTexture(bool dashed) {
  // The provider's serial is part of the key beside its address, so a handle made under one serial
  // is not handed out under another.
  static std::map<std::tuple<const TextureProvider*, uint64_t, bool>, uint64_t> made;
  TextureProvider& provider = TextureProvider::Get();
  const auto key = std::make_tuple(&provider, TextureProviderSerial(), dashed);
  if (auto it = made.find(key); it != made.end()) return it->second;
  constexpr int kSize = 512;
  ImageData img;
  img.width = img.height = kSize;
  // Every byte starts at 255 and only alpha is written below, so the texture is white and the
  // sprite's own colour tints it.
  img.rgba.assign(size_t(kSize) * kSize * 4, 255);
  const float px = 2.f / kSize;  // one pixel in units of the radius
  // Coverage of the ring between radii a and b with soft edges: exactly on an edge it is 0.5, and
  // half a pixel inside it reaches 1. Without the ramp the circles would show stair steps.
  auto band = [px](float r, float a, float b) {
    return std::clamp((r - a) / px + 0.5f, 0.f, 1.f) * std::clamp((b - r) / px + 0.5f, 0.f, 1.f);
  };
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Sampled at pixel centres, so x = 0 gives about -0.998 and x = 511 about 0.998, symmetric
      // around the middle.
      const float u = (x + 0.5f) * px - 1.f, v = (y + 0.5f) * px - 1.f;
      const float r = std::hypot(u, v);
      // Only the outer band is filled, deepening toward the rim: the middle stays the floor's.
      float fill = band(r, 0.84f, 0.95f) * 0.15f * std::clamp((r - 0.84f) / 0.11f, 0.f, 1.f);
      // 0.035 of the radius, about 9 pixels wide at this size.
      float rim = band(r, 0.955f, 0.99f);
      if (dashed) {
        const float a = std::atan2(v, u);
        // The angle spans -12 to 12 turns of the pattern; adding 24 keeps it positive, since fmod
        // keeps the sign of its input. Each of the 24 steps is 15 degrees: 9 drawn, 6 left open.
        const float dash = std::fmod(a / 6.2831853f * 24.f + 24.f, 1.f) < 0.6f ? 1.f : 0.f;
        rim *= dash;
        // Diagonal stripes that repeat every 14 pixels along a row. The sum can reach about -37
        // periods, and the 1000 keeps fmod's input positive.
        const float hatch = std::fmod((u + v) / px / 14.f + 1000.f, 1.f) < 0.35f ? 1.f : 0.f;
        // Replaces the plain fill with a band that starts further in, at 0.72, with alpha 0.05
        // between the stripes and 0.35 on them.
        fill = band(r, 0.72f, 0.95f) * (0.05f + 0.3f * hatch);
      }
      // The stronger of the two wins instead of their sum, so the value stays within 0 to 1 and
      // fits the byte.
      img.rgba[(size_t(y) * kSize + x) * 4 + 3] = uint8_t(std::lround(std::max(fill, rim) * 255.f));
    }
  return made[key] = provider.Create(img);
}

// Sizes and offsets follow `r`, apart from the flying stinger's hover glow, so the dressing fits
// whatever body size is passed. `thrown` separates the bomb in flight from the one on a pad or in
// a hand, which gets different parts.
void AddBombDetails(Runtime& rt, GameObject* go, BombTypes kind, float r, bool thrown) {
  switch (kind) {
    case BombTypes::Regular: {
      auto* cap = Detail(Child(rt, go, "Cap", {0, r * 0.93f, 0}), MeshShape::Cylinder(r * 0.36f, r * 0.26f),
                         {0.55f, 0.56f, 0.6f}, 0.8f);
      cap->material.pattern = SurfacePattern::Metal;
      cap->material.patternColor = {0.35f, 0.33f, 0.3f};
      if (!thrown) Detail(Child(rt, go, "Fuse", {0, r * 1.2f, 0}), MeshShape::Cylinder(r * 0.12f, r * 0.5f), {0.8f, 0.66f, 0.4f});
      // A glint on the shell: a black ball reads as a hole at 30 pixels without it.
      if (thrown) Detail(Child(rt, go, "Glint", {-r * 0.42f, r * 0.45f, -r * 0.55f}), MeshShape::Sphere(r * 0.16f),
                           {1, 1, 1})->material.unlit = true;
      GameObject* spark = Child(rt, go, "SparkGlow", {0, r * 1.5f, 0});
      auto* s = spark->AddComponent<SpriteRenderer>();
      s->shape = SpriteShape::SoftDisc;
      s->additive = true;
      s->color = {1.f, 0.75f, 0.25f, 0.95f};
      s->size = Vec2(r * 1.4f);
      break;
    }
    case BombTypes::Ice: {
      // A body without a mesh on `go` itself still gets its crystals, only no frost.
      if (auto* body = go->GetComponent<MeshRenderer>()) {
        body->material.pattern = SurfacePattern::Frost;
        body->material.patternColor = {0.92f, 0.98f, 1.f};
      }
      // Crystals growing out of the shell.
      const Vec3 dirs[] = {{0, 1, 0}, {0.8f, 0.45f, 0.3f}, {-0.7f, 0.5f, 0.5f}, {0.2f, 0.4f, -0.9f}, {-0.5f, -0.2f, -0.8f},
                           {0.85f, -0.3f, -0.4f}};
      int i = 0;
      for (Vec3 d : dirs) {
        if (!thrown && i >= 3) break;  // a pad or a hand shows three: each is a draw
        // The listed directions are not exactly unit length. glm::rotation expects unit vectors,
        // and a shorter one would also sink its crystal deeper into the shell.
        d = glm::normalize(d);
        GameObject* c = Child(rt, go, "Crystal", d * (r * 0.85f));
        // Turns the cone's upward axis onto the outward direction.
        c->transform().SetLocalRotation(glm::rotation(Vec3(0, 1, 0), d));
        auto* m = Detail(c, MeshShape::Cone(r * (i % 2 ? 0.22f : 0.3f), r * (i % 2 ? 0.55f : 0.75f)), {0.8f, 0.95f, 1.f}, 0.95f);
        m->meshOffset = {0, r * 0.25f, 0};
        m->material.emission = {0.15f, 0.3f, 0.45f};
        ++i;
      }
      break;
    }
    case BombTypes::Stinger: {
      if (!thrown) {
        Detail(Child(rt, go, "Band", Vec3(0)), MeshShape::Torus(r * 0.88f, r * 0.2f), {1.f, 0.82f, 0.25f});
        GameObject* sting = Child(rt, go, "Sting", {0, -r * 1.2f, 0});
        sting->transform().SetLocalEulerAngles({180, 0, 0});
        Detail(sting, MeshShape::Cone(r * 0.32f, r * 0.8f), {0.16f, 0.1f, 0.25f});
      }
      // Two small wings on the flying one: a hornet, not a plum.
      for (float side : {-1.f, 1.f}) {
        // The glint, the wings and the hover glow belong to the flying form, so a held stinger
        // leaves on the first pass.
        if (!thrown) break;
        GameObject* w = Child(rt, go, "Wing", {side * r * 0.7f, r * 0.75f, 0});
        w->transform().SetLocalEulerAngles({0, 0, side * -35.f});
        auto* m = Detail(w, MeshShape::Sphere(r * 0.45f), {0.9f, 0.95f, 1.f}, 0.9f);
        m->meshScale = {1.f, 0.18f, 0.6f};
        m->material.opacity = 0.7f;
        m->material.blend = BlendMode::Transparent;
      }
      if (thrown) {
        GameObject* glow = Child(rt, go, "HoverGlow", {0, -0.24f, 0});
        // A world rotation, not a local one, so the glow starts flat whatever way the bomb is
        // turned. It also needs billboarding off, or it would turn to face the camera.
        glow->transform().SetEulerAngles({90, 0, 0});
        auto* s = glow->AddComponent<SpriteRenderer>();
        s->shape = SpriteShape::SoftDisc;
        s->billboard = false;
        s->additive = true;
        s->color = {1.f, 0.85f, 0.25f, 0.55f};
        s->size = Vec2(1.3f);
      }
      break;
    }
  }
}

GameObject* AddKindMark(Runtime& rt, Transform* parent, BombTypes kind, Vec3 local, float size) {
  // A dark disc behind a white icon, readable over any floor. Equal depths draw in the order
  // they were enabled, so the disc comes first.
  GameObject* go = rt.CreateObject("KindMark", parent);
  go->transform().SetLocalPosition(local);
  auto* b = go->AddComponent<SpriteRenderer>();
  b->shape = SpriteShape::Disc;
  b->color = {0.05f, 0.06f, 0.1f, 0.75f};
  // For an icon of size 1 the disc leaves a dark margin of 0.175 on each side.
  b->size = Vec2(size * 1.35f);
  GameObject* icon = rt.CreateObject("Icon", &go->transform());
  auto* s = icon->AddComponent<SpriteRenderer>();
  s->shape = SpriteShape(KindMarkShape(kind));
  s->color = {1.f, 1.f, 1.f, 1.f};
  s->size = Vec2(size);
  go->AddComponent<ColourAidMark>();
  return go;
}

// Works through fade because deactivating the object would stop this Update too, and the mark
// could not come back when the option is switched on.
void ColourAidMark::Update() {
  const float f = ColourAidOn() ? 1.f : 0.f;
  for (auto* s : gameObject().GetComponentsInChildren<SpriteRenderer>()) s->fade = f;
}

// Linear between the two distances. With the defaults, 13.5 is halfway from 7 to 20 and gives 0.5.
float RangeFade::ByDistance(float d, float nearFull, float far) {
  // Equal or swapped limits would divide by zero or less, so they become a hard cut at `nearFull`.
  if (far <= nearFull) return d <= nearFull ? 1.f : 0.f;
  return 1.f - std::clamp((d - nearFull) / (far - nearFull), 0.f, 1.f);
}

void RangeFade::Update() {
  auto* s = GetComponent<SpriteRenderer>();
  if (!s) return;
  // For a rival's range, the last fade stays in place while no player is found.
  if (!players) {
    if (GameObject* p = FindPlayer(runtime(), player_, look_))
      s->fade = ByDistance(FlatDistance(p->transform().position(), transform().position()));
  }
  // Danger is read from the sprite's current tint, strong red with little green, so whoever
  // recolours the sprite also decides which texture it gets.
  const bool danger = s->color.r > 0.9f && s->color.g < 0.5f;
  s->texture = RangeTexture(danger && ColourAidOn());
}

void ViewConeFade::Update() {
  GameObject* p = FindPlayer(runtime(), player_, look_);
  float k = 1.f;
  if (p) {
    // Measured from the cone's middle: the statue itself may be far while its gaze is near.
    Vec3 mid = transform().TransformPoint({0, 0, 6.f});
    // At distance 14 the fade is 0.5; at 20 it would be 0.125, and the default floor lifts it to
    // 0.45. With no player the cone stays at full strength.
    k = std::max(floor, RangeFade::ByDistance(FlatDistance(p->transform().position(), mid), 6.f, 22.f));
  }
  if (auto* f = fill.get()) {
    // The authored opacity is stored once, with -1 meaning not yet read. Scaling the current value
    // instead would shrink it again every frame: 0.5, 0.25, 0.125.
    if (fillOpacity_ < 0) fillOpacity_ = f->material.opacity;
    f->material.opacity = fillOpacity_ * k;
  }
  if (auto* e = edge.get()) {
    if (edgeAlpha_ < 0) edgeAlpha_ = e->startColor.a;
    e->startColor.a = e->endColor.a = edgeAlpha_ * k;
  }
}

void SeeThroughGlow::Update() {
  // Rescans twice a second, so a mesh added after the start picks up the glow within about half a
  // second.
  if (Time::unscaledTime() < next_) return;
  next_ = Time::unscaledTime() + 0.5f;
  for (auto* mr : gameObject().GetComponentsInChildren<MeshRenderer>())
    if (mr->material.blend == BlendMode::Opaque && !mr->material.unlit) mr->seeThroughColor = color;
}

void PillsAvoidStatues::Update() {
  // The list is rebuilt once a second; in between, handles that no longer resolve are skipped
  // below.
  if (Time::unscaledTime() >= nextLook_) {
    nextLook_ = Time::unscaledTime() + 1.f;
    statues_.clear();
    for (auto* g : runtime().FindObjectsOfType<ShootingGun>()) statues_.emplace_back(&g->gameObject());
  }
  Camera* cam = Camera::main();
  for (auto& ref : pills) {
    auto* rect = ref.get();
    if (!rect) continue;
    auto* group = rect->GetComponent<ui::CanvasGroup>();
    if (!group) group = rect->gameObject().AddComponent<ui::CanvasGroup>();
    // Stays false without a main camera, so the pills drift back to full opacity.
    bool covers = false;
    if (cam) {
      Vec2 lo, hi;
      rect->ScreenBounds(lo, hi);
      for (auto& s : statues_)
        if (GameObject* st = s.get()) {
          // The sentinel from its foot to its eye, with some margin around the pill.
          for (float h : {0.3f, 1.6f, 2.9f}) {
            Vec3 p = cam->WorldToScreenPoint(st->transform().position() + Vec3(0, h, 0));
            // p.z > 0 drops points behind the camera, which could otherwise project onto the pill.
            // One of the three heights inside the widened box is enough.
            if (p.z > 0 && p.x > lo.x - 20 && p.x < hi.x + 20 && p.y > lo.y - 20 && p.y < hi.y + 30) covers = true;
          }
        }
    }
    const float target = covers ? 0.3f : 1.f;
    const float step = Time::unscaledDeltaTime() * 4.f;
    // Moves 4 units of alpha per second, so fading from 1 to 0.3 takes about 0.18 seconds; min and
    // max stop it from passing the target.
    group->alpha = group->alpha < target ? std::min(target, group->alpha + step) : std::max(target, group->alpha - step);
  }
}

}  // namespace scenes

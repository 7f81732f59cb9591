#include "scenes/arena/ArenaDressing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "scenes/arena/Arena.h"

namespace scenes {
using namespace engine;

namespace {

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

Color Scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A repeatable number in [0, 1) for decoration placement; the game's random source stays untouched.
float Hash(int i, int salt) {
  uint32_t h = uint32_t(i) * 747796405u + uint32_t(salt) * 2891336453u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return float(h & 0xFFFFFF) / float(0x1000000);
}

GameObject* Deco(Runtime& rt, const char* name, Transform* parent, Vec3 at, MeshShape shape, Material m,
                 bool shadows = false) {
  GameObject* go = rt.CreateObject(name, parent);
  go->transform().SetPosition(at);
  auto* mr = go->AddComponent<MeshRenderer>(shape, std::move(m));
  mr->castShadows = shadows;
  return go;
}

Material Lit(Color c, SurfacePattern p = SurfacePattern::None, Color second = Color::Black(), float scale = 1.f) {
  Material m;
  m.color = c;
  m.pattern = p;
  m.patternColor = second;
  m.patternScale = scale;
  m.smoothness = 0.15f;
  return m;
}

void Trees(Runtime& rt, Transform* parent, float halfX, float halfZ) {
  // Two loose rows of trees around the wall, far enough out that no throw lands among them.
  int n = 0;
  for (int ring = 0; ring < 2; ++ring) {
    const float out = 6.f + 9.f * float(ring);
    const int count = ring == 0 ? 12 : 8;  // each tree is two draws: llvmpipe pays per draw
    for (int i = 0; i < count; ++i, ++n) {
      float a = (float(i) + Hash(n, 1) * 0.6f) / float(count) * 6.2831853f + float(ring) * 0.2f;
      // On a rounded square around the walls.
      float cx = std::cos(a), cz = std::sin(a);
      float k = 1.f / std::max(std::abs(cx), std::abs(cz));
      Vec3 p{cx * k * (halfX + out), 0, cz * k * (halfZ + out)};
      p.x += (Hash(n, 2) - 0.5f) * 4.f;
      p.z += (Hash(n, 3) - 0.5f) * 4.f;
      float h = 3.5f + Hash(n, 4) * 3.f;
      GameObject* tree = rt.CreateObject("Tree", parent);
      tree->transform().SetPosition(p);
      auto* trunk = tree->AddComponent<MeshRenderer>(MeshShape::Cylinder(0.25f, h * 0.4f), Lit({0.42f, 0.28f, 0.17f}));
      trunk->meshOffset = {0, h * 0.2f, 0};
      trunk->castShadows = false;
      Color leaf = Hash(n, 5) > 0.5f ? Color{0.22f, 0.52f, 0.25f} : Color{0.30f, 0.58f, 0.22f};
      auto* low = tree->AddComponent<MeshRenderer>(MeshShape::Cone(h * 0.3f, h * 0.8f),
                                                   Lit(leaf, SurfacePattern::Terrain, Scale(leaf, 0.75f), 0.8f));
      low->meshOffset = {0, h * 0.72f, 0};
      low->castShadows = false;
    }
  }
}

void Hills(Runtime& rt, Transform* parent) {
  // Low domes on the horizon, bluer with distance; the fog melts their feet into the sky.
  for (int i = 0; i < 8; ++i) {
    float a = (float(i) + Hash(i, 7) * 0.5f) / 8.f * 6.2831853f;
    float d = 120.f + Hash(i, 8) * 60.f;
    float r = 55.f + Hash(i, 9) * 35.f;
    const float far = (d - 120.f) / 60.f;
    Color c{0.36f - 0.04f * far, 0.55f - 0.03f * far, 0.40f + 0.08f * far, 1.f};
    GameObject* hill = Deco(rt, "Hill", parent, {std::cos(a) * d, -r * 0.72f, std::sin(a) * d}, MeshShape::Sphere(r),
                            Lit(c, SurfacePattern::Terrain, {0.30f, 0.46f, 0.34f}, 18.f));
    hill->GetComponent<MeshRenderer>()->receiveShadows = false;
  }
}

}  // namespace

Material ArenaPieceMaterial(const ArenaPiece& p) {
  Material m;
  m.color = p.color;
  m.name = p.kind;
  m.smoothness = 0.2f;
  const std::string& n = p.name;
  if (p.kind == "Floor") {
    m.pattern = SurfacePattern::Turf;
    m.patternColor = {p.color.r * 1.08f, p.color.g * 1.02f, p.color.b * 0.78f, 1.f};
    m.patternScale = 2.5f;
    m.smoothness = 0.05f;
  } else if (StartsWith(n, "Crate") || StartsWith(n, "SmallCrate")) {
    m.pattern = SurfacePattern::Planks;
    m.patternColor = Scale(p.color, 0.62f);
    m.patternScale = 0.3f;
  } else if (StartsWith(n, "Barrel")) {
    m.pattern = SurfacePattern::Hoops;
    m.patternColor = {0.22f, 0.22f, 0.25f, 1.f};
    m.smoothness = 0.45f;
  } else if (StartsWith(n, "Pillar")) {
    m.pattern = SurfacePattern::Stone;
    m.patternColor = Scale(p.color, 0.78f);
  } else if (p.kind == "Wall" || StartsWith(n, "LowWall")) {
    m.pattern = SurfacePattern::Bricks;
    m.patternColor = Scale(p.color, 0.6f);
    m.patternScale = 1.1f;
  }
  return m;
}

GameObject* AddContactShadow(Runtime& rt, Transform* parent, float radius, float strength) {
  GameObject* go = rt.CreateObject("ContactShadow", parent);
  go->transform().SetLocalPosition({0, 0.025f, 0});
  go->transform().SetEulerAngles({90, 0, 0});
  auto* s = go->AddComponent<SpriteRenderer>();
  s->shape = SpriteShape::SoftDisc;
  s->billboard = false;
  s->size = Vec2(radius * 2.f);
  s->color = {0.02f, 0.05f, 0.02f, strength};
  return go;
}

void DressArena(Runtime& rt, const ArenaLayout& layout, Transform* root) {
  if (Application::isHeadless) return;
  ConstructionScope scope(rt);
  Transform* deco = &rt.CreateObject("Dressing", root)->transform();
  const float hx = layout.size.x * 0.5f, hz = layout.size.y * 0.5f;

  // Stone trim along the foot of the walls, and a paved ring around the middle pads.
  const Color stone{0.70f, 0.67f, 0.60f, 1.f}, grout{0.45f, 0.42f, 0.38f, 1.f};
  const float trim = 1.2f;
  auto strip = [&](Vec3 c, Vec3 size) {
    Deco(rt, "Trim", deco, c, MeshShape::Box(size), Lit(stone, SurfacePattern::Tiles, grout, 1.2f))
        ->GetComponent<MeshRenderer>()->receiveShadows = true;
  };
  strip({0, 0.01f, hz - trim / 2}, {layout.size.x, 0.02f, trim});
  strip({0, 0.01f, -hz + trim / 2}, {layout.size.x, 0.02f, trim});
  strip({hx - trim / 2, 0.012f, 0}, {trim, 0.02f, layout.size.y - 2 * trim});
  strip({-hx + trim / 2, 0.012f, 0}, {trim, 0.02f, layout.size.y - 2 * trim});
  Deco(rt, "Plaza", deco, {0, 0.008f, 0}, MeshShape::Cylinder(5.6f, 0.016f),
       Lit({0.74f, 0.70f, 0.62f}, SurfacePattern::Tiles, grout, 1.4f));
  Deco(rt, "PlazaEdge", deco, {0, 0.01f, 0}, MeshShape::Torus(5.6f, 0.09f), Lit({0.55f, 0.52f, 0.47f}));

  for (const ArenaPiece& p : layout.pieces) {
    if (p.kind == "Wall") {
      // A pale cap stone on each wall.
      GameObject* cap = Deco(rt, "WallCap", deco, p.position + Vec3(0, p.size.y * 0.5f + 0.06f, 0),
                             MeshShape::Box(p.size + Vec3(0.25f, 0.12f - p.size.y, 0.25f)),
                             Lit({0.86f, 0.84f, 0.80f}, SurfacePattern::Bricks, {0.6f, 0.58f, 0.55f}, 2.f));
      cap->transform().SetRotation(math::Euler(0, p.rotationY, 0));
      continue;
    }
    // Soft contact shadow: the sun's shadow leaves the base of a prop floating without it.
    float r = p.shape == "Cylinder" ? p.radius * 1.45f : glm::length(Vec2(p.size.x, p.size.z)) * 0.62f;
    GameObject* sh = AddContactShadow(rt, deco, r, 0.4f);
    sh->transform().SetPosition({p.position.x, 0.03f, p.position.z});
    if (p.shape == "Box") {
      // Stretched along long walls so the dark stays under them.
      auto* s = sh->GetComponent<SpriteRenderer>();
      s->size = {p.size.x * 1.25f + 0.5f, p.size.z * 1.25f + 0.5f};
      sh->transform().SetRotation(math::Euler(0, p.rotationY, 0) * math::Euler(90, 0, 0));
    }
  }

  // The land beyond the wall: ground to the horizon, trees, hills, a hazy far distance.
  Deco(rt, "Land", deco, {0, -0.04f, 0}, MeshShape::Plane(600, 600),
       Lit({0.40f, 0.62f, 0.36f}, SurfacePattern::Terrain, {0.55f, 0.60f, 0.35f}, 9.f));
  // A dirt path around the outside of the wall, in strips: one slab under the whole floor would
  // be shaded under every floor pixel the renderer draws after it.
  const Material dirt = Lit({0.62f, 0.55f, 0.42f}, SurfacePattern::Terrain, {0.50f, 0.46f, 0.36f}, 2.f);
  const float pw = 3.5f;
  Deco(rt, "Path", deco, {0, -0.03f, hz + pw / 2}, MeshShape::Box({layout.size.x + 2 * pw, 0.01f, pw}), dirt);
  Deco(rt, "Path", deco, {0, -0.03f, -hz - pw / 2}, MeshShape::Box({layout.size.x + 2 * pw, 0.01f, pw}), dirt);
  Deco(rt, "Path", deco, {hx + pw / 2, -0.03f, 0}, MeshShape::Box({pw, 0.01f, layout.size.y}), dirt);
  Deco(rt, "Path", deco, {-hx - pw / 2, -0.03f, 0}, MeshShape::Box({pw, 0.01f, layout.size.y}), dirt);
  Trees(rt, deco, hx, hz);
  Hills(rt, deco);
  RenderSettings::fog = true;
  RenderSettings::fogColor = RenderSettings::skyHorizon;
  RenderSettings::fogStart = 55.f;
  RenderSettings::fogEnd = 230.f;
}

}  // namespace scenes

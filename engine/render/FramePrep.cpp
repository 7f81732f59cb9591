#include "engine/render/FramePrep.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace engine::render {
namespace {

struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    // Rows of the matrix (glm is column-major).
    Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
    for (auto& p : planes) {
      float l = glm::length(Vec3(p));
      if (l > 0) p /= l;
    }
  }
  bool Sphere(const Vec3& c, float r) const {
    for (auto& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

// Where an opaque item goes among the ground layers, which are drawn after everything else: paving
// lies on the turf, which lies on the land. 0 = not ground.
int GroundOrder(const DrawItem& it) {
  if (it.unlit) return 0;
  switch (SurfacePattern(it.pattern)) {
    case SurfacePattern::Tiles: return 1;
    case SurfacePattern::Turf: return 2;
    case SurfacePattern::Terrain: return 3;
    default: return 0;
  }
}

float maxScale(const Mat4& m) {
  return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

Vec4 toVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

bool inMask(uint32_t mask, int layer) { return layer >= 0 && layer < 32 && (mask >> layer) & 1u; }

// Adds a camera-facing quad around `center`.
void billboard(CameraPass& pass, const Vec3& center, Vec2 size, float angleDeg, const Vec4& color, float shape,
               const Vec3& right, const Vec3& up) {
  float a = glm::radians(angleDeg), c = std::cos(a), s = std::sin(a);
  Vec3 rx = (right * c + up * s) * (size.x * 0.5f);
  Vec3 uy = (up * c - right * s) * (size.y * 0.5f);
  pass.quads.push_back({center - rx - uy, {0, 1}, color, shape});
  pass.quads.push_back({center + rx - uy, {1, 1}, color, shape});
  pass.quads.push_back({center + rx + uy, {1, 0}, color, shape});
  pass.quads.push_back({center - rx + uy, {0, 0}, color, shape});
}

// A ribbon segment from a to b facing the camera, widths wa/wb, colours ca/cb.
void ribbon(CameraPass& pass, const Vec3& a, const Vec3& b, float wa, float wb, const Vec4& ca, const Vec4& cb,
            const Vec3& eye, bool ortho) {
  Vec3 d = b - a;
  if (glm::dot(d, d) < 1e-12f) return;
  Vec3 view = ortho ? pass.forward : (a + b) * 0.5f - eye;
  Vec3 side = glm::cross(d, view);
  float l = glm::length(side);
  if (l < 1e-8f) return;
  side /= l;
  // Square shape (0): ribbons are flat strips.
  pass.quads.push_back({a - side * (wa * 0.5f), {0, 0}, ca, 0});
  pass.quads.push_back({a + side * (wa * 0.5f), {1, 0}, ca, 0});
  pass.quads.push_back({b + side * (wb * 0.5f), {1, 1}, cb, 0});
  pass.quads.push_back({b - side * (wb * 0.5f), {0, 1}, cb, 0});
}

struct PendingQuads {
  float depth;
  uint64_t texture;
  bool additive;
  uint32_t first, count;  // in the unsorted quad list
};

void collectQuads(Runtime& rt, CameraPass& pass, FrameLists& out, std::vector<PendingQuads>& groups,
                  std::vector<QuadVertex>& scratch) {
  Camera& cam = *pass.camera;
  uint32_t mask = cam.cullingMask;
  Vec3 right = Vec3(glm::inverse(pass.view)[0]), up = Vec3(glm::inverse(pass.view)[1]);
  const Vec3 eye = pass.position;
  auto depthOf = [&](const Vec3& p) { return glm::dot(p - eye, pass.forward); };
  auto begin = [&]() { return uint32_t(pass.quads.size() / 4); };
  auto finish = [&](uint32_t first, float depth, uint64_t tex, bool additive) {
    uint32_t n = begin() - first;
    if (n) groups.push_back({depth, tex, additive, first, n});
  };

  for (auto* s : SpriteRenderer::All()) {
    if (&s->runtime() != &rt || !inMask(mask, s->layer())) continue;
    Vec3 p = s->transform().position();
    uint32_t first = begin();
    float shape = s->texture ? -1.f : float(int(s->shape));
    Vec4 col = toVec4(s->color);
    col.a *= std::clamp(s->fade, 0.f, 1.f);
    if (col.a <= 0.002f) continue;
    Vec3 scale = s->transform().lossyScale();
    Vec2 size = s->size * Vec2(scale.x, scale.y);
    if (s->billboard) {
      billboard(pass, p, size, s->angle, col, shape, right, up);
    } else {
      Quat q = s->transform().rotation() * math::AngleAxis(s->angle, math::Forward());
      billboard(pass, p, size, 0, col, shape, q * math::Right(), q * math::Up());
    }
    finish(first, depthOf(p), s->texture, s->additive);
  }

  for (auto* ps : ParticleSystem::All()) {
    if (&ps->runtime() != &rt || !inMask(mask, ps->layer()) || ps->particleCount() == 0) continue;
    bool local = ps->simulationSpace == SimulationSpace::Local;
    Mat4 world = local ? ps->transform().localToWorldMatrix() : Mat4(1);
    float shape = ps->texture ? -1.f : float(int(ps->particleShape));
    auto& parts = ps->particles();
    out.particleCount += int(parts.size());
    // Each particle is its own group so blended particles sort with everything else.
    for (auto& p : parts) {
      Vec3 wp = local ? Vec3(world * Vec4(p.position, 1)) : p.position;
      uint32_t first = begin();
      Vec4 col = toVec4(p.color);
      if (ps->trails && p.trail.size() >= 2) {
        size_t n = p.trail.size();
        for (size_t i = 0; i + 1 < n; ++i) {
          Vec3 a = local ? Vec3(world * Vec4(p.trail[i], 1)) : p.trail[i];
          Vec3 b = local ? Vec3(world * Vec4(p.trail[i + 1], 1)) : p.trail[i + 1];
          float ta = float(i) / float(n - 1), tb = float(i + 1) / float(n - 1);
          ribbon(pass, a, b, ps->trailWidth * ta, ps->trailWidth * tb, Vec4(Vec3(col), col.a * ta),
                 Vec4(Vec3(col), col.a * tb), eye, cam.orthographic);
        }
        finish(first, depthOf(wp), 0, ps->additive);
        first = begin();
      }
      billboard(pass, wp, Vec2(p.size), p.rotation, col, shape, right, up);
      finish(first, depthOf(wp), ps->texture, ps->additive);
    }
  }

  for (auto* l : LineRenderer::All()) {
    if (&l->runtime() != &rt || !inMask(mask, l->layer()) || l->positions.size() < 2) continue;
    size_t n = l->positions.size();
    uint32_t first = begin();
    Vec3 mid(0);
    Vec3 prev = l->WorldPoint(0);
    for (size_t i = 1; i < n; ++i) {
      Vec3 cur = l->WorldPoint(i);
      float ta = float(i - 1) / float(n - 1), tb = float(i) / float(n - 1);
      auto lerpC = [&](float t) {
        return Vec4(math::Lerp(l->startColor.r, l->endColor.r, t), math::Lerp(l->startColor.g, l->endColor.g, t),
                    math::Lerp(l->startColor.b, l->endColor.b, t), math::Lerp(l->startColor.a, l->endColor.a, t));
      };
      ribbon(pass, prev, cur, math::Lerp(l->startWidth, l->endWidth, ta), math::Lerp(l->startWidth, l->endWidth, tb),
             lerpC(ta), lerpC(tb), eye, cam.orthographic);
      mid += cur;
      prev = cur;
    }
    finish(first, depthOf(mid / float(n - 1)), 0, l->additive);
  }

  // Blended groups far to near; additive ones after them (order does not matter for them).
  std::stable_sort(groups.begin(), groups.end(), [](const PendingQuads& a, const PendingQuads& b) {
    if (a.additive != b.additive) return !a.additive;
    return a.depth > b.depth;
  });
  scratch.swap(pass.quads);
  pass.quads.clear();
  for (auto& g : groups) {
    uint32_t first = uint32_t(pass.quads.size() / 4);
    pass.quads.insert(pass.quads.end(), scratch.begin() + g.first * 4, scratch.begin() + (g.first + g.count) * 4);
    if (!pass.batches.empty() && pass.batches.back().texture == g.texture && pass.batches.back().additive == g.additive)
      pass.batches.back().quadCount += g.count;
    else
      pass.batches.push_back({g.texture, g.additive, first, g.count});
  }
  out.quadCount += int(pass.quads.size() / 4);
}

// The window's render scale at and below which a soft sun's shadows are drawn hard.
constexpr float kHardShadowScale = 0.5f;

// Metres of depth the shadow map covers along the light.
constexpr float kShadowDepthRange = 120.f;

// The map covers what the view sees of the layer things stand in (the ground up to the tops of
// props and characters), no further than the sun's shadow distance from the camera, at the
// density the whole distance used to get from a 1024 map: a view of a third of it needs a third
// of the texels per side. Seen along the light, every caster of a visible shadow lies over the
// receiver it darkens, so the receivers' outline is enough.
constexpr float kLayerBottom = -1.f, kLayerTop = 4.f;
constexpr float kTexelsPerMetre = 1024.f / 60.f;
constexpr float kSideStep = 4.f;  // sizes change in steps, so the texels do not crawl as the view moves
constexpr int kMinTexels = 256, kMaxTexels = 1024, kTexelStep = 128;

Mat4 lightMatrix(const Light& sun, const CameraPass& pass, float density, int& texelsOut) {
  Vec3 d = math::Normalized(sun.direction());
  if (glm::dot(d, d) < 0.5f) d = {0, -1, 0};
  float reach = std::max(1.f, sun.shadowDistance);
  Vec3 up = std::abs(d.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Mat4 view = glm::lookAtLH(Vec3(0), d, up);

  // The view's corners, the far ones no further than the reach; then its twelve edges clipped to
  // the layer: the ends are the corners of what the view sees of it.
  Mat4 inv = glm::inverse(pass.viewProj);
  Vec3 corner[8];
  for (int i = 0; i < 8; ++i) {
    Vec4 c = inv * Vec4(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f, 1.f);
    corner[i] = Vec3(c) / (std::abs(c.w) > 1e-6f ? c.w : 1e-6f);
  }
  for (int i = 0; i < 4; ++i) {
    Vec3 ray = corner[i + 4] - corner[i];
    float len = glm::length(ray);
    if (len > reach) corner[i + 4] = corner[i] + ray * (reach / len);
  }
  Vec3 lo(1e30f), hi(-1e30f);
  bool any = false;
  auto add = [&](Vec3 p) {
    Vec3 q(view * Vec4(p, 1));
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
    any = true;
  };
  static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                        {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (auto& e : kEdges) {
    Vec3 a = corner[e[0]], b = corner[e[1]];
    float t0 = 0, t1 = 1, dy = b.y - a.y;
    if (std::abs(dy) < 1e-6f) {
      if (a.y < kLayerBottom || a.y > kLayerTop) continue;
    } else {
      float ta = (kLayerBottom - a.y) / dy, tb = (kLayerTop - a.y) / dy;
      t0 = std::max(t0, std::min(ta, tb));
      t1 = std::min(t1, std::max(ta, tb));
      if (t0 > t1) continue;
    }
    add(a + (b - a) * t0);
    add(a + (b - a) * t1);
  }
  float side = reach;
  Vec3 mid;
  if (any) {
    side = std::min(std::max(hi.x - lo.x, hi.y - lo.y), 2.f * reach);
    mid = (lo + hi) * 0.5f;
  } else {  // nothing of the layer in view: a square ahead of the camera, as far as the reach
    mid = Vec3(view * Vec4(pass.position + pass.forward * (reach * 0.4f), 1));
  }
  side = std::max(kSideStep, std::ceil(side / kSideStep) * kSideStep);
  int texels = int(std::ceil(side * kTexelsPerMetre * density / float(kTexelStep))) * kTexelStep;
  texels = std::clamp(texels, kMinTexels, kMaxTexels);
  texelsOut = texels;
  // Snap the centre to whole texels so the edges do not crawl as the camera moves.
  float texel = side / float(texels);
  mid.x = std::floor(mid.x / texel) * texel;
  mid.y = std::floor(mid.y / texel) * texel;
  float depth = mid.z;
  float h = side * 0.5f;
  Mat4 proj = glm::orthoLH_NO(mid.x - h, mid.x + h, mid.y - h, mid.y + h, depth - kShadowDepthRange / 2,
                              depth + kShadowDepthRange / 2);
  return proj * view;
}
}  // namespace

float BoundingRadius(const MeshShape& s) {
  switch (s.kind) {
    case MeshKind::Box: return glm::length(s.size * 0.5f);
    case MeshKind::Sphere: return s.radius;
    case MeshKind::Capsule: return std::max(s.radius, s.height * 0.5f);
    case MeshKind::Cylinder:
    case MeshKind::Cone: return std::sqrt(s.radius * s.radius + s.height * s.height * 0.25f);
    case MeshKind::Plane: return glm::length(Vec2(s.size.x, s.size.z) * 0.5f);
    case MeshKind::Quad: return glm::length(Vec2(s.size.x, s.size.y) * 0.5f);
    case MeshKind::Torus: return s.radius + s.tubeRadius;
  }
  return 1.f;
}

void PrepareFrame(Runtime& rt, Vec2 screen, FrameLists& out, float windowScale) {
  // Keep each pass's storage: resize, then clear contents.
  std::vector<Camera*> cams;
  for (auto* c : Camera::All())
    if (&c->runtime() == &rt) cams.push_back(c);
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) {
    if (bool(a->targetTexture) != bool(b->targetTexture)) return bool(a->targetTexture);
    return a->depth < b->depth;
  });
  out.passes.resize(cams.size());
  out.meshCount = out.quadCount = out.particleCount = 0;

  Light* sun = Light::Sun();
  if (sun && &sun->runtime() != &rt) sun = nullptr;
  out.light.present = sun != nullptr;
  if (sun) {
    out.light.direction = math::Normalized(sun->direction());
    out.light.color = {sun->color.r, sun->color.g, sun->color.b};
    out.light.intensity = sun->intensity;
  }

  static thread_local std::vector<PendingQuads> groups;
  static thread_local std::vector<QuadVertex> scratch;
  for (size_t ci = 0; ci < cams.size(); ++ci) {
    Camera* cam = cams[ci];
    CameraPass& pass = out.passes[ci];
    pass.camera = cam;
    pass.target = cam->targetTexture.get();
    pass.opaque.clear();
    pass.transparent.clear();
    pass.seeThrough.clear();
    pass.quads.clear();
    pass.batches.clear();
    pass.shadow.casters.clear();
    pass.shadow.enabled = false;
    Vec2 size;
    if (pass.target) {
      size = {float(pass.target->width()), float(pass.target->height())};
      pass.viewport = {0, 0, size.x, size.y};
    } else {
      pass.viewport = {cam->rect.x * screen.x, cam->rect.y * screen.y, cam->rect.z * screen.x, cam->rect.w * screen.y};
      size = {pass.viewport.z, pass.viewport.w};
    }
    float aspect = size.y > 0 ? size.x / size.y : 1.f;
    pass.flipY = pass.target != nullptr;
    pass.view = cam->viewMatrix();
    pass.proj = cam->projectionMatrix(aspect);
    if (pass.flipY) pass.proj = glm::scale(Mat4(1), Vec3(1, -1, 1)) * pass.proj;
    pass.viewProj = pass.proj * pass.view;
    pass.position = cam->transform().position();
    pass.forward = math::Normalized(cam->transform().forward());
    pass.clear = int(cam->clearFlags);
    pass.background = cam->backgroundColor;

    bool shadows = sun && sun->shadows != LightShadows::None && sun->shadowStrength > 0;
    if (shadows) {
      pass.shadow.enabled = true;
      const float density = pass.target ? 1.f : std::clamp(windowScale, 0.f, 1.f);
      pass.shadow.viewProj = lightMatrix(*sun, pass, density, pass.shadow.texels);
      pass.shadow.lightDir = out.light.direction;
      pass.shadow.strength = std::clamp(sun->shadowStrength, 0.f, 1.f);
      // At half size and below, the stretch blurs a shadow's edge more than the soft taps do;
      // one tap there costs a fifth as much per pixel.
      pass.shadow.soft = sun->shadows == LightShadows::Soft && density > kHardShadowScale;
      // Window depth runs 0..1 over the range: metres to depth units.
      pass.shadow.bias = std::max(0.f, sun->shadowBias) / kShadowDepthRange;
    }
    Frustum frustum(pass.viewProj);
    Frustum lightFrustum(pass.shadow.viewProj);

    for (auto* mr : MeshRenderer::All()) {
      if (&mr->runtime() != &rt || !inMask(cam->cullingMask, mr->layer())) continue;
      float opacity = mr->effectiveOpacity();
      float dissolve = mr->dissolveAmount();
      if (opacity <= 0.001f || dissolve >= 0.999f) continue;
      Mat4 model = mr->worldMatrix();
      Vec3 center = Vec3(model[3]);
      float radius = BoundingRadius(mr->mesh) * maxScale(model);
      bool visible = frustum.Sphere(center, radius);
      bool caster = shadows && mr->castShadows && !mr->material.unlit && !mr->isTransparent() &&
                    lightFrustum.Sphere(center, radius);
      if (!visible && !caster) continue;
      DrawItem it;
      it.renderer = mr;
      it.shape = mr->mesh;
      it.model = model;
      const Material& m = mr->material;
      it.color = {m.color.r, m.color.g, m.color.b, opacity};
      float e = m.emissionIntensity * mr->GetFloat("_EmissionStrength", 1.f);
      it.emission = Vec3(m.emission.r, m.emission.g, m.emission.b) * e;
      it.dissolve = dissolve;
      it.smoothness = m.smoothness;
      it.unlit = m.unlit;
      it.receiveShadows = mr->receiveShadows;
      it.additive = m.blend == BlendMode::Additive;
      it.pattern = int(m.pattern);
      it.patternColor = {m.patternColor.r, m.patternColor.g, m.patternColor.b};
      it.patternScale = m.patternScale > 1e-4f ? m.patternScale : 1.f;
      it.seeThrough = toVec4(mr->seeThroughColor);
      it.depth = glm::dot(center - pass.position, pass.forward);
      if (caster) pass.shadow.casters.push_back(it);
      if (!visible) continue;
      ++out.meshCount;
      bool transparent = mr->isTransparent();
      if (it.seeThrough.a > 0.001f) {
        pass.seeThrough.push_back(it);
        if (!transparent) continue;  // drawn after the see-through glow, not with the rest
      }
      if (transparent)
        pass.transparent.push_back(it);
      else
        pass.opaque.push_back(std::move(it));
    }
    // Opaque grouped by shader, then mesh, near to far; the ground last, so the pixels everything
    // else covers fail the depth test before the ground's shading runs. Transparent far to near.
    std::sort(pass.opaque.begin(), pass.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
      int ga = GroundOrder(a), gb = GroundOrder(b);
      if (ga != gb) return ga < gb;
      if (a.unlit != b.unlit) return a.unlit;
      if (a.pattern != b.pattern) return a.pattern < b.pattern;
      if ((a.dissolve > 0) != (b.dissolve > 0)) return b.dissolve > 0;
      if (a.shape.kind != b.shape.kind) return a.shape.kind < b.shape.kind;
      return a.depth < b.depth;
    });
    std::sort(pass.transparent.begin(), pass.transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });

    groups.clear();
    collectQuads(rt, pass, out, groups, scratch);
  }
}

}  // namespace engine::render

// Data side of the render components: registries, placement maths and camera projections.
// Nothing here touches GL, so headless runs and tests use it as is.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Textures.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {
// Holds the data behind the render components: a list per component type, the placement and
// opacity values drawing needs, and the camera's conversions between world and screen. Components
// join their type's list in OnEnable and leave it in OnDisable, and frame preparation walks the
// lists through All(). The lists are shared by the whole process, so a reader that serves one
// Runtime has to filter by runtime(), as Light::Sun and Camera::main do.
template <class T>
std::vector<T*>& registry() {
  static std::vector<T*> v;
  return v;
}
// A second call for the same object changes nothing. New entries go at the end, so the list keeps
// enabling order, which settles ties in Camera::main and Light::Sun.
template <class T>
void enlist(T* t) {
  auto& v = registry<T>();
  if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
}
// Erasing shifts the later entries, so a loop over All() must not disable a component of that type
// on the way.
template <class T>
void delist(T* t) {
  auto& v = registry<T>();
  if (auto it = std::find(v.begin(), v.end(), t); it != v.end()) v.erase(it);
}
// A negative renderLayer means the component takes its game object's layer.
int layerOf(int renderLayer, const Component& c) { return renderLayer >= 0 ? renderLayer : c.gameObject().layer(); }
}  // namespace

// --- MeshRenderer -------------------------------------------------------------------------------
float MeshRenderer::GetFloat(const std::string& name, float fallback) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? fallback : it->second;
}
int MeshRenderer::layer() const { return layerOf(renderLayer, *this); }
// The factors multiply: opacity 0.5, colour alpha 0.8 and no "_Opacity" override give 0.4.
float MeshRenderer::effectiveOpacity() const {
  return std::clamp(material.opacity * material.color.a * GetFloat("_Opacity", 1.f), 0.f, 1.f);
}
float MeshRenderer::dissolveAmount() const { return std::clamp(GetFloat("_DissolveAmount", 0.f), 0.f, 1.f); }
// An opaque material counts as transparent once it fades below 0.999; PrepareFrame then sorts it
// by depth and drops it as a shadow caster.
bool MeshRenderer::isTransparent() const {
  return material.blend != BlendMode::Opaque || effectiveOpacity() < 0.999f;
}
// Read right to left for a vertex: mesh scale, mesh rotation, mesh offset, then the object's
// transform. The offset is therefore not affected by meshScale.
Mat4 MeshRenderer::worldMatrix() const {
  Mat4 m = transform().localToWorldMatrix();
  m = glm::translate(m, meshOffset);
  m = m * glm::mat4_cast(meshRotation);
  return glm::scale(m, meshScale);
}
const std::vector<MeshRenderer*>& MeshRenderer::All() { return registry<MeshRenderer>(); }
void MeshRenderer::OnEnable() { enlist(this); }
void MeshRenderer::OnDisable() { delist(this); }

// --- LineRenderer / SpriteRenderer ----------------------------------------------------------------
void LineRenderer::SetPosition(size_t i, const Vec3& p) {
  // Writing past the end grows the line: index 4 on an empty one makes five points.
  if (i >= positions.size()) positions.resize(i + 1);
  positions[i] = p;
}
int LineRenderer::layer() const { return layerOf(renderLayer, *this); }
Vec3 LineRenderer::WorldPoint(size_t i) const {
  return useWorldSpace ? positions.at(i) : transform().TransformPoint(positions.at(i));
}
const std::vector<LineRenderer*>& LineRenderer::All() { return registry<LineRenderer>(); }
void LineRenderer::OnEnable() { enlist(this); }
void LineRenderer::OnDisable() { delist(this); }

int SpriteRenderer::layer() const { return layerOf(renderLayer, *this); }
const std::vector<SpriteRenderer*>& SpriteRenderer::All() { return registry<SpriteRenderer>(); }
void SpriteRenderer::OnEnable() { enlist(this); }
void SpriteRenderer::OnDisable() { delist(this); }

int ParticleSystem::layer() const { return layerOf(renderLayer, *this); }
const std::vector<ParticleSystem*>& ParticleSystem::All() { return registry<ParticleSystem>(); }

// --- Light --------------------------------------------------------------------------------------
Vec3 Light::direction() const { return math::Normalized(transform().forward()); }
const std::vector<Light*>& Light::All() { return registry<Light>(); }
// The strict comparison keeps the earliest enabled of equally bright lights. With no current
// Runtime, lights of every runtime compete; the result is null when none qualifies.
Light* Light::Sun() {
  Runtime* rt = Runtime::TryCurrent();
  Light* best = nullptr;
  for (auto* l : registry<Light>())
    if ((!rt || &l->runtime() == rt) && (!best || l->intensity > best->intensity)) best = l;
  return best;
}
void Light::OnEnable() { enlist(this); }
void Light::OnDisable() { delist(this); }

Color RenderSettings::ambientLight{0.42f, 0.46f, 0.55f, 1.f};
float RenderSettings::ambientIntensity = 1.f;
Color RenderSettings::skyTop{0.30f, 0.52f, 0.85f, 1.f};
Color RenderSettings::skyHorizon{0.78f, 0.86f, 0.95f, 1.f};
bool RenderSettings::fog = false;
Color RenderSettings::fogColor{0.78f, 0.86f, 0.95f, 1.f};
float RenderSettings::fogStart = 30.f;
float RenderSettings::fogEnd = 120.f;
// These values repeat the initialisers above; change both together, or a reset will differ from a
// fresh start.
void RenderSettings::Reset() {
  ambientLight = {0.42f, 0.46f, 0.55f, 1.f};
  ambientIntensity = 1.f;
  skyTop = {0.30f, 0.52f, 0.85f, 1.f};
  skyHorizon = {0.78f, 0.86f, 0.95f, 1.f};
  fog = false;
  fogColor = {0.78f, 0.86f, 0.95f, 1.f};
  fogStart = 30.f;
  fogEnd = 120.f;
}

// --- RenderTexture ------------------------------------------------------------------------------
void (*RenderTexture::releaseGpu)(RenderTexture&) = nullptr;
RenderTexture::~RenderTexture() {
  if (releaseGpu && (glFramebuffer || glDepth)) releaseGpu(*this);
  // The provider may have been replaced since (then the old texture went with it).
  if (id_ && owner_ == &TextureProvider::Get()) owner_->Destroy(id_);
}
// Only records the size; the texture itself is remade at the next textureId() call, so an id
// fetched earlier may go stale.
void RenderTexture::Resize(int w, int h) {
  width_ = std::max(1, w);
  height_ = std::max(1, h);
}
uint64_t RenderTexture::textureId() {
  TextureProvider& p = TextureProvider::Get();
  // The cached id holds only for the provider that made it and the size it was made at.
  if (id_ && owner_ == &p && madeW_ == width_ && madeH_ == height_) return id_;
  if (id_ && owner_ == &p) p.Destroy(id_);
  ImageData img;
  img.width = std::max(1, width_);
  img.height = std::max(1, height_);
  // Widening to size_t first keeps the byte count from overflowing int.
  img.rgba.assign(size_t(img.width) * img.height * 4, 0);
  id_ = p.Create(img);
  owner_ = &p;
  madeW_ = width_;
  madeH_ = height_;
  return id_;
}

// --- Camera -------------------------------------------------------------------------------------
Vec2 Camera::pixelSize() const {
  if (targetTexture) return {float(targetTexture->width()), float(targetTexture->height())};
  Vec2 s = Input::Get().screenSize();
  // At least one pixel each way, since the screen conversions divide by this size.
  return {std::max(1.f, s.x * rect.z), std::max(1.f, s.y * rect.w)};
}
float Camera::aspect() const {
  Vec2 s = pixelSize();
  return s.y > 0 ? s.x / s.y : 1.f;
}
Mat4 Camera::viewMatrix() const {
  Vec3 p = transform().position();
  Quat q = transform().rotation();
  return glm::lookAtLH(p, p + q * math::Forward(), q * math::Up());
}
Mat4 Camera::projectionMatrix() const { return projectionMatrix(aspect()); }
Mat4 Camera::projectionMatrix(float a) const {
  float n = nearClipPlane, f = farClipPlane;
  if (orthographic) {
    float h = orthographicSize, w = h * a;
    if (f <= n) f = n + 0.01f;
    return glm::orthoLH_NO(-w, w, -h, h, n, f);
  }
  // Perspective needs a near plane above zero, while the orthographic branch accepts negative
  // ones. Both keep far beyond near: near 0.3 with far 0.1 gives far 0.31.
  n = std::max(n, 0.01f);
  if (f <= n) f = n + 0.01f;
  return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1.f, 179.f)), a, n, f);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  Vec4 v = viewMatrix() * Vec4(world, 1);
  Vec4 c = projectionMatrix() * v;
  float w = std::abs(c.w) > 1e-6f ? c.w : 1e-6f;
  // z is the view-space distance, not projected depth, so it turns negative behind the camera;
  // check it before using x and y, which are mirrored there in perspective.
  return {c.x / w * 0.5f + 0.5f, c.y / w * 0.5f + 0.5f, v.z};
}
Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec3 vp = WorldToViewportPoint(world);
  Vec2 size = pixelSize();
  if (targetTexture) return {vp.x * size.x, (1 - vp.y) * size.y, vp.z};
  Vec2 screen = Input::Get().screenSize();
  float x = rect.x * screen.x + vp.x * size.x;
  float yUp = rect.y * screen.y + vp.y * size.y;
  // Flips to a top-left origin. On an 800x600 screen with rect (0.5, 0, 0.5, 1), the viewport
  // centre lands at x = 400 + 200 = 600, y = 600 - 300 = 300.
  return {x, screen.y - yUp, vp.z};
}
Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
  Vec2 size = pixelSize();
  Vec2 ndc;
  if (targetTexture) {
    ndc = {s.x / size.x * 2 - 1, 1 - s.y / size.y * 2};
  } else {
    Vec2 screen = Input::Get().screenSize();
    float vx = (s.x - rect.x * screen.x) / size.x;
    float vy = ((screen.y - s.y) - rect.y * screen.y) / size.y;
    ndc = {vx * 2 - 1, vy * 2 - 1};
  }
  Vec3 local;
  if (orthographic) {
    local = {ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, s.z};
  } else {
    // Half the view height at distance 1: 60 degrees gives about 0.577, so at z = 10 the top edge
    // is 5.77 above the centre.
    float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    local = {ndc.x * t * aspect() * s.z, ndc.y * t * s.z, s.z};
  }
  return transform().position() + transform().rotation() * local;
}
Ray Camera::ScreenPointToRay(const Vec2& s) const {
  Ray r;
  if (orthographic) {
    // Orthographic rays are parallel and start on the near plane; perspective ones fan out from
    // the camera's position.
    r.origin = ScreenToWorldPoint({s.x, s.y, nearClipPlane});
    r.direction = math::Normalized(transform().forward());
  } else {
    r.origin = transform().position();
    // Any positive distance gives the same direction; zero would collapse the point onto the
    // origin.
    r.direction = math::Normalized(ScreenToWorldPoint({s.x, s.y, 1.f}) - r.origin);
  }
  return r;
}

const std::vector<Camera*>& Camera::All() { return registry<Camera>(); }
Camera* Camera::main() {
  Runtime* rt = Runtime::TryCurrent();
  Camera* first = nullptr;
  for (auto* c : registry<Camera>()) {
    if (rt && &c->runtime() != rt) continue;
    // The tag wins even for a camera with a target texture; only the fallback skips those.
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!first && !c->targetTexture) first = c;
  }
  return first;
}
void Camera::OnEnable() { enlist(this); }
void Camera::OnDisable() { delist(this); }

}  // namespace engine

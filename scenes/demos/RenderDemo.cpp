/*
 * Lays out a scene that puts the renderer's features side by side: lit shapes, transparency,
 * dissolve, lines, sprites, particles and a camera that draws into a texture. Build creates
 * everything once, and small components then animate their own objects from the clock. The preview
 * model is kept apart from the main view by a layer that one camera draws alone and the other
 * leaves out. The camera rig works in two steps, with Update changing the orbit values from input
 * and LateUpdate placing the camera from them.
 */
#include "scenes/demos/RenderDemo.h"

#include <cmath>

#include <imgui.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace scenes {
using namespace engine;

namespace {

// Creates an object with one mesh and returns the renderer, so callers can go on to adjust the
// material or reach the object through gameObject().
MeshRenderer* Shape(Runtime& rt, const char* name, MeshShape mesh, Color c, Vec3 pos, Vec3 euler = Vec3(0)) {
  GameObject* go = rt.CreateObject(name);
  go->transform().SetPosition(pos);
  go->transform().SetEulerAngles(euler);
  auto* mr = go->AddComponent<MeshRenderer>(mesh);
  mr->material.color = c;
  return mr;
}

// Spins and bobs its object; dissolves it in and out when asked.
class Spinner : public Component {
 public:
  Vec3 axis{0, 1, 0};
  // Degrees per second around axis.
  float speed = 40.f;
  bool dissolve = false;
  float bob = 0;
  Vec3 base{0};
  // The resting position is taken once and the bob is added to it, so the motion cannot drift.
  // While bob is above zero, any other move of the object is overwritten.
  void Start() override { base = transform().position(); }
  void Update() override {
    float t = Time::time();
    transform().Rotate(axis * (speed * Time::deltaTime()), true);
    if (bob > 0) transform().SetPosition(base + Vec3(0, std::sin(t * 2.f) * bob, 0));
    // The sine is shifted into 0 to 1, so the amount sweeps the full range and back in about 4.8
    // seconds.
    if (dissolve)
      if (auto* mr = GetComponent<MeshRenderer>()) mr->SetFloat("_DissolveAmount", 0.5f + 0.5f * std::sin(t * 1.3f));
  }
};

// Runs its object around a circle (a runner leaving a sprint trail).
class CircleRunner : public Component {
 public:
  // speed is in radians per second: 0.9 makes a lap in about 7 seconds, at 6 * 0.9 = 5.4 metres a
  // second.
  float radius = 6.f, speed = 0.9f, height = 0.4f;
  void Update() override {
    float t = Time::time() * speed;
    Vec3 p(std::cos(t) * radius, height, std::sin(t) * radius);
    transform().SetPosition(p);
    // This is the direction of travel, the derivative of the position above. At angle 0 the runner
    // is at +x and faces +z.
    transform().SetForward(Vec3(-std::sin(t), 0, std::cos(t)));
  }
};

// Redraws the ballistic arc from a thrower to a target each frame.
class ArcDrawer : public Component {
 public:
  Vec3 from{-4, 1.2f, -2}, to{3.5f, 0.05f, -3.5f};
  float apex = 3.5f;
  void Update() override {
    auto* lr = GetComponent<LineRenderer>();
    if (!lr) return;
    // Sways the landing point up to 1.2 to either side of to along x.
    float wobble = std::sin(Time::time() * 0.7f) * 1.2f;
    Vec3 target = to + Vec3(wobble, 0, 0);
    const int n = 24;
    lr->SetPositionCount(n);
    for (int i = 0; i < n; ++i) {
      // Dividing by n - 1 makes the last point land exactly on the target.
      float s = float(i) / float(n - 1);
      Vec3 p = from + (target - from) * s;
      // A parabola that is zero at both ends and equals apex halfway, added to the straight line.
      // With the defaults the middle is at (1.2 + 0.05) / 2 + 3.5 = 4.125.
      p.y += 4.f * apex * s * (1 - s);
      lr->SetPosition(i, p);
    }
  }
};

// Shows the preview camera's texture in a corner of the screen.
class PreviewPanel : public Component {
 public:
  std::shared_ptr<RenderTexture> texture;
  void OnEnable() override {
    drawer_ = imgui::AddDrawer(150, [this] {
      // Tested on every draw, because the texture is assigned only after the component has been
      // added.
      if (!texture) return;
      auto id = reinterpret_cast<ImTextureID>(uintptr_t(texture->textureId()));
      ImVec2 ds = ImGui::GetIO().DisplaySize;
      // The width is fixed and the height follows the texture's proportions; 256 by 256 gives 180
      // by 180.
      float w = 180, h = 180 * float(texture->height()) / float(texture->width());
      ImVec2 a(ds.x - w - 16, 16), b(ds.x - 16, 16 + h);
      auto* dl = ImGui::GetForegroundDrawList();
      dl->AddRectFilled(ImVec2(a.x - 4, a.y - 4), ImVec2(b.x + 4, b.y + 4), IM_COL32(20, 24, 32, 200), 8.f);
      dl->AddImageRounded(id, a, b, ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE, 6.f);
      dl->AddText(ImVec2(a.x + 8, b.y - 20), IM_COL32(255, 255, 255, 230), "preview");
    });
  }
  // The drawer captures this and must not outlive the component.
  void OnDisable() override { imgui::RemoveDrawer(drawer_); }

 private:
  int drawer_ = 0;
};

void Build(Runtime& rt) {
  // These settings are static, so values left by an earlier scene are cleared before this one sets
  // its own.
  RenderSettings::Reset();
  RenderSettings::ambientLight = {0.40f, 0.44f, 0.52f, 1.f};

  GameObject* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({52, -35, 0});
  auto* light = sun->AddComponent<Light>();
  light->intensity = 1.05f;
  light->shadowDistance = 36.f;

  auto* ground = Shape(rt, "Ground", MeshShape::Plane(60, 60), {0.42f, 0.55f, 0.36f}, {0, 0, 0});
  ground->castShadows = false;
  ground->material.smoothness = 0.05f;
  // A low wall ring marks the arena edge.
  for (int i = 0; i < 16; ++i) {
    // Sixteen sections 22.5 degrees apart. The yaw lays each long side along the ring: section 0
    // at +x gets 90 and runs along z, section 4 at +z gets 0 and runs along x. Neighbours' centres
    // are about 5.5 apart and a section is 4.6 long, so gaps remain.
    float a = float(i) / 16.f * 6.2831853f;
    auto* w = Shape(rt, "Wall", MeshShape::Box({4.6f, 1.2f, 0.6f}), {0.78f, 0.74f, 0.66f},
                    {std::cos(a) * 14.f, 0.6f, std::sin(a) * 14.f}, {0, -a * 57.29578f + 90.f, 0});
    w->material.smoothness = 0.1f;
  }

  // The hero box sits at the focus so it is always in the middle of the view.
  auto* hero = Shape(rt, "HeroBox", MeshShape::Box({1.6f, 1.6f, 1.6f}), {0.86f, 0.12f, 0.10f}, {0, 0.8f, 0});
  hero->material.smoothness = 0.5f;

  Shape(rt, "Sphere", MeshShape::Sphere(0.9f), {0.15f, 0.40f, 0.90f}, {-3.5f, 0.9f, 1.5f})->material.smoothness = 0.8f;
  Shape(rt, "Capsule", MeshShape::Capsule(0.5f, 2.f), {0.95f, 0.78f, 0.15f}, {3.2f, 1.f, 2.2f});
  Shape(rt, "Cylinder", MeshShape::Cylinder(0.6f, 1.4f), {0.60f, 0.25f, 0.75f}, {-2.5f, 0.7f, -3.f});
  Shape(rt, "Cone", MeshShape::Cone(0.7f, 1.6f), {0.98f, 0.50f, 0.12f}, {2.8f, 0.8f, -2.4f});
  auto* torus = Shape(rt, "Torus", MeshShape::Torus(0.8f, 0.25f), {0.10f, 0.80f, 0.80f}, {0.f, 2.6f, 3.4f}, {70, 0, 0});
  torus->gameObject().AddComponent<Spinner>()->axis = {0, 1, 0};
  torus->material.emission = {0.0f, 0.15f, 0.15f};

  auto* glass = Shape(rt, "Glass", MeshShape::Sphere(0.8f), {0.7f, 0.9f, 1.0f}, {5.f, 0.8f, -0.2f});
  glass->SetFloat("_Opacity", 0.45f);
  glass->material.smoothness = 0.9f;
  auto* ghost = Shape(rt, "Dissolving", MeshShape::Capsule(0.45f, 1.8f), {0.85f, 0.85f, 0.9f}, {-5.f, 0.9f, -0.5f});
  auto* sp = ghost->gameObject().AddComponent<Spinner>();
  sp->dissolve = true;
  sp->speed = 25.f;
  auto* glow = Shape(rt, "Glow", MeshShape::Sphere(0.35f), {1.f, 0.9f, 0.5f}, {1.8f, 2.2f, 0.4f});
  glow->material.emission = {1.0f, 0.75f, 0.3f};
  glow->castShadows = false;
  auto* b = glow->gameObject().AddComponent<Spinner>();
  b->bob = 0.3f;

  // A field of crates and posts around the middle, like an arena's props.
  for (int i = 0; i < 24; ++i) {
    // Steps by the golden angle, about 137.5 degrees, so the props spread around without lining up
    // in spokes. The radius cycles through 7, 8.1, 9.2, 10.3 and 11.4, which stays inside the wall
    // at 14.
    float a = float(i) * 2.39996f, r = 7.f + float(i % 5) * 1.1f;
    Vec3 p(std::cos(a) * r, 0, std::sin(a) * r);
    // Every third prop is a post. The height offsets below are half of each mesh's height, which
    // stands it on the ground.
    if (i % 3 == 0)
      Shape(rt, "Post", MeshShape::Cylinder(0.25f, 2.2f), {0.55f, 0.42f, 0.30f}, p + Vec3(0, 1.1f, 0));
    else
      Shape(rt, "Crate", MeshShape::Box(Vec3(0.9f)), {0.72f, 0.52f, 0.30f}, p + Vec3(0, 0.45f, 0), {0, a * 40.f, 0});
  }

  // Throw arc with its landing marker.
  GameObject* arc = rt.CreateObject("ThrowArc");
  auto* line = arc->AddComponent<LineRenderer>();
  line->startWidth = 0.12f;
  line->endWidth = 0.06f;
  line->startColor = {1.f, 1.f, 1.f, 0.95f};
  line->endColor = {1.f, 0.85f, 0.2f, 0.8f};
  arc->AddComponent<ArcDrawer>();
  GameObject* marker = rt.CreateObject("LandingMarker");
  // Lifted slightly so the ring does not flicker against the ground plane at height 0.
  marker->transform().SetPosition({3.5f, 0.03f, -3.5f});
  marker->transform().SetEulerAngles({90, 0, 0});
  auto* ring = marker->AddComponent<SpriteRenderer>();
  ring->shape = SpriteShape::Ring;
  // Without this the ring would turn to the camera instead of keeping the flat pose given by the
  // 90 degree pitch.
  ring->billboard = false;
  ring->size = {1.4f, 1.4f};
  ring->color = {1.f, 0.85f, 0.2f, 0.9f};

  // Smoke rising from a chimney-like post, sparkles bursting at the glass sphere, fire at the cone.
  GameObject* smoke = rt.CreateObject("Smoke");
  // Just above the purple cylinder, whose top is at 0.7 + 0.7 = 1.4.
  smoke->transform().SetPosition({-2.5f, 1.5f, -3.f});
  // Pitches forward to straight up, the way the cone emits.
  smoke->transform().SetEulerAngles({-90, 0, 0});
  auto* ps = smoke->AddComponent<ParticleSystem>();
  ps->looping = true;
  ps->duration = 2.f;
  ps->rateOverTime = 40;
  ps->shape = EmitShape::Cone;
  ps->shapeAngle = 12;
  ps->startSpeed = {1.2f, 2.f};
  ps->startLifetime = {2.f, 3.f};
  ps->startSize = {0.5f, 0.8f};
  // Puffs of 0.5 to 0.8 grow to between 1.25 and 2 while the end colour fades them out.
  ps->endSizeMultiplier = 2.5f;
  ps->startColor = {0.55f, 0.56f, 0.6f, 0.55f};
  ps->endColor = {0.8f, 0.8f, 0.85f, 0.f};
  ps->drag = 0.3f;
  // A fixed seed keeps the random pattern repeatable; the other systems here set theirs too.
  ps->seed = 7;

  GameObject* sparkles = rt.CreateObject("Sparkles");
  sparkles->transform().SetPosition({5.f, 1.f, -0.2f});
  auto* sk = sparkles->AddComponent<ParticleSystem>();
  sk->looping = true;
  sk->duration = 1.2f;
  // All 60 sparks leave at the start of each 1.2 second cycle. They live at most 1 second, so one
  // burst has died before the next.
  sk->bursts = {{0.f, 60}};
  sk->startSpeed = {2.f, 5.f};
  sk->startLifetime = {0.5f, 1.0f};
  sk->startSize = {0.08f, 0.18f};
  sk->gravityModifier = 0.6f;
  sk->startColor = {1.f, 0.9f, 0.4f, 1.f};
  sk->endColor = {1.f, 0.4f, 0.1f, 0.f};
  sk->additive = true;
  sk->trails = true;
  sk->trailWidth = 0.05f;
  sk->seed = 11;

  GameObject* ice = rt.CreateObject("IceBurst");
  ice->transform().SetPosition({-3.5f, 1.9f, 1.5f});
  auto* ib = ice->AddComponent<ParticleSystem>();
  ib->looping = true;
  ib->duration = 0.6f;
  ib->rateOverTime = 90;
  ib->shape = EmitShape::Sphere;
  ib->shapeRadius = 0.9f;
  ib->startSpeed = {0.2f, 0.6f};
  ib->startLifetime = {0.6f, 1.2f};
  ib->startSize = {0.1f, 0.25f};
  ib->particleShape = SpriteShape::Disc;
  ib->startColor = {0.75f, 0.95f, 1.f, 0.9f};
  ib->endColor = {0.5f, 0.8f, 1.f, 0.f};
  ib->seed = 5;

  // A runner leaving a sprint trail.
  auto* runner = Shape(rt, "Runner", MeshShape::Capsule(0.3f, 1.1f), {0.2f, 0.85f, 0.35f}, {6, 0.55f, 0});
  // Half of the capsule's 1.1 height, so it runs on the ground rather than through it.
  runner->gameObject().AddComponent<CircleRunner>()->height = 0.55f;
  auto* trail = runner->gameObject().AddComponent<ParticleSystem>();
  trail->looping = true;
  // Six particles per metre travelled, about 32 a second at the runner's pace. The trail therefore
  // thins out if the runner slows.
  trail->rateOverDistance = 6;
  trail->shape = EmitShape::Point;
  trail->startSpeed = {0.1f, 0.3f};
  trail->startLifetime = {0.6f, 0.9f};
  trail->startSize = {0.25f, 0.4f};
  trail->endSizeMultiplier = 0.2f;
  trail->startColor = {0.9f, 1.f, 0.9f, 0.7f};
  trail->endColor = {0.6f, 1.f, 0.7f, 0.f};
  trail->seed = 3;

  // Preview: a camera on layer 8 rendering a turning character into a texture.
  const int kPreviewLayer = 8;
  GameObject* model = rt.CreateObject("PreviewModel");
  // Far from the arena, so no scenery stands near it. The layer below is what keeps it out of the
  // main view.
  model->transform().SetPosition({100, 1, 0});
  model->SetLayer(kPreviewLayer);
  auto* body = model->AddComponent<MeshRenderer>(MeshShape::Capsule(0.5f, 1.8f));
  body->material.color = {0.95f, 0.45f, 0.6f};
  auto* hat = model->AddComponent<MeshRenderer>(MeshShape::Cone(0.45f, 0.6f));
  hat->material.color = {0.2f, 0.3f, 0.8f};
  // Puts the cone's base at 1.15 - 0.3 = 0.85, a little inside the capsule's top at 0.9, so no gap
  // shows.
  hat->meshOffset = {0, 1.15f, 0};
  model->AddComponent<Spinner>()->speed = 60.f;
  GameObject* pcam = rt.CreateObject("PreviewCamera");
  pcam->transform().SetPosition({100, 1.3f, -4.f});
  pcam->transform().LookAt({100, 1.f, 0});
  auto* pc = pcam->AddComponent<Camera>();
  // Draws this one layer; the main camera's mask is the exact complement, so the two must change
  // together.
  pc->cullingMask = 1u << kPreviewLayer;
  pc->clearFlags = CameraClear::SolidColor;
  pc->backgroundColor = {0.16f, 0.18f, 0.25f, 1.f};
  pc->fieldOfView = 40.f;
  pc->targetTexture = std::make_shared<RenderTexture>(256, 256);
  // Camera and panel share ownership of the texture, so it lives as long as either still holds it.
  pcam->AddComponent<PreviewPanel>()->texture = pc->targetTexture;

  GameObject* cam = rt.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  auto* c = cam->AddComponent<Camera>();
  c->cullingMask = ~(1u << kPreviewLayer);
  c->fieldOfView = 55.f;
  cam->AddComponent<DemoCameraRig>();
}
}  // namespace

// Changes only yaw, pitch, distance and focus. Pointer movement is already a per-frame amount and
// is used as it is, while axis values are rates and are multiplied by dt.
void DemoCameraRig::Update() {
  Input& in = Input::Get();
  float dt = Time::unscaledDeltaTime();
  float h = in.GetAxis("Horizontal"), v = in.GetAxis("Vertical");
  float lx = in.GetAxis("LookX"), ly = in.GetAxis("LookY");
  bool active = std::abs(h) + std::abs(v) + std::abs(lx) + std::abs(ly) > 0.01f || in.mouseWheel() != 0;
  // One finger (or the mouse) turns; two fingers pinch to zoom.
  const auto& ps = in.pointers();
  if (ps.size() == 1) {
    // A quarter of a degree per unit of movement, so a drag of 100 turns the view by 25 degrees.
    yaw += ps[0].delta.x * 0.25f;
    pitch += ps[0].delta.y * 0.2f;
    active = active || glm::length(ps[0].delta) > 0;
  } else if (ps.size() >= 2) {
    float d = glm::length(ps[0].position - ps[1].position);
    // Zooms by the ratio of finger spacings: from 200 to 250 the distance becomes 0.8 of what it
    // was. The first frame of a pinch has nothing to compare with and only records the spacing.
    // The floor of 1 avoids dividing by zero when the fingers meet.
    if (lastPinch_ > 0) distance *= lastPinch_ / std::max(1.f, d);
    lastPinch_ = d;
    active = true;
  }
  // Forgets the spacing once a finger lifts, or the next pinch would jump from the old value.
  if (ps.size() < 2) lastPinch_ = 0;

  yaw += lx * 120.f * dt;
  pitch -= ly * 90.f * dt;
  // Each wheel unit scales rather than subtracts: +1 takes 10 to 9, and -1 takes it to about 11.1.
  distance *= std::pow(0.9f, in.mouseWheel());
  float speed = in.GetButton("Sprint") ? 12.f : 5.f;
  // Uses yaw alone, so moving the focus stays level however steeply the camera looks down.
  Quat flat = math::Euler(0, yaw, 0);
  focus += (flat * Vec3(h, 0, v)) * (speed * dt);
  focus.x = std::clamp(focus.x, -14.f, 14.f);
  focus.z = std::clamp(focus.z, -14.f, 14.f);

  // A finger that rests without moving does not count as activity. After 3 seconds the view starts
  // turning by itself, and any input resets the wait.
  idle_ = active ? 0 : idle_ + dt;
  if (idle_ > 3.f) yaw += autoYawSpeed * dt;
  // Clamped after all inputs have been applied. The range keeps the camera above the focus and
  // short of looking straight down.
  pitch = std::clamp(pitch, 5.f, 80.f);
  distance = std::clamp(distance, 3.f, 40.f);
}

// Steps back from the focus along the view direction, so the focus stays at the centre of the
// picture. It runs after Update, so this frame's input already shows.
void DemoCameraRig::LateUpdate() {
  Quat q = math::Euler(pitch, yaw, 0);
  transform().SetPosition(focus - q * Vec3(0, 0, distance));
  transform().SetRotation(q);
}

void RegisterRenderDemo(Runtime& rt) { rt.scenes().Register("RenderDemo", {Build, {}}); }

}  // namespace scenes

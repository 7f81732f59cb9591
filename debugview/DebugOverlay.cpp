/*
 * Shows timing, counts and scene geometry over the running game, in three modes cycled by a
 * button. SetMode is the one place that installs or removes what a mode needs: the profiler in the
 * runtime and a drawer each for panel and world view. The drawers later call DrawPanel, which
 * reads the profiler's held frames, and DrawWorld, which has CollectWorld rebuild lines_ and then
 * draws them through the main camera. Runtime and drawers both hold pointers to this object, so it
 * has to switch itself off before it goes.
 */
#include "debugview/DebugOverlay.h"

#include <algorithm>
#include <cstdio>

#include <imgui.h>

#include "bombs/ShootingGun.h"
#include "bots/AiStates.h"
#include "bots/BotHandler.h"
#include "bots/DetectPlayers.h"
#include "bots/FieldOfView.h"
#include "bots/FieldView.h"
#include "bots/NPCBrain.h"
#include "bots/NPCMovement.h"
#include "bots/NpcController.h"
#include "camera/CameraNoise.h"
#include "camera/CameraShake.h"
#include "camera/MoveCamera.h"
#include "camera/RigYawFollowsLook.h"
#include "camera/SmoothCamera.h"
#include "combatants/HealthManager.h"
#include "combatants/PlayerController.h"
#include "combatants/PlayerMovement.h"
#include "combatants/SprintBooster.h"
#include "combatants/ThirdPersonController.h"
#include "engine/animation/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Runtime.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/Input.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/Platform.h"
#include "input/AutoPlayer.h"
#include "services/ServicesSystem.h"

namespace debugview {
using namespace engine;

namespace {
// Under the game's interface (which draws at 0) for the world view; above the tuning panels (200)
// for the panel.
constexpr int kWorldOrder = -50;
constexpr int kPanelOrder = 250;

constexpr ImU32 kPath = IM_COL32(60, 210, 255, 230);
constexpr ImU32 kAim = IM_COL32(255, 70, 60, 240);
constexpr ImU32 kTrigger = IM_COL32(90, 255, 130, 210);
constexpr ImU32 kDetection = IM_COL32(255, 175, 40, 190);  // the bots' detection layer
constexpr ImU32 kCone = IM_COL32(255, 80, 220, 230);
constexpr ImU32 kConeBusy = IM_COL32(255, 40, 40, 255);
constexpr ImU32 kStateText = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kStandingText = IM_COL32(255, 220, 90, 255);

// Bot detection volumes sit on this physics layer.
constexpr int kBotDetectionLayer = 30;
}  // namespace

const char* OverlayModeName(OverlayMode m) {
  switch (m) {
    case OverlayMode::Off: return "off";
    case OverlayMode::Panel: return "panel";
    case OverlayMode::World: return "world";
  }
  return "?";
}

DebugOverlay::DebugOverlay(Runtime& rt, OverlayMode start, FrameProfiler::Clock clock)
    : rt_(rt), profiler_(std::move(clock)) {
  // Labels go in before SetMode, which may hand the profiler to the runtime at once.
  LabelSections();
  SetMode(start);
}

DebugOverlay::~DebugOverlay() { SetMode(OverlayMode::Off); }

// The panel's rows: what the game calls its systems, rather than a class name per component.
void DebugOverlay::LabelSections() {
  auto& p = profiler_;
  p.SetLabel<PhysicsWorld>("physics");
  p.SetLabel<NavigationSystem>("navigation");
  p.SetLabel<animation::AnimationSystem>("animation");
  p.SetLabel<audio::AudioSystem>("audio");
  p.SetLabel<tween::TweenSystem>("tweens");
  p.SetLabel<ui::UiSystem>("UI");
  p.SetLabel<WindowSystem>("render");  // and the window's input, a sliver of it
  p.SetLabel<services::ServicesSystem>("services");
  p.SetLabel<AutoPlayer>("autoplayer");
  // DrawPanel and DrawWorld time themselves under this same word; a rename has to change all three
  // or the overlay's cost is split.
  p.SetLabel<DebugOverlay>("overlay");
  p.SetLabel<ParticleSystem>("particles");
  p.SetLabel<NpcController>("bots");
  p.SetLabel<NPCBrain>("bots");
  p.SetLabel<NPCMovement>("bots");
  p.SetLabel<DetectPlayers>("bots");
  p.SetLabel<BotFieldOfView>("bots");
  p.SetLabel<BotHandler>("bots");
  p.SetLabel<FieldOfView>("statues");
  p.SetLabel<EnemyHandler>("statues");
  p.SetLabel<ShootingGun>("statues");
  p.SetLabel<PlayerController>("player");
  p.SetLabel<ThirdPersonController>("player");
  p.SetLabel<PlayerMovement>("player");
  p.SetLabel<SpeedBooster>("player");
  p.SetLabel<BoosterTImer>("player");
  p.SetLabel<SprintTrail>("player");
  p.SetLabel<PlayerFieldOfView>("player");
  p.SetLabel<HealthManager>("health");
  p.SetLabel<SmoothCamera>("camera");
  p.SetLabel<MoveCamera>("camera");
  p.SetLabel<CameraNoise>("camera");
  p.SetLabel<CameraShake>("camera");
  p.SetLabel<RigYawFollowsLook>("camera");
}

void DebugOverlay::BeginFrame() {
  if (Input::Get().GetButtonDown(kButton)) Cycle();
}

void DebugOverlay::Cycle() {
  SetMode(mode_ == OverlayMode::Off ? OverlayMode::Panel : mode_ == OverlayMode::Panel ? OverlayMode::World : OverlayMode::Off);
}

// Compares what the mode needs with what is installed and changes the difference, so setting the
// same mode twice does nothing and going from panel to world keeps the profiler's history.
void DebugOverlay::SetMode(OverlayMode m) {
  mode_ = m;
  bool on = m != OverlayMode::Off;
  if (on && rt_.profiler() != &profiler_) {
    profiler_.Reset();  // the frames before it was off are not this run's figures
    rt_.SetProfiler(&profiler_);
  } else if (!on && rt_.profiler() == &profiler_) {
    // Clears the runtime's profiler after checking that it is this one, so another's stays in
    // place.
    rt_.SetProfiler(nullptr);
  }
  // A negative id means not registered, which keeps a drawer from being added twice. The panel
  // stays on in world mode too.
  if (on && panelDrawer_ < 0) panelDrawer_ = imgui::AddDrawer(kPanelOrder, [this] { DrawPanel(); });
  if (!on && panelDrawer_ >= 0) {
    imgui::RemoveDrawer(panelDrawer_);
    panelDrawer_ = -1;
  }
  bool world = m == OverlayMode::World;
  if (world && worldDrawer_ < 0) worldDrawer_ = imgui::AddDrawer(kWorldOrder, [this] { DrawWorld(); });
  if (!world && worldDrawer_ >= 0) {
    imgui::RemoveDrawer(worldDrawer_);
    worldDrawer_ = -1;
    lines_.Clear();
  }
}

// --- the panel --------------------------------------------------------------------------------

void DebugOverlay::DrawPanel() {
  // Times the overlay's own drawing as a section of its own; with no profiler installed the scope
  // gets null and -1.
  ProfileScope scope(rt_.profiler(), rt_.profiler() ? profiler_.Section("overlay") : -1);
  const FrameProfiler& p = profiler_;
  ImGuiIO& io = ImGui::GetIO();
  // Small enough to leave the game visible on a 390-point-high phone screen; on the right, under
  // the pause button and clear of it, and letting every click through to the game.
  const bool small = io.DisplaySize.y < 500;
  // Without loaded fonts nothing is pushed and ImGui's current font serves; the pop below has the
  // same condition.
  ImFont* font = ui::Fonts::loaded() ? ui::Fonts::Pick(small ? 12.f : 14.f, false) : nullptr;
  if (font) ImGui::PushFont(font);
  // The pivot of (1, 0) pins the top right corner, so the window grows left and down. At 390
  // points high, 14 percent is 54.6 and the floor of 66 applies; at 1000 it is 140.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 6, std::max(66.f, io.DisplaySize.y * 0.14f)), ImGuiCond_Always,
                          ImVec2(1, 0));
  ImGui::SetNextWindowBgAlpha(0.72f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoInputs;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 4));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 2));
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 0));
  if (ImGui::Begin("Debug (F3)", nullptr, flags)) {
    // In milliseconds: 20 gives 50 fps, and 0 is shown as 0 fps instead of dividing by it.
    double interval = p.AverageIntervalMs();
    // A frame is start to start (what the player sees); its step is the work inside it.
    ImGui::Text("%.0f fps  %.1f ms (worst %.1f)  step %.1f", interval > 0 ? 1000.0 / interval : 0.0, interval,
                p.MaxIntervalMs(), p.AverageStepMs());
    p.IntervalHistory(graph_);
    float top = 1000.f / 30;  // a 30 fps frame fills the graph
    // A slower frame raises the scale: one of 50 ms lifts the top from 33.3 to 50, while faster
    // ones leave it still, so heights stay comparable.
    for (float v : graph_) top = std::max(top, v);
    char caption[48];
    std::snprintf(caption, sizeof caption, "last %d frames, top %.0f ms", p.frames(), top);
    ImGui::PlotLines("##frames", graph_.data(), int(graph_.size()), 0, caption, 0.f, top,
                     ImVec2(std::min(250.f, io.DisplaySize.x * 0.3f), small ? 24.f : 44.f));

    // Sections, the costliest first; those that took nothing in the held frames are left out.
    order_.clear();
    // Selects by the worst frame and not the mean, so a section that spiked once is kept. The slot
    // index goes along because sorting loses the position.
    for (int i = 0; i < int(p.slots().size()); ++i)
      if (double worst = p.SlotMaxMs(i); worst > 0.0005) order_.push_back({i, p.SlotAverageMs(i), worst});
    // Sorted by mean; the stable sort keeps equal rows in slot order, so they do not swap places
    // between frames. The cut below then drops the lowest means.
    std::stable_sort(order_.begin(), order_.end(), [](const Row& a, const Row& b) { return a.mean > b.mean; });
    const size_t rows = small ? 6 : 14;
    if (order_.size() > rows) order_.resize(rows);
    // EndTable belongs inside the if: ImGui wants it only after BeginTable returned true, unlike
    // End below.
    if (ImGui::BeginTable("sections", 4, ImGuiTableFlags_SizingFixedFit)) {
      ImGui::TableSetupColumn("ms per frame");
      ImGui::TableSetupColumn("last");
      ImGui::TableSetupColumn("mean");
      ImGui::TableSetupColumn("worst");
      ImGui::TableHeadersRow();
      for (const Row& r : order_) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(p.slots()[size_t(r.slot)].label.c_str());
        ImGui::TableNextColumn();
        ImGui::Text("%.2f", p.SlotMs(r.slot));
        ImGui::TableNextColumn();
        ImGui::Text("%.2f", r.mean);
        ImGui::TableNextColumn();
        ImGui::Text("%.2f", r.worst);
      }
      ImGui::EndTable();
    }

    ImGui::Text("objects %zu  components %zu  routines %zu", rt_.objectCount(), rt_.componentCount(),
                rt_.scheduler().RunningCount());
    auto* physics = rt_.GetSystem<PhysicsWorld>();
    auto* nav = rt_.GetSystem<NavigationSystem>();
    ImGui::Text("ticked %zu/%zu/%zu  colliders %zu  agents %zu", rt_.tickingCount(0), rt_.tickingCount(1),
                rt_.tickingCount(2), physics ? physics->colliderCount() : 0, nav ? nav->agentCount() : 0);
    int bots = 0, standing = 0;
    for (auto* b : rt_.FindObjectsOfType<NpcController>()) {
      ++bots;
      standing += b->InStatueView();
    }
    ImGui::Text("trigger pairs %zu  bots %d (%d in a cone)", physics ? physics->triggerPairCount() : 0, bots, standing);
    // Names what the next press does, in step with Cycle; here the mode is panel or world.
    ImGui::TextDisabled(mode_ == OverlayMode::Panel ? "F3: world view" : "F3: off");
  }
  // End and the three style pops sit outside the if because Begin and the pushes have happened
  // whatever Begin returned.
  ImGui::End();
  ImGui::PopStyleVar(3);
  if (font) ImGui::PopFont();
}

// --- the world view -----------------------------------------------------------------------------

void DebugOverlay::DrawWorld() {
  ProfileScope scope(rt_.profiler(), rt_.profiler() ? profiler_.Section("overlay") : -1);
  Camera* cam = Camera::main();
  if (!cam) return;
  CollectWorld(lines_);
  ImFont* font = ui::Fonts::loaded() ? ui::Fonts::Pick(ImGui::GetIO().DisplaySize.y < 500 ? 12.f : 14.f, false) : nullptr;
  if (font) ImGui::PushFont(font);
  Vec2 screen{ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y};
  // The background list lies behind ImGui's windows, so the panel stays readable over the lines.
  lines_.Draw(ImGui::GetBackgroundDrawList(), *cam, screen);
  if (font) ImGui::PopFont();
}

// Gathers the geometry without drawing it, so the result can also be inspected away from the
// screen. Clearing first lets one DebugLines serve frame after frame.
void DebugOverlay::CollectWorld(DebugLines& out) const {
  out.Clear();
  // Trigger volumes, as the physics world sizes them (scaled with their objects).
  for (auto* c : rt_.FindObjectsOfType<Collider>()) {
    if (!c->isTrigger() || !c->enabled()) continue;
    const Transform& t = c->transform();
    // A mirrored object has negative scale; sizes need the absolute value.
    Vec3 scale = glm::abs(t.lossyScale());
    Collider::ShapeDesc d = c->Describe();
    // Scale, then rotate, then move: a centre of (0, 1, 0) at scale 2 on an unrotated object at
    // height 3 lands at height 5.
    Vec3 at = t.position() + t.rotation() * (d.center * scale);
    ImU32 color = c->gameObject().layer() == kBotDetectionLayer ? kDetection : kTrigger;
    switch (d.shape) {
      // A sphere stays a sphere under uneven scale, so the largest axis counts: radius 0.5 at (1,
      // 1, 3) becomes 1.5 and is drawn as a ball.
      case Collider::Shape::Sphere: {
        // A wide sensing sphere reads best from above as its ring; a small one as a ball.
        float r = d.radius * std::max({scale.x, scale.y, scale.z});
        r > 2.f ? out.Ring(at, r, color) : out.WireSphere(at, r, color);
        break;
      }
      case Collider::Shape::Box: out.WireBox(at, d.halfExtents * scale, t.rotation(), color); break;
      case Collider::Shape::Capsule:
        out.WireCapsule(at, d.radius * std::max(scale.x, scale.z), d.height * scale.y, color);
        break;
    }
  }
  // The statues' cones, exactly the region FieldOfView::InCone accepts, at the view's height.
  for (auto* v : rt_.FindObjectsOfType<FieldOfView>()) {
    const Transform& t = v->transform();
    // The cone is a flat triangle in the statue's own space, pointing along z: half width 3 and
    // length 10 put the far corners at (-3, 0, 10) and (3, 0, 10) before the transform.
    float w = v->FarHalfWidth();
    Vec3 apex = t.TransformPoint(Vec3(0)), left = t.TransformPoint(Vec3(-w, 0, v->viewLength)),
         right = t.TransformPoint(Vec3(w, 0, v->viewLength));
    // One target inside is enough to change the colour; with no targets any_of is false.
    bool busy = std::any_of(v->targetsInFovs.begin(), v->targetsInFovs.end(), [](const TargetInFov& f) { return f.inCone; });
    ImU32 color = busy ? kConeBusy : kCone;
    out.Line(apex, left, color, 2.f);
    out.Line(apex, right, color, 2.f);
    out.Line(left, right, color, 2.f);
  }
  // Who each bot is aiming at.
  for (auto* d : rt_.FindObjectsOfType<DetectPlayers>()) {
    GameObject* target = d->toHit.get();
    NpcController* bot = d->npcController.get();
    if (!target || !bot || !target->activeInHierarchy()) continue;
    Vec3 lift(0, 1.f, 0);
    out.Line(bot->transform().position() + lift, target->transform().position() + lift, kAim, 1.5f);
  }
  // The bots' paths and states.
  char text[64];
  for (auto* bot : rt_.FindObjectsOfType<NpcController>()) {
    Vec3 p = bot->transform().position();
    if (bot->npcMovement && bot->npcMovement->agent) {
      NavMeshAgent* agent = bot->npcMovement->agent;
      if (agent->hasPath() && !agent->isStopped()) {
        // Starts at the bot itself, so the line stays attached while it walks; each corner then
        // becomes the start of the next piece.
        Vec3 prev = p + Vec3(0, 0.1f, 0);
        for (const Vec3& c : agent->pathCorners()) {
          Vec3 next = c + Vec3(0, 0.1f, 0);
          out.Line(prev, next, kPath, 2.f);
          prev = next;
        }
        // The cross marks the requested destination, not the last corner, so a path that ends
        // short shows a gap.
        Vec3 goal = agent->destination() + Vec3(0, 0.1f, 0);
        out.Line(goal - Vec3(0.3f, 0, 0), goal + Vec3(0.3f, 0, 0), kPath, 2.f);
        out.Line(goal - Vec3(0, 0, 0.3f), goal + Vec3(0, 0, 0.3f), kPath, 2.f);
      }
    }
    // The state first (tests and eyes look for it there), then the brain it decides with.
    const char* state = bot->myAiBrain ? AiStateName(bot->myAiBrain->state()) : "no brain";
    const int brain = bot->myAiBrain ? bot->myAiBrain->GetBrain() : -1;
    // Frozen hides "in view" in the text, but the colour below follows InStatueView alone, so a
    // frozen bot in a cone still turns yellow.
    const char* note = bot->isFrozen ? ", frozen" : bot->InStatueView() ? ", in view" : "";
    std::snprintf(text, sizeof text, "%s (brain %d%s)", state, brain, note);
    out.Text(p + Vec3(0, 2.4f, 0), text, bot->InStatueView() ? kStandingText : kStateText);
  }
}

}  // namespace debugview

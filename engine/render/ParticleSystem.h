#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/window/Presentation.h"

namespace engine {

struct MinMax {
  float min = 1, max = 1;
  MinMax() = default;
  MinMax(float v) : min(v), max(v) {}
  MinMax(float a, float b) : min(a), max(b) {}
};

enum class EmitShape { Point, Sphere, Hemisphere, Cone, Box };
enum class SimulationSpace { World, Local };
enum class StopAction { None, Disable, Destroy };

struct Burst {
  float time = 0;   // seconds after Play
  int count = 10;
};

struct Particle {
  Vec3 position{0};
  Vec3 velocity{0};
  float age = 0, lifetime = 1;
  float startSize = 1, size = 1;
  float rotation = 0, angularVelocity = 0;
  Color color = Color::White();
  std::vector<Vec3> trail;  // newest last (world space), when trails are on
};

// CPU-simulated billboard particles: bursts, continuous emission over time or distance (sprint
// trails), gravity, drag, colour and size over life, optional trails. Simulated in Update; only
// the GL backend draws them, so a runtime nobody watches does not simulate them either, unless
// a stop action makes the system's end matter to its object.
class ParticleSystem : public Component {
 public:
  // main
  float duration = 1.f;
  bool looping = false;
  bool playOnAwake = true;
  MinMax startLifetime{1.f};
  MinMax startSpeed{3.f};
  MinMax startSize{0.3f};
  MinMax startRotation{0.f};     // degrees
  MinMax angularVelocity{0.f};   // degrees per second
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};    // colour at the end of life (lerped)
  float endSizeMultiplier = 1.f;
  float gravityModifier = 0.f;   // times 9.81 m/s² downwards
  float drag = 0.f;              // per second
  int maxParticles = 1000;
  SimulationSpace simulationSpace = SimulationSpace::World;
  StopAction stopAction = StopAction::None;
  uint64_t seed = 0;             // 0: derived from the object's id
  // emission
  float rateOverTime = 0.f;      // particles per second
  float rateOverDistance = 0.f;  // particles per metre the object moves
  std::vector<Burst> bursts;
  // shape
  EmitShape shape = EmitShape::Sphere;
  float shapeRadius = 0.2f;
  float shapeAngle = 25.f;       // cone half angle, degrees; the cone opens along +Z of the object
  Vec3 shapeBox{1};
  // look
  SpriteShape particleShape = SpriteShape::SoftDisc;
  uint64_t texture = 0;
  bool additive = false;
  int renderLayer = -1;
  // trails
  bool trails = false;
  int trailPoints = 8;           // positions kept per particle
  float trailWidth = 0.1f;

  void Play();
  void Stop(bool clear = false);  // stops emitting; live particles finish unless clear
  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }
  void Emit(int count);
  void Clear() { particles_.clear(); }
  void Simulate(float dt);        // advance by dt (Update calls this with the frame delta)
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && !stopped_ && (looping || time_ < duration); }
  bool IsAlive() const { return isEmitting() || !particles_.empty(); }
  size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; }
  int layer() const;

  static const std::vector<ParticleSystem*>& All();
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void SpawnOne(const Mat4& world);
  std::vector<Particle> particles_;
  Random rng_;
  bool seeded_ = false;
  bool playing_ = false;
  bool stopped_ = false;  // emission stopped by Stop()
  bool paused_ = false;
  bool stopActionDone_ = false;
  float time_ = 0;
  float emitAccumulator_ = 0;
  float distanceAccumulator_ = 0;
  Vec3 lastPosition_{0};
  bool haveLastPosition_ = false;
  size_t nextBurst_ = 0;
  PresentationGate unseen_;
};

}  // namespace engine

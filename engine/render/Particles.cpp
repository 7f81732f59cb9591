/*
 * Runs the life of billboard particles, from emission to removal. Play resets the clocks, and
 * Update passes the frame delta to Simulate, which ages and moves the live particles, removes the
 * expired ones, then emits new ones from bursts, rate and distance through Emit and SpawnOne. Stop
 * only ends emission: the system counts as playing until its last particle is gone, and then the
 * stop action runs once. Random values come from one generator, seeded on first use.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

namespace engine {
namespace {
std::vector<ParticleSystem*>& systems() { return const_cast<std::vector<ParticleSystem*>&>(ParticleSystem::All()); }
// Equal ends draw no random number, so turning a constant into a range shifts every later draw of
// a seeded effect.
float pick(Random& r, const MinMax& m) { return m.min == m.max ? m.min : r.Range(std::min(m.min, m.max), std::max(m.min, m.max)); }
Color lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}
void ParticleSystem::OnEnable() {
  auto& v = systems();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}
void ParticleSystem::OnDisable() {
  auto& v = systems();
  if (auto it = std::find(v.begin(), v.end(), this); it != v.end()) v.erase(it);
}
void ParticleSystem::Update() {
  // The particles themselves feed nothing but the picture; an end that acts on the object does.
  if (stopAction == StopAction::None && unseen_.skipped(runtime())) return;
  Simulate(Time::deltaTime());
}

void ParticleSystem::Play() {
  playing_ = true;
  stopped_ = false;
  paused_ = false;
  stopActionDone_ = false;
  time_ = 0;
  nextBurst_ = 0;
  emitAccumulator_ = 0;
  distanceAccumulator_ = 0;
  // Live particles and the random sequence carry on through a replay. Forgetting the last position
  // keeps a move made since the previous run from emitting by distance.
  haveLastPosition_ = false;
}

void ParticleSystem::Stop(bool clear) {
  stopped_ = true;
  if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
  if (!seeded_) {
    // Happens once, so changing seed later has no effect. The + 1 keeps index 0 from cancelling
    // the multiplier.
    rng_.Seed(seed ? seed : 0x5EEDull * (uint64_t(gameObject().id().index) + 1) + gameObject().id().gen);
    seeded_ = true;
  }
  Mat4 world = transform().localToWorldMatrix();
  // Whatever would exceed maxParticles is dropped, not postponed.
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) SpawnOne(world);
}

void ParticleSystem::SpawnOne(const Mat4& world) {
  Vec3 pos(0), dir(0, 0, 1);
  switch (shape) {
    case EmitShape::Point: dir = rng_.OnUnitSphere(); break;
    case EmitShape::Sphere:
      dir = rng_.OnUnitSphere();
      pos = dir * shapeRadius * rng_.Value();
      break;
    case EmitShape::Hemisphere:
      dir = rng_.OnUnitSphere();
      dir.y = std::abs(dir.y);
      pos = dir * shapeRadius * rng_.Value();
      break;
    case EmitShape::Cone: {
      Vec2 d = rng_.InsideUnitCircle();
      pos = Vec3(d * shapeRadius, 0);
      // The same disc point sets both place and lean, so particles further out tilt more. At 25
      // degrees the spread is 0.466, which a point at distance 1 turns into a 25 degree tilt. The
      // clamp stays clear of 90, where the tangent blows up.
      float spread = std::tan(glm::radians(std::clamp(shapeAngle, 0.f, 89.f)));
      dir = math::Normalized(Vec3(d * spread, 1.f));
      break;
    }
    case EmitShape::Box:
      pos = Vec3(rng_.Range(-0.5f, 0.5f), rng_.Range(-0.5f, 0.5f), rng_.Range(-0.5f, 0.5f)) * shapeBox;
      break;
  }
  Particle p;
  float speed = pick(rng_, startSpeed);
  if (simulationSpace == SimulationSpace::World) {
    p.position = Vec3(world * Vec4(pos, 1));
    // With w = 0 the object's position drops out, and normalizing removes its scale, so speed is
    // in world units.
    p.velocity = math::Normalized(Vec3(world * Vec4(dir, 0))) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  // Simulate divides by the lifetime, so it must stay above zero.
  p.lifetime = std::max(0.01f, pick(rng_, startLifetime));
  p.startSize = p.size = pick(rng_, startSize);
  p.rotation = pick(rng_, startRotation);
  p.angularVelocity = pick(rng_, angularVelocity);
  p.color = startColor;
  if (trails) p.trail.push_back(p.position);
  particles_.push_back(std::move(p));
}

void ParticleSystem::Simulate(float dt) {
  if (paused_ || dt < 0) return;
  // Emits nothing; it only gets the generator seeded.
  if (!seeded_) Emit(0);
  // Live particles move first, so the ones born this step start at age 0.
  const Vec3 gravity(0, -9.81f * gravityModifier, 0);
  // Drag 2 over a 0.1 s step keeps 0.8 of the velocity. Without the floor at 0, a long step would
  // reverse it.
  const float keep = std::max(0.f, 1.f - drag * dt);
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
    float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    p.color = lerp(startColor, endColor, t);
    p.size = p.startSize * (1.f + (endSizeMultiplier - 1.f) * t);
    if (trails) {
      p.trail.push_back(p.position);
      if (int(p.trail.size()) > std::max(2, trailPoints)) p.trail.erase(p.trail.begin());
    }
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (isEmitting()) {
    time_ += dt;
    // Bursts due in (prev, time_], and again every loop.
    for (;;) {
      // The list must be sorted by time, since a burst that is not yet due holds back those after
      // it. Bursts set later than duration never fire.
      while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= std::min(time_, duration)) {
        Emit(bursts[nextBurst_].count);
        ++nextBurst_;
      }
      if (!looping || time_ < duration || duration <= 0) break;
      // Keeps the overshoot: with duration 1, a clock at 1.2 restarts at 0.2 and bursts up to 0.2
      // fire in this same step.
      time_ -= duration;
      nextBurst_ = 0;
      if (time_ <= 0) break;
    }
    emitAccumulator_ += rateOverTime * dt;
    Vec3 here = transform().position();
    if (haveLastPosition_) distanceAccumulator_ += rateOverDistance * glm::length(here - lastPosition_);
    lastPosition_ = here;
    haveLastPosition_ = true;
    int n = int(emitAccumulator_) + int(distanceAccumulator_);
    // Fractions carry over, so low rates still emit: 10 per second at 0.016 s adds 0.16 a step,
    // giving one particle on the seventh and leaving 0.12.
    emitAccumulator_ -= std::floor(emitAccumulator_);
    distanceAccumulator_ -= std::floor(distanceAccumulator_);
    if (n > 0) Emit(n);
  } else if (playing_ && !looping && !stopped_) {
    time_ += dt;
  }

  // A looping system gets here only after Stop. The flags are set before the action runs, and Play
  // rearms them.
  if (playing_ && !isEmitting() && particles_.empty()) {
    playing_ = false;
    if (!stopActionDone_) {
      stopActionDone_ = true;
      if (stopAction == StopAction::Destroy)
        runtime().Destroy(&gameObject());
      else if (stopAction == StopAction::Disable)
        gameObject().SetActive(false);
    }
  }
}

}  // namespace engine

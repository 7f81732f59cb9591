#pragma once
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/System.h"

namespace engine {
class GameObject;
}
class Controller;

// A computer player for the human's combatant. It looks at the match the way a person does
// (where pads, bots, kits and incoming bombs are) and acts only through the controls a person
// has: the movement stick ("Horizontal"/"Vertical"), "Fire", "Sprint" and "Submit" (to tap a new
// bomb kind's info graphic away). Added after the
// backend's input system, so what it writes is what the game reads this frame.
//
// skill 0..1 sets how quickly it reacts, how well it dodges and how patiently it aims.
class AutoPlayer : public engine::System {
 public:
  explicit AutoPlayer(float skill, uint64_t seed = 1);
  void BeginFrame() override;
  void OnSceneLoaded() override;

  float skill() const { return skill_; }
  void Reseed(uint64_t seed) { rng_.Seed(seed); }
  // What it is doing, for the debug overlay and tests.
  enum class Goal { Idle, FetchBomb, Attack, Heal, Dodge, Hold };
  Goal goal() const { return goal_; }
  uint64_t fires() const { return fires_; }

 private:
  void Think(engine::GameObject& me, Controller& self);
  bool Steer(engine::GameObject& me, const engine::Vec3& target, float arriveRadius);
  engine::Vec3 IncomingBomb(engine::GameObject& me) const;
  void Write(engine::Vec2 stick, bool fire, bool sprint);

  float skill_;
  engine::Random rng_;
  Goal goal_ = Goal::Idle;
  engine::Ref<engine::GameObject> target_;
  engine::Vec3 targetPoint_{0};
  std::vector<engine::Vec3> path_;
  size_t pathIndex_ = 0;
  double nextThink_ = 0;
  double nextPath_ = 0;
  double aimSince_ = -1;
  double dodgeUntil_ = 0;
  double lastProgress_ = 0;
  float bestDistance_ = 1e9f;
  engine::Vec2 dodgeStick_{0};
  engine::Vec2 stick_{0};
  bool firedLastFrame_ = false;
  static constexpr double kReadSeconds = 1.0;
  double readingSince_ = -1;  // game time the info graphic came up, -1 while none shows
  bool submittedLastFrame_ = false;
  bool sprintedLastFrame_ = false;
  static constexpr double kHintReadSeconds = 0.8;
  engine::Ref<engine::GameObject> hintSeen_;
  double hintSince_ = 0;
  uint64_t fires_ = 0;
};

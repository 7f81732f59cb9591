#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class NavMeshAgent;
}

// A bot's wrapper around its navigation agent: destinations, stop and resume, normal and sprint
// speed, arrival, and random reachable points.
class NPCMovement : public engine::Component {
 public:
  engine::NavMeshAgent* agent = nullptr;
  float sprintMultiplier = 1.5f;
  float defaultNavAgentSpeed = 4.f;
  float defaultStoppingDistance = 0.5f;  // not read: arrival uses the agent's own
  // The random-point search gives up after this many tries and answers the centre.
  int maxRandomPointAttempts = 30;

  void Start() override;

  void SetNavAgentSpeed(float speed);
  void SetNavAgentDefaultSpeed() { SetNavAgentSpeed(defaultNavAgentSpeed); }
  void ActionOnSprintUpdate(bool sprintStatus);
  bool IsDestinationReached() const;
  void StopAgent();
  void ResumeAgent();
  void MoveToDestination(engine::Vec3 target);
  void SetAgentPriority(int avoidancePriority);
  engine::Vec3 GetRandomPointOnWalkableMesh(engine::Vec3 center, float range);
  bool IsBlockedByObstacle(engine::Vec3 point) const;

 private:
  bool Usable() const;
};

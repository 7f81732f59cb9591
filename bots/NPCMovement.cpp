/*
 * Drives one navigation agent for a bot: sends it to points, halts and releases it, and sets its
 * walking or sprint speed. Commands are dropped silently while the agent is missing or inactive.
 * Resuming puts the default speed back, so a sprint has to be applied after it.
 */
#include "bots/NPCMovement.h"

#include "engine/core/Random.h"
#include "engine/navigation/Navigation.h"

using namespace engine;

bool NPCMovement::Usable() const { return agent && agent->isActiveAndEnabled(); }

void NPCMovement::Start() { SetNavAgentDefaultSpeed(); }

void NPCMovement::SetNavAgentSpeed(float speed) {
  if (Usable()) agent->speed = speed;
}

// Multiplies the current speed, so 4 becomes 6 at 1.5, but a second call with true would give 9:
// end one sprint before starting the next.
void NPCMovement::ActionOnSprintUpdate(bool sprintStatus) {
  if (!Usable()) return;
  agent->speed = sprintStatus ? agent->speed * sprintMultiplier : defaultNavAgentSpeed;
}

bool NPCMovement::IsDestinationReached() const {
  // With no agent there is nowhere to walk: it counts as arrived.
  if (!agent) return true;
  return agent->remainingDistance() <= agent->stoppingDistance;
}

void NPCMovement::StopAgent() {
  if (!Usable()) return;
  agent->speed = 0;
  agent->SetStopped(true);
  agent->SetVelocity(Vec3(0));
}

void NPCMovement::ResumeAgent() {
  if (!Usable()) return;
  agent->speed = defaultNavAgentSpeed;
  agent->SetStopped(false);
}

void NPCMovement::MoveToDestination(Vec3 target) {
  if (!Usable()) return;
  agent->SetDestination(target);
  SetAgentPriority(3);
}

void NPCMovement::SetAgentPriority(int avoidancePriority) {
  if (!Usable()) return;
  agent->avoidancePriority = Random::RangeInt(1, avoidancePriority);
}

Vec3 NPCMovement::GetRandomPointOnWalkableMesh(Vec3 center, float range) {
  for (int i = 0; i < maxRandomPointAttempts; ++i) {
    Vec3 p = center + Random::Global().InsideUnitSphere() * range;
    NavMeshHit hit;
    if (!NavMesh::SamplePosition(p, hit, range)) continue;
    // The ray drops from one unit above the sample, so a point with something right over it is
    // refused and another is drawn.
    if (IsBlockedByObstacle(hit.position)) continue;
    return hit.position;
  }
  return center;
}

bool NPCMovement::IsBlockedByObstacle(Vec3 point) const {
  NavMeshHit hit;
  return NavMesh::Raycast(point + Vec3(0, 1, 0), point, hit) && hit.hit;
}

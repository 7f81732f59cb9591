/*
 * Solves a launch toward an aim point and throws a bomb with that solution. SetTargetWithAngle
 * finds the speed for a given angle, SetTargetWithSpeed the angle for a given speed; both turn the
 * turret and leave speed, distance and flight time in fields. Fire launches from those fields
 * along the turret's up axis, so a solution must be in place before it. EnableFire and DisableFire
 * switch the aiming visuals and fireActive, which Fire itself does not test.
 */
#include "bombs/WeaponController.h"
#include "match/MatchStats.h"

#include <cmath>

#include "bombs/BombData.h"
#include "bombs/BombExecution.h"
#include "bombs/CannonInterface.h"
#include "bombs/ProjectileArc.h"
#include "bombs/ProjectileMath.h"
#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {
constexpr float kPi = 3.14159265358979f;
void SetActive(const Ref<GameObject>& r, bool on) {
  if (auto* g = r.get()) g->SetActive(on);
}
}  // namespace

void WeaponController::Start() { SetActive(fieldOfView, false); }

Vec3 WeaponController::FirePosition() const { return firePoint ? firePoint->position() : transform().position(); }

// Removes the vertical part of the offset and leaves the rest unnormalised, its length being
// distance: an offset of (3, -1, 4) gives (3, 0, 4) and 5.
Vec3 WeaponController::PlanarDirection(Vec3 point, float& distance) const {
  Vec3 delta = point - FirePosition();
  Vec3 up = math::Up();
  Vec3 planar = delta - up * glm::dot(up, delta);
  distance = glm::length(planar);
  return planar;
}

void WeaponController::SetTargetWithAngle(Vec3 point, float angle) {
  currentAngle = angle;
  float d = 0;
  Vec3 planar = PlanarDirection(point, d);
  _distance = d;
  // The height the bomb's centre falls: from a fire point at y 1.5 to ground at y 0 with radius
  // 0.25, h is 1.25.
  float h = FirePosition().y - (point.y + bombRadius);
  float g = glm::length(Physics::gravity());
  float theta = angle * kPi / 180.f;
  // Exactly the speed that brings the bomb down on the aim point as the physics steps it; the arc
  // drawn and the flight time are those of that stepped flight.
  float step = Time::fixedDeltaTime();
  currentSpeed = ProjectileMath::SteppedLaunchSpeed(d, h, g, theta, step);
  float flownSpeed = 0, flownAngle = 0;
  ProjectileMath::SteppedFlight(currentSpeed, theta, g, step, flownSpeed, flownAngle);
  if (projectileArc) projectileArc->UpdateArc(flownSpeed, d, g, flownAngle, planar, true);
  SetTurret(planar, angle);
  currentTimeOfFlight = ProjectileMath::TimeOfFlight(flownSpeed, flownAngle, h, g);
}

void WeaponController::SetTargetWithSpeed(Vec3 point, float speed, bool useLowAngle) {
  currentSpeed = speed;
  float d = 0;
  Vec3 planar = PlanarDirection(point, d);
  _distance = d;
  float y = point.y - FirePosition().y;
  float g = glm::length(Physics::gravity());
  float high = 0, low = 0;
  bool ok = ProjectileMath::LaunchAngle(speed, d, y, g, high, low);
  if (ok) currentAngle = useLowAngle ? low : high;
  if (projectileArc) projectileArc->UpdateArc(speed, d, g, currentAngle, planar, ok);
  SetTurret(planar, currentAngle * 180.f / kPi);
  currentTimeOfFlight = ProjectileMath::TimeOfFlight(speed, currentAngle, -y, g);
}

void WeaponController::SetTurret(Vec3 planarDirection, float turretAngle) {
  if (!cannonBase || !turret) return;
  // An aim point straight above or below has no planar direction, and normalising a zero vector
  // would give NaN, so the base's own forward stands in.
  Vec3 dir = glm::length(planarDirection) > 1e-6f ? glm::normalize(planarDirection) : cannonBase->forward();
  cannonBase->SetRotation(math::LookRotation(dir, math::Up()) * math::Euler(-90, -90, 0));
  turret->SetLocalRotation(math::Euler(90, 90, 0) * math::AngleAxis(turretAngle, math::Forward()));
}

// A handler removed during the loop is still called this time. Empty functions are skipped, since
// calling one throws.
void WeaponController::RaiseFireEvents(bool v) {
  auto copy = FireEvents;  // a handler may unsubscribe
  for (auto& f : copy)
    if (f) f(v);
}

GameObject* WeaponController::Fire() {
  float now = Time::time();
  // lastShotTime_ starts at 0, so the cooldown holds from the start: with cooldown 1, a call at
  // time 1.0 returns null and one at 1.1 gets through. The failure return below leaves
  // lastShotTime_ alone, so it costs no cooldown.
  if (now <= lastShotTime_ + cooldown) return nullptr;
  const Bomb* entry = bombData ? bombData->Find(firingType) : nullptr;
  if (!entry || !Templates::Has(entry->throwableMesh)) {
    Log::Warning(std::string("WeaponController: no thrown bomb for kind ") + BombData::KindName(firingType));
    return nullptr;
  }
  if (GameObject* aiming = cannonInterface.get(); aiming && aiming->activeInHierarchy())
    if (auto* ci = aiming->GetComponent<CannonInterfaceBase>()) ci->Aim();
  GameObject* copy = Templates::Instantiate(entry->throwableMesh, Placement{FirePosition(), Quat(1, 0, 0, 0)});
  bomb = copy;
  Controller* owner = GetComponent<Controller>();
  if (auto* exec = copy->GetComponent<BombExecution>()) {
    exec->owner = owner;
    exec->SetMoreDamage(moreDamagePercentage);
    exec->SetMoreImpactRange(moreImpactRange);
    exec->IgnoreOwnerBodies();
  }
  Vec3 u = turret ? turret->up() : math::Up();
  if (auto* rb = copy->GetComponent<Rigidbody>()) {
    // Both launches give the bomb the solution's speed: the impulse is that speed times its mass.
    if (_distance < referenceDistance)
      rb->AddForce(u * (rb->mass() * currentSpeed) + gravityModifier * Vec3(0, -1, 0), ForceMode::Impulse);
    else
      rb->SetVelocity(u * currentSpeed);
  }
  // Handlers run before lastShotTime_ changes, so lastShotTime() still gives them the previous
  // throw's time.
  RaiseFireEvents(true);
  lastShotTime_ = now;
  lastShotTimeOfFlight_ = currentTimeOfFlight;
  if (anim) {
    throwPunch_.Kill(true);
    throwPunch_ = tween::DOPunchScale(*anim, Vec3(0.25f), 0.3f, 6, 0.6f);
  }
  if (owner) MatchStats::RecordThrow(*owner);
  return copy;
}

// Calls must alternate: true takes 1.2 to 1.32 and false brings it back, but two in a row with
// true give 1.452.
void WeaponController::SetFiringSpeed(bool isSprinting) {
  if (isSprinting) speedMultiplier *= 1.1f;
  else speedMultiplier /= 1.1f;
}

// Scales the view cone's current size, so calls compound: 20 twice gives 1.44 times the first
// size, not 1.4.
void WeaponController::SetImpactRangePercentage(float percentage) {
  if (auto* fov = fieldOfView.get()) fov->transform().SetLocalScale(fov->transform().localScale() * (1 + percentage / 100.f));
}

void WeaponController::SetFieldOfViewColor(Color normal) {
  if (applyFieldOfViewColor) applyFieldOfViewColor(normal);
}

// Kinds 1 to 3 use slots 0 to 2, and other kinds slot 0. The slot is remembered so that
// HideBombInHand hides the same model.
void WeaponController::ShowBombInHand(BombTypes kind) {
  int k = int(kind);
  int index = (k >= 1 && k <= 3) ? k - 1 : 0;
  bombTypeIndex = index;
  if (size_t(index) < bombInHand.size()) SetActive(bombInHand[size_t(index)], true);
}

void WeaponController::HideBombInHand() {
  if (bombTypeIndex != -1 && size_t(bombTypeIndex) < bombInHand.size()) SetActive(bombInHand[size_t(bombTypeIndex)], false);
}

void WeaponController::EnableFire(BombTypes toPick) {
  firingType = toPick;
  ShowBombInHand(toPick);
  fireActive = true;
  SetActive(fieldOfView, true);
  SetActive(cannonInterface, true);
  SetActive(playerProjectile, false);
}

// The events come last, so handlers already see fireActive false; they receive true here just as
// after a throw.
void WeaponController::DisableFire() {
  HideBombInHand();
  fireActive = false;
  SetActive(playerProjectile, false);
  SetActive(fieldOfView, false);
  SetActive(cannonInterface, false);
  RaiseFireEvents(true);
}

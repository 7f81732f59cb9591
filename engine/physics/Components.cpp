/*
 * Links collider and rigid body components to the physics world. They join it when enabled, leave
 * it when disabled or destroyed, and report changes in between. The setters refuse bad input,
 * store the value, and ask the world held in world_ to rebuild the shape or body. With no world
 * the value simply waits until registration reads it. Describe gives a collider's dimensions
 * before scale, which the world applies.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"

namespace engine {

Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

namespace {
// A negative, NaN or infinite size yields the fallback; zero passes. The setters give the present
// value as fallback, so bad input leaves a dimension as it was.
float Sane(float v, float fallback) { return std::isfinite(v) && v >= 0 ? v : fallback; }
}  // namespace

// --- Collider -----------------------------------------------------------------------------------

void Collider::OnEnable() {
  if (auto* w = runtime().GetSystem<PhysicsWorld>()) w->Register(this);
}
void Collider::OnDisable() {
  if (world_) world_->Unregister(this);
}
void Collider::OnDestroy() {
  if (world_) world_->Unregister(this);
  // Its ignored pairs would never match again (handles move on) but would pile up: every thrown
  // bomb ignores its thrower.
  if (auto* w = runtime().GetSystem<PhysicsWorld>()) w->ForgetIgnores(*this);
}

void Collider::SetTrigger(bool on) {
  // A switch makes PhysicsWorld::Rebuild unregister and register the collider, which sends trigger
  // exits, so setting the same value again must stop here.
  if (trigger_ == on) return;
  trigger_ = on;
  ShapeChanged();
}
void Collider::SetCenter(const Vec3& c) {
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return;
  center_ = c;
  ShapeChanged();
}
void Collider::ShapeChanged() {
  if (world_) world_->Rebuild(this);
}

// Starts at the collider's own object and climbs, so the nearest Rigidbody wins.
Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

void SphereCollider::SetRadius(float r) {
  radius_ = Sane(r, radius_);
  ShapeChanged();
}
Collider::ShapeDesc SphereCollider::Describe() const { return {Shape::Sphere, center(), Vec3(0), radius_, 0}; }

void BoxCollider::SetSize(const Vec3& s) {
  size_ = Vec3(Sane(s.x, size_.x), Sane(s.y, size_.y), Sane(s.z, size_.z));
  ShapeChanged();
}
Collider::ShapeDesc BoxCollider::Describe() const { return {Shape::Box, center(), size_ * 0.5f, 0, 0}; }

void CapsuleCollider::SetRadius(float r) {
  radius_ = Sane(r, radius_);
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
  height_ = Sane(h, height_);
  ShapeChanged();
}
Collider::ShapeDesc CapsuleCollider::Describe() const {
  // The height must hold both caps: radius 0.5 with height 0.6 is described as height 1, which is
  // a sphere.
  return {Shape::Capsule, center(), Vec3(0), radius_, std::max(height_, 2 * radius_)};
}

// --- CharacterController --------------------------------------------------------------------------

Collider::ShapeDesc CharacterController::Describe() const {
  // radius and height are public fields that game code writes without a setter, so they are
  // checked here, at each reading.
  float r = Sane(radius, 0.5f);
  return {Shape::Capsule, center(), Vec3(0), r, std::max(Sane(height, 2.f), 2 * r)};
}

uint32_t CharacterController::Move(const Vec3& displacement) {
  if (!world()) return flags_;  // a disabled controller does not move
  return world()->MoveController(this, displacement);
}

// --- Rigidbody --------------------------------------------------------------------------------------

void Rigidbody::OnEnable() {
  if (auto* w = runtime().GetSystem<PhysicsWorld>()) w->Register(this);
}
void Rigidbody::OnDisable() {
  if (world_) world_->Unregister(this);
}

void Rigidbody::SetMass(float m) {
  // Zero is refused too, because AddForce divides an impulse by the mass.
  if (!std::isfinite(m) || m <= 0) return;
  mass_ = m;
  if (world_) world_->BodyChanged(this);
}
void Rigidbody::SetDrag(float d) {
  drag_ = Sane(d, drag_);
  if (world_) world_->BodyChanged(this);
}
void Rigidbody::SetAngularDrag(float d) {
  angularDrag_ = Sane(d, angularDrag_);
  if (world_) world_->BodyChanged(this);
}
void Rigidbody::SetUseGravity(bool on) {
  if (useGravity_ == on) return;
  useGravity_ = on;
  if (world_) world_->BodyChanged(this);
}
void Rigidbody::SetKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (world_) world_->BodyChanged(this);
}
void Rigidbody::SetConstraints(uint32_t c) {
  constraints_ = c;
  if (world_) world_->BodyChanged(this);
}

}  // namespace engine

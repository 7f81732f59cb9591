#pragma once
// Rigid bodies, colliders, trigger and collision callbacks, a character body and scene queries.
// Bullet sits behind PhysicsWorld; nothing here exposes its types.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/System.h"

namespace engine {

class GameObject;
class Transform;
class Rigidbody;
class PhysicsWorld;

namespace physics_detail {
struct ColliderProxy;
struct BodyProxy;
}  // namespace physics_detail

struct ContactPoint {
  Vec3 point{0};
  Vec3 normal{0};        // from the other collider toward this one
  float separation = 0;  // negative while penetrating
};

// What OnCollisionEnter receives; "other" is always the collider that was hit from this side.
struct Collision {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Vec3 point{0};
  Vec3 normal{0};            // from the other collider toward this one
  Vec3 relativeVelocity{0};  // this body's velocity minus the other's, just before the contact
  Vec3 impulse{0};           // impulse the contact applied to this body in the step it began
  std::vector<ContactPoint> contacts;
  Transform* transform() const;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  GameObject* gameObject() const;
  Transform* transform() const;
};

enum class QueryTriggerInteraction { Ignore, Collide };
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

enum RigidbodyConstraints : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 2,
  kFreezePositionY = 4,
  kFreezePositionZ = 8,
  kFreezeRotationX = 16,
  kFreezeRotationY = 32,
  kFreezeRotationZ = 64,
  kFreezePosition = 14,
  kFreezeRotation = 112,
  kFreezeAll = 126,
};

enum CollisionFlags : uint32_t { kCollisionNone = 0, kCollisionSides = 1, kCollisionAbove = 2, kCollisionBelow = 4 };

// A collision shape on a scene object. With a Rigidbody on the same object a solid collider
// becomes part of that body; otherwise it is static and follows its transform when game code
// moves it. Triggers never push; they report enter, stay and exit. Enable and disable it with
// SetEnabled; a disabled or deactivated collider leaves every trigger it was in.
class Collider : public Component {
 public:
  enum class Shape { Sphere, Box, Capsule };
  virtual Shape shape() const = 0;

  bool isTrigger() const { return trigger_; }
  void SetTrigger(bool on);
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& c);
  // The body this collider moves with: a Rigidbody on its object or an ancestor.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Internal: shape data for the world.
  struct ShapeDesc {
    Shape shape;
    Vec3 center;
    Vec3 halfExtents;  // box
    float radius;      // sphere, capsule
    float height;      // capsule, end to end
  };
  virtual ShapeDesc Describe() const = 0;

 protected:
  void ShapeChanged();
  PhysicsWorld* world() const { return world_; }

 private:
  friend class PhysicsWorld;
  bool trigger_ = false;
  Vec3 center_{0};
  physics_detail::ColliderProxy* proxy_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  uint32_t ignoredPairs_ = 0;  // pairs with this collider in the world's ignore list
};

class SphereCollider : public Collider {
 public:
  SphereCollider() = default;
  explicit SphereCollider(float radius, bool trigger = false) : radius_(radius) { SetTrigger(trigger); }
  Shape shape() const override { return Shape::Sphere; }
  float radius() const { return radius_; }
  void SetRadius(float r);
  ShapeDesc Describe() const override;

 private:
  float radius_ = 0.5f;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  explicit BoxCollider(const Vec3& size, bool trigger = false) : size_(size) { SetTrigger(trigger); }
  Shape shape() const override { return Shape::Box; }
  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& s);
  ShapeDesc Describe() const override;

 private:
  Vec3 size_{1};
};

// Upright capsule; height is end to end and never less than two radii.
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() = default;
  CapsuleCollider(float radius, float height, bool trigger = false) : radius_(radius), height_(height) {
    SetTrigger(trigger);
  }
  Shape shape() const override { return Shape::Capsule; }
  float radius() const { return radius_; }
  float height() const { return height_; }
  void SetRadius(float r);
  void SetHeight(float h);
  ShapeDesc Describe() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.f;
};

// A body moved only by Move: it slides along walls, climbs steps up to stepOffset and stays on
// the ground. Others collide with it as with a kinematic capsule. It is never rotated.
class CharacterController : public Collider {
 public:
  Shape shape() const override { return Shape::Capsule; }
  ShapeDesc Describe() const override;

  // Moves by `displacement` now; returns which sides touched something.
  uint32_t Move(const Vec3& displacement);
  bool isGrounded() const { return grounded_; }
  uint32_t collisionFlags() const { return flags_; }
  const Vec3& velocity() const { return velocity_; }

  float radius = 0.5f;
  float height = 2.f;
  float slopeLimit = 45.f;  // degrees
  float stepOffset = 0.3f;
  float skinWidth = 0.02f;
  float minMoveDistance = 0.f;
  // Size fields are picked up by the next Move or physics step.

 private:
  friend class PhysicsWorld;
  bool grounded_ = false;
  uint32_t flags_ = 0;
  Vec3 velocity_{0};
};

class Rigidbody : public Component {
 public:
  float mass() const { return mass_; }
  void SetMass(float m);
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool on);
  uint32_t constraints() const { return constraints_; }
  void SetConstraints(uint32_t c);

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vec3& w);
  void AddForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
  Vec3 position() const;
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);
  bool IsSleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  float mass_ = 1.f, drag_ = 0.f, angularDrag_ = 0.05f;
  bool useGravity_ = true, kinematic_ = false;
  uint32_t constraints_ = 0;
  Vec3 velocity_{0}, angularVelocity_{0};  // used while no world body exists
  Vec3 pendingForce_{0}, pendingTorque_{0};
  physics_detail::BodyProxy* proxy_ = nullptr;
  PhysicsWorld* world_ = nullptr;
};

// The physics scene. Steps at the runtime's fixed step, after FixedUpdate; game-side transform
// moves reach the bodies before the step and dynamic bodies write their poses back after it;
// then trigger and collision callbacks go to every component of both objects (disabled
// components included, so a callback can enable them). A trigger pair reports when at least one
// side moves with a Rigidbody or CharacterController; colliders of the same body never pair.
class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  void FixedStep(float dt) override;

  Vec3 gravity() const;
  void SetGravity(const Vec3& g);

  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = ~0u,
               QueryTriggerInteraction q = QueryTriggerInteraction::Ignore);
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                     float maxDistance = std::numeric_limits<float>::infinity(),
                                     uint32_t layerMask = ~0u,
                                     QueryTriggerInteraction q = QueryTriggerInteraction::Ignore);
  bool CheckSphere(const Vec3& center, float radius, uint32_t layerMask = ~0u,
                   QueryTriggerInteraction q = QueryTriggerInteraction::Ignore);
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, uint32_t layerMask = ~0u,
                                       QueryTriggerInteraction q = QueryTriggerInteraction::Ignore);

  void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  // Drops every ignored pair a collider takes part in (it is being destroyed).
  void ForgetIgnores(const Collider& c);
  size_t ignoredPairCount() const;
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  size_t colliderCount() const;
  // Trigger pairs overlapping after the last step.
  size_t triggerPairCount() const;

  // Internal, for the components.
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Rebuild(Collider* c);
  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);
  void BodyChanged(Rigidbody* rb);
  uint32_t MoveController(CharacterController* cc, const Vec3& displacement);
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Scene queries on the current runtime's physics world (no hit and no effect when there is none).
struct Physics {
  static constexpr uint32_t AllLayers = ~0u;
  static constexpr uint32_t DefaultRaycastLayers = ~(1u << 2);  // all but "Ignore Raycast"
  static PhysicsWorld* world();
  static Vec3 gravity();
  static void SetGravity(const Vec3& g);
  // A negative or NaN distance, or a zero direction, gives no hit.
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      uint32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::Ignore);
  static bool Raycast(const Vec3& origin, const Vec3& direction,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      uint32_t layerMask = DefaultRaycastLayers);
  static bool Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, uint32_t layerMask = DefaultRaycastLayers);
  static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance = std::numeric_limits<float>::infinity(),
                                            uint32_t layerMask = DefaultRaycastLayers);
  static bool CheckSphere(const Vec3& center, float radius, uint32_t layerMask = DefaultRaycastLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::Ignore);
  static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, uint32_t layerMask = AllLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::Ignore);
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
};

}  // namespace engine

/*
 * Keeps a Bullet world in step with scene objects and turns what touches into callbacks.
 * Registered components get proxies; a solid collider beside a Rigidbody becomes a child of that
 * body's compound shape, others get a collision object of their own. FixedStep pushes moved
 * transforms in, steps Bullet, writes dynamic poses back, collects trigger and contact events, and
 * delivers them last, since callbacks may change the world. Triggers stay outside Bullet's
 * broadphase and are found through two grids. Characters move at once, by sweeping their capsule.
 * Pairs are remembered under keys made from component ids.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SpatialGrid.h"

namespace engine {
namespace physics_detail {

// Conversions between the engine's math types and Bullet's. Quat is built with w first while
// btQuaternion takes it last, so the argument order in these helpers matters.
inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat gl(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
// Guards the entry points: one NaN handed to Bullet would spread into poses and bounds.
inline bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Stored as the user index of a Bullet object, and tells which proxy type its user pointer holds.
// An object with another index, such as a query's probe sphere, is not ours (see Mine).
enum ObjKind { kColliderObj = 1, kBodyObj = 2 };

// Index in the high half, generation in the low: index 3 with generation 2 gives
// 0x0000000300000002. ForgetIgnores splits keys the same way, so both must change together.
inline uint64_t Pack(SlotId id) { return (uint64_t(id.index) << 32) | id.gen; }

struct PairKey {
  uint64_t a, b;
  bool operator==(const PairKey&) const = default;
};
// Hash for contactPairs. Multiplying one half spreads its bits, so that pairs of neighbouring ids
// do not collapse onto a few values as with a plain XOR.
struct PairHash {
  size_t operator()(const PairKey& k) const { return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
};
// The smaller id goes first, so (7, 4) and (4, 7) give the same key and a pair is found from
// either side.
inline PairKey MakeKey(uint64_t x, uint64_t y) { return x < y ? PairKey{x, y} : PairKey{y, x}; }

// Pairs by key in one flat table (open addressing, linear probing, backward-shift erase): every
// overlapping trigger pair is looked up every step, and a node-based map spends that step on
// allocation and pointer chasing.
template <class V>
class FlatPairMap {
 public:
  // Walks from the key's home slot to the first free one. The loop ends because emplace keeps at
  // least half of the slots free. The pointer holds until the next emplace or erase, which may
  // move entries.
  V* find(const PairKey& k) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(k);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.key == k) return &s.value;
    }
  }
  const V* find(const PairKey& k) const { return const_cast<FlatPairMap*>(this)->find(k); }
  bool contains(const PairKey& k) const { return find(k) != nullptr; }
  // Does not look for an existing entry, so callers must have tried find first; a second copy
  // would outlive an erase.
  void emplace(const PairKey& k, const V& v) {
    // The table stays at most half full: the 33rd entry finds 64 slots, 66 > 64, and doubles them.
    // The first entry meets an empty table and creates it.
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Home(k);
    while (slots_[i].used) i = (i + 1) & mask_;
    slots_[i] = {k, v, true};
    ++size_;
  }
  bool erase(const PairKey& k) {
    if (slots_.empty()) return false;
    size_t i = Home(k);
    for (;; i = (i + 1) & mask_) {
      if (!slots_[i].used) return false;
      if (slots_[i].key == k) break;
    }
    // Pull later entries of the run back so no lookup meets a hole before its key.
    for (size_t j = (i + 1) & mask_; slots_[j].used; j = (j + 1) & mask_) {
      size_t h = Home(slots_[j].key);
      // An entry may fill the hole unless its home lies beyond it. With the hole at 6 and an entry
      // at 8, home 5 gives 3 >= 2 and it moves; home 7 gives 1 >= 2, so it stays, or its lookup
      // would start past it. The mask makes this hold across the end of the table.
      if (((j - h) & mask_) >= ((j - i) & mask_)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i].used = false;
    --size_;
    return true;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Runs in slot order, not in the order of insertion. The callback must not add or erase, since
  // both can move entries.
  template <class F>
  void ForEach(F&& f) const {
    for (const Slot& s : slots_)
      if (s.used) f(s.key, s.value);
  }

 private:
  struct Slot {
    PairKey key{0, 0};
    V value{};
    bool used = false;
  };
  size_t Home(const PairKey& k) const {
    // Mixes both halves, then folds high bits down, because the mask keeps only the low ones.
    uint64_t h = (k.a * 0x9E3779B97F4A7C15ull) ^ (k.b * 0xC2B2AE3D27D4EB4Full);
    return size_t(h ^ (h >> 29)) & mask_;
  }
  // The slot count stays a power of two, 64 at first, so that mask_ can replace a modulo. Homes
  // depend on the mask, so the entries are placed afresh.
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    size_ = 0;
    for (auto& s : old)
      if (s.used) emplace(s.key, s.value);
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0, size_ = 0;
};

struct BodyProxy;

// The world's record of one registered collider. It has either a Bullet object of its own (obj) or
// a place in a body's compound (body, child). Impl::proxies owns it; the component, Bullet's user
// pointer and BodyProxy::children hold plain pointers to it.
struct ColliderProxy {
  Collider* c = nullptr;
  SlotId id;
  uint64_t key = 0;
  CharacterController* cc = nullptr;
  // Fixed at registration; a change goes through Unregister and Register.
  bool trigger = false;
  // Shape data as last built, before scale. Comparing it with a fresh Describe shows when a
  // character has been resized.
  Collider::ShapeDesc desc{};
  // Declared before obj, so it is destroyed after the object that points to it.
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> obj;  // own object; empty while part of a body
  BodyProxy* body = nullptr;
  // Place in the body's children, which is also the compound's child index that Bullet reports
  // with a hit.
  int child = -1;
  int layer = 0;
  GameObject* owner = nullptr;  // object whose Rigidbody or CharacterController this moves with
  // The parent and scale as last seen; FixedStep and SyncOwn compare them with the transform to
  // find re-parented or rescaled colliders.
  Transform* parentSeen = nullptr;
  Vec3 scaleSeen{1};
  bool restless = false;  // stood still, then game code moved it: kept with what moves from now on
  uint32_t order = 0;     // place in the world's list, as of the last trigger collection
};

// The world's record of one registered Rigidbody. The Bullet body exists from the first rebuild
// on, but is in the world only while it has children.
struct BodyProxy {
  Rigidbody* rb = nullptr;
  SlotId id;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  // Bullet reads a kinematic body's pose from here, which is how a moved transform reaches it.
  btDefaultMotionState motion;
  std::vector<ColliderProxy*> children;
  bool inWorld = false;
  int layer = 0;
  Vec3 scaleSeen{1};
  // Velocity just before the step. Contact events need it, because the solver has changed the live
  // one by the time they are read.
  btVector3 preVel{0, 0, 0};
};

}  // namespace physics_detail

using namespace physics_detail;

namespace {

// Exact comparison is enough: fields nobody touched describe themselves with the same values.
bool SameDesc(const Collider::ShapeDesc& a, const Collider::ShapeDesc& b) {
  return a.shape == b.shape && a.center == b.center && a.halfExtents == b.halfExtents && a.radius == b.radius &&
         a.height == b.height;
}

// Builds the Bullet shape with the scale baked in; a mirrored scale counts by its size. Dimensions
// are kept at or above a small minimum, so flat or zero-scaled objects still have volume.
std::unique_ptr<btCollisionShape> MakeShape(const Collider::ShapeDesc& d, const Vec3& scaleIn) {
  Vec3 s = glm::abs(scaleIn);
  switch (d.shape) {
    case Collider::Shape::Sphere:
      // A sphere cannot be stretched, so the largest axis decides: radius 0.5 under scale (1, 3,
      // 2) gives 1.5.
      return std::make_unique<btSphereShape>(std::max(1e-3f, d.radius * std::max({s.x, s.y, s.z})));
    case Collider::Shape::Box:
      return std::make_unique<btBoxShape>(bt(glm::max(d.halfExtents * s, Vec3(1e-3f))));
    case Collider::Shape::Capsule: {
      float r = std::max(1e-3f, d.radius * std::max(s.x, s.z));
      // Bullet's capsule takes the length between the cap centres: radius 0.5 and height 2 give 1.
      // A capsule squashed flat ends as a sphere, with length 0.
      float h = std::max(d.height * s.y, 2 * r);
      return std::make_unique<btCapsuleShape>(r, h - 2 * r);
    }
  }
  return nullptr;
}

// Whether a sphere touches one of the primitive shapes this world makes. Exact, and much cheaper
// than a general convex test, which every trigger would otherwise run against every neighbour.
// Returns -1 when the shape is not one it knows.
int SphereTouches(const btVector3& c, btScalar r, const btCollisionShape* shape, const btTransform& at) {
  switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      btScalar rr = r + static_cast<const btSphereShape*>(shape)->getRadius();
      return (c - at.getOrigin()).length2() <= rr * rr;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* cap = static_cast<const btCapsuleShape*>(shape);
      btVector3 axis = at.getBasis().getColumn(cap->getUpAxis()) * cap->getHalfHeight();
      btVector3 a = at.getOrigin() - axis, ab = 2 * axis;
      // Projects the centre onto the capsule's axis and clamps it to the ends. The lower bound on
      // the divisor covers a capsule of zero length, whose axis is a single point.
      btScalar t = std::clamp((c - a).dot(ab) / std::max(ab.length2(), btScalar(1e-12)), btScalar(0), btScalar(1));
      btScalar rr = r + cap->getRadius();
      return (c - (a + ab * t)).length2() <= rr * rr;
    }
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      btVector3 local = at.invXform(c);
      // In box space, how far the centre lies outside on each axis, zero if within. A centre at
      // (3, 0, 0) against half extents of 1 gives 2, so spheres from radius 2 up touch.
      btVector3 d(std::max(std::abs(local.x()) - h.x(), btScalar(0)), std::max(std::abs(local.y()) - h.y(), btScalar(0)),
                  std::max(std::abs(local.z()) - h.z(), btScalar(0)));
      return d.length2() <= r * r;
    }
    default:
      return -1;
  }
}

// One callback to send, gathered while the step's results are read and delivered afterwards. The
// ids let Deliver drop an event whose collider an earlier callback destroyed.
struct Event {
  // Enter, Stay and Exit must keep this order: DeliverTrigger indexes its table of names with
  // them.
  enum Kind { Enter, Stay, Exit, Hit } kind;
  SlotId a, b;
  Collider* ca;
  Collider* cb;
  Collision forA, forB;  // Hit only
  uint32_t pair = ~0u;   // Enter and Stay: the trigger pair's place in the world's list
};

}  // namespace

// The Bullet world, the proxies and the pair tables. Declaration order matters: dispatcher,
// broadphase and solver come before the world that uses them, and so are destroyed after it.
struct PhysicsWorld::Impl {
  struct Filter : btOverlapFilterCallback {
    Impl* w = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
          !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
      auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
      // Only a dynamic body gets a response or a collision event, so pairs of props, walls and
      // character bodies are never worth a narrowphase (characters sweep on their own).
      if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) return false;
      // Spares a walk over the children of both objects while no pair is ignored.
      if (w->ignored.empty()) return true;
      return !w->IgnoredObjects(o0, o1);
    }
  };

  // Bullet's default pools hold 4096 contact manifolds and algorithms, touched up front (over 4 MB).
  // Only pairs with a dynamic body reach the narrowphase here, far fewer; past its pool Bullet
  // allocates on demand.
  static btDefaultCollisionConstructionInfo PoolsSizedToTheArena() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration config{PoolsSizedToTheArena()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Filter filter;

  // Held by pointer, so components, Bullet objects and child lists can keep plain pointers to the
  // proxies while these vectors grow.
  std::vector<std::unique_ptr<ColliderProxy>> proxies;
  std::vector<std::unique_ptr<BodyProxy>> bodies;
  // One row per layer with a bit for each layer it meets. IgnoreLayerCollision edits both rows,
  // which keeps the matrix symmetric.
  uint32_t matrix[32];
  // The stored value is unused; presence of the key is the information. ignoredPairs_ on a
  // collider counts the entries it takes part in.
  FlatPairMap<char> ignored;

  // Two colliders in touch. stamp is the step that last saw them so; an older one means they have
  // parted.
  struct PairState {
    SlotId a, b;
    Collider* ca;
    Collider* cb;
    uint64_t stamp;
  };
  // Trigger pairs in the order they began, so callbacks run in a stable order; a pair that ends
  // is marked dead and dropped from the key table at once, from the list now and then.
  struct TriggerPair {
    PairState s;
    PairKey key;
    bool live;
  };
  std::vector<TriggerPair> triggerList;
  FlatPairMap<uint32_t> triggerPairs;  // key -> place in triggerList
  size_t deadPairs = 0;
  // Solid pairs that touched in the last step, kept so that a lasting contact gives one
  // OnCollisionEnter.
  std::unordered_map<PairKey, PairState, PairHash> contactPairs;
  uint64_t stamp = 0;

  Impl() {
    // Until told otherwise, every layer meets every layer.
    for (auto& m : matrix) m = ~0u;
    filter.w = this;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Colliders without a body are re-boxed when their transform changes (SyncOwn), so the step
    // only needs to refresh moving bodies.
    world.setForceUpdateAllAabbs(false);
    // Pairs are then searched together in the collision pass instead of at each insertion or move.
    broadphase.m_deferedcollide = true;
  }

  // The proxies are declared after the world and so are freed before it; their objects must leave
  // it first. Clearing the components' pointers lets a later OnDisable or setter find no world and
  // do nothing.
  ~Impl() {
    for (auto& p : proxies) {
      if (p->obj && p->obj->getBroadphaseHandle()) world.removeCollisionObject(p->obj.get());
      p->c->proxy_ = nullptr;
      p->c->world_ = nullptr;
    }
    for (auto& b : bodies) {
      if (b->inWorld) world.removeRigidBody(b->body.get());
      b->rb->proxy_ = nullptr;
      b->rb->world_ = nullptr;
    }
  }

  // --- lookups --------------------------------------------------------------------------------
  static ColliderProxy* Resolve(const btCollisionObject* o, int index) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderObj) return static_cast<ColliderProxy*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObj) {
      auto* b = static_cast<BodyProxy*>(o->getUserPointer());
      if (b->children.empty()) return nullptr;
      // A hit without a usable child index, such as -1, is credited to the body's first collider.
      return index >= 0 && index < int(b->children.size()) ? b->children[index] : b->children[0];
    }
    return nullptr;
  }
  // LayerOf and OwnerOf take the user pointer for a BodyProxy unless the index says collider, so
  // callers test Mine first.
  static int LayerOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObj) return static_cast<ColliderProxy*>(o->getUserPointer())->layer;
    return static_cast<BodyProxy*>(o->getUserPointer())->layer;
  }
  // BodyFor keeps triggers out of bodies, so a body's object counts as solid.
  static bool IsTrigger(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObj && static_cast<ColliderProxy*>(o->getUserPointer())->trigger;
  }
  static GameObject* OwnerOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObj) return static_cast<ColliderProxy*>(o->getUserPointer())->owner;
    return &static_cast<BodyProxy*>(o->getUserPointer())->rb->gameObject();
  }
  static bool Mine(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObj || o->getUserIndex() == kBodyObj;
  }
  bool Ignored(const ColliderProxy* a, const ColliderProxy* b) const {
    // Most colliders ignore nothing: their count settles it without a lookup.
    return a->c->ignoredPairs_ && b->c->ignoredPairs_ && ignored.find(MakeKey(a->key, b->key));
  }
  // True when one collider of a ignores one of b. Bullet pairs whole objects, so for compound
  // bodies a single ignored child pair drops the entire pair.
  bool IgnoredObjects(const btCollisionObject* a, const btCollisionObject* b) const {
    // Gives both kinds of object the same form, an array of colliders: a lone collider goes into
    // the caller's one-element buffer, a body lends its children.
    auto list = [](const btCollisionObject* o, ColliderProxy** buf, size_t& n) -> ColliderProxy** {
      if (o->getUserIndex() == kColliderObj) {
        buf[0] = static_cast<ColliderProxy*>(o->getUserPointer());
        n = 1;
        return buf;
      }
      if (o->getUserIndex() == kBodyObj) {
        auto& ch = static_cast<BodyProxy*>(o->getUserPointer())->children;
        n = ch.size();
        return ch.data();
      }
      n = 0;
      return buf;
    };
    ColliderProxy *ba[1], *bb[1];
    size_t na, nb;
    ColliderProxy** la = list(a, ba, na);
    ColliderProxy** lb = list(b, bb, nb);
    for (size_t i = 0; i < na; ++i)
      for (size_t j = 0; j < nb; ++j)
        if (Ignored(la[i], lb[j])) return true;
    return false;
  }
  // Null for a collider whose body is not in the world.
  btCollisionObject* ObjectOf(ColliderProxy* p) {
    if (p->obj) return p->obj.get();
    return p->body && p->body->inWorld ? p->body->body.get() : nullptr;
  }

  // Finds what the collider moves with: the nearest object, its own included, with a registered
  // Rigidbody or CharacterController, or null if it stands by itself. An unregistered component
  // has no proxy_ and is passed over. A character is its own owner.
  GameObject* ComputeOwner(ColliderProxy* p) {
    if (p->cc) return &p->c->gameObject();
    for (Transform* t = &p->c->transform(); t; t = t->parent()) {
      GameObject& go = t->gameObject();
      for (auto& comp : go.components()) {
        if (comp->destroyed()) continue;
        if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->proxy_) return &go;
        if (auto* cc = dynamic_cast<CharacterController*>(comp.get()); cc && cc->proxy_) return &go;
      }
    }
    return nullptr;
  }
  void SetOwner(ColliderProxy* p, GameObject* owner) {
    if (p->owner == owner) return;
    p->owner = owner;
    staticDirty = true;  // it joins or leaves what stands still
  }
  // Needed when a body or character arrives or leaves, since colliders at any depth below it may
  // then move with something else.
  void RefreshOwnersUnder(GameObject& root) {
    for (auto& p : proxies) {
      Transform& t = p->c->transform();
      if (&t == &root.transform() || t.IsChildOf(&root.transform())) SetOwner(p.get(), ComputeOwner(p.get()));
    }
  }

  // --- placement ------------------------------------------------------------------------------
  btTransform Pose(ColliderProxy* p) {
    Transform& t = p->c->transform();
    // Characters ignore rotation and scale: the capsule stays upright and at its stated size.
    if (p->cc) return btTransform(btQuaternion::getIdentity(), bt(t.position() + p->desc.center));
    Quat r = t.rotation();
    // The centre is in local space, so it is scaled, then turned, then moved. Unrotated and under
    // scale 2, centre (0, 1, 0) lies 2 above the object's position.
    Vec3 pos = t.position() + r * (p->desc.center * t.lossyScale());
    return btTransform(bt(r), bt(pos));
  }
  static btTransform BodyPose(BodyProxy* b) {
    Transform& t = b->rb->transform();
    return btTransform(bt(t.rotation()), bt(t.position()));
  }

  void AddOwn(ColliderProxy* p) {
    // Triggers stay out of Bullet's broadphase: they never pair there (their mask is empty), yet
    // every big moving volume in its tree costs pair-finding work each step. The step finds what
    // they touch through its own grid (CollectTriggers).
    if (p->trigger) return;
    // Bullet's group is one bit for the layer (layer 3 gives 8), its mask the row of layers that
    // one meets. Bullet copies both when the object is added, so a later change needs Readd.
    int group = 1 << p->layer;
    int mask = p->trigger ? 0 : int(matrix[p->layer]);
    world.addCollisionObject(p->obj.get(), group, mask);
  }
  void RemoveOwn(ColliderProxy* p) {
    // The handle exists only while the object is in the world, so this may also be called for a
    // trigger or an object already removed.
    if (p->obj && p->obj->getBroadphaseHandle()) world.removeCollisionObject(p->obj.get());
  }

  // Gives the collider a Bullet object of its own, kinematic for a character and static otherwise.
  // It expects that none is in the world yet; callers that replace one run DestroyOwn first.
  void CreateOwn(ColliderProxy* p) {
    p->scaleSeen = p->cc ? Vec3(1) : p->c->transform().lossyScale();
    p->shape = MakeShape(p->desc, p->scaleSeen);
    p->obj = std::make_unique<btCollisionObject>();
    p->obj->setCollisionShape(p->shape.get());
    p->obj->setUserPointer(p);
    p->obj->setUserIndex(kColliderObj);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (p->cc) {
      flags = btCollisionObject::CF_KINEMATIC_OBJECT;
      // Keeps the character counted as active, so that the step goes on refreshing its bounds.
      p->obj->setActivationState(DISABLE_DEACTIVATION);
    } else {
      p->obj->setActivationState(ISLAND_SLEEPING);
    }
    if (p->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    p->obj->setCollisionFlags(flags);
    p->obj->setWorldTransform(Pose(p));
    AddOwn(p);
    StaticChanged(p);
  }

  void DestroyOwn(ColliderProxy* p) {
    // The static grid keeps plain pointers to objects, so it is marked for rebuilding before this
    // one goes.
    StaticChanged(p);
    RemoveOwn(p);
    p->obj.reset();
    p->shape.reset();
  }

  // The Rigidbody whose compound the collider joins. It looks on the same object only, unlike
  // ComputeOwner, which climbs: a solid on a child object keeps its own Bullet object and follows
  // the body's transform.
  static Rigidbody* BodyFor(ColliderProxy* p) {
    if (p->trigger || p->cc) return nullptr;
    for (auto& comp : p->c->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && !rb->destroyed() && rb->proxy_) return rb;
    return nullptr;
  }

  void Place(ColliderProxy* p) {
    if (Rigidbody* rb = BodyFor(p)) {
      p->body = rb->proxy_;
      p->body->children.push_back(p);
      // Inertia and bounds depend on the whole set of children, so adding one means a rebuild.
      RebuildBody(p->body);
    } else {
      CreateOwn(p);
    }
  }

  void Unplace(ColliderProxy* p) {
    if (p->body) {
      BodyProxy* b = p->body;
      // The child leaves the list before the rebuild, which would otherwise give it a new shape
      // and keep it in the body.
      std::erase(b->children, p);
      p->body = nullptr;
      p->child = -1;
      p->shape.reset();
      RebuildBody(b);
    } else {
      DestroyOwn(p);
    }
  }

  // Copies the component's settings to the Bullet body. It needs b->compound in place, as inertia
  // and the sweep radius come from it, and runs while the body is out of the world.
  void ApplyBodySettings(BodyProxy* b) {
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    // Both bits are cleared first: setMassProps with mass 0 also marks a body static, and that
    // must not linger when it turns dynamic.
    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb->kinematic_) {
      body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setMassProps(0, btVector3(0, 0, 0));
      body->setActivationState(DISABLE_DEACTIVATION);
    } else {
      body->setCollisionFlags(flags);
      btVector3 inertia(0, 0, 0);
      float m = std::max(1e-4f, rb->mass_);
      b->compound->calculateLocalInertia(m, inertia);
      body->setMassProps(m, inertia);
      // setActivationState does not leave DISABLE_DEACTIVATION, so a body that was kinematic needs
      // the forced form before it can fall asleep again.
      if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
      body->activate(true);
    }
    body->updateInertiaTensor();
    int bflags = body->getFlags();
    if (rb->useGravity_) {
      body->setFlags(bflags & ~BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(world.getGravity());
    } else {
      // The flag keeps the world from giving this body its own gravity when the body is added or
      // the world's gravity changes.
      body->setFlags(bflags | BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(btVector3(0, 0, 0));
    }
    // Bullet takes damping as a fraction from 0 to 1, hence the clamps.
    body->setDamping(std::clamp(rb->drag_ * 0.02f, 0.f, 1.f) , std::clamp(rb->angularDrag_, 0.f, 1.f));
    uint32_t c = rb->constraints_;
    // A factor of 0 cancels motion on that axis. Constraints of 80 (16 + 64) give the angular
    // factor (0, 1, 0), so the body turns about Y alone.
    body->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    body->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
    // Thrown bombs are small and fast: sweep them so they cannot pass through walls.
    btVector3 center;
    btScalar radius;
    b->compound->getBoundingSphere(center, radius);
    // A body with bounding radius 0.2 is swept as a sphere of 0.1 once a step moves it by more
    // than 0.1.
    body->setCcdMotionThreshold(radius * 0.5f);
    body->setCcdSweptSphereRadius(radius * 0.5f);
  }

  // Takes the body out of the world, gives it a new compound from its children, places it at its
  // transform and puts it back. Settings, layer, scale and children all go through here, because
  // Bullet fixes filter bits and found pairs when a body is added.
  void RebuildBody(BodyProxy* b) {
    // Read before the removal: a body in the world holds its current velocity, otherwise the
    // component does.
    btVector3 vel = b->inWorld ? b->body->getLinearVelocity() : bt(b->rb->velocity_);
    btVector3 ang = b->inWorld ? b->body->getAngularVelocity() : bt(b->rb->angularVelocity_);
    if (b->inWorld) {
      world.removeRigidBody(b->body.get());
      b->inWorld = false;
    }
    b->layer = b->rb->gameObject().layer();
    b->scaleSeen = b->rb->transform().lossyScale();
    // The false leaves out the compound's own bounding tree; children are then tested one by one.
    auto compound = std::make_unique<btCompoundShape>(false, int(b->children.size()));
    for (size_t i = 0; i < b->children.size(); ++i) {
      ColliderProxy* p = b->children[i];
      p->shape = MakeShape(p->desc, b->scaleSeen);
      p->child = int(i);
      p->layer = b->layer;
      // Scale goes into the shape and the offset, because a Bullet body has none of its own. The
      // children are not rotated, as they sit on the body's object.
      compound->addChildShape(btTransform(btQuaternion::getIdentity(), bt(p->desc.center * b->scaleSeen)), p->shape.get());
    }
    btTransform pose = BodyPose(b);
    b->motion.setWorldTransform(pose);
    // The Bullet body survives rebuilds and just takes the new compound. The mass of 1 given at
    // creation is replaced by ApplyBodySettings once there are children.
    if (!b->body) {
      btRigidBody::btRigidBodyConstructionInfo info(1, &b->motion, compound.get());
      info.m_friction = 0.6f;
      info.m_restitution = 0.f;
      b->body = std::make_unique<btRigidBody>(info);
      b->body->setUserPointer(b);
      b->body->setUserIndex(kBodyObj);
    } else {
      b->body->setCollisionShape(compound.get());
    }
    // The old compound is freed here, after the body has stopped pointing to it.
    b->compound = std::move(compound);
    b->body->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the difference to this pose, so a stale one
    // would count as motion.
    b->body->setInterpolationWorldTransform(pose);
    if (b->children.empty()) {
      // A body without a solid collider only marks its object as moving (triggers pair with it).
      b->rb->velocity_ = gl(vel);
      b->rb->angularVelocity_ = gl(ang);
      return;
    }
    ApplyBodySettings(b);
    world.addRigidBody(b->body.get(), 1 << b->layer, int(matrix[b->layer]));
    b->inWorld = true;
    if (!b->rb->kinematic_) {
      // Kinematic bodies get their velocity from their changing pose, so none is restored for
      // them.
      b->body->setLinearVelocity(vel);
      b->body->setAngularVelocity(ang);
    }
  }

  // Applies a new layer or matrix row. A collider inside a body has no filter bits of its own, so
  // the body is rebuilt, which rereads its layer.
  void Readd(ColliderProxy* p) {
    if (p->body) {
      RebuildBody(p->body);
      return;
    }
    RemoveOwn(p);
    p->layer = p->c->gameObject().layer();
    AddOwn(p);
    StaticChanged(p);
  }

  // Carries a moved transform into the collider's own object. A changed scale needs a new shape;
  // position and rotation need just a new pose and refreshed bounds.
  void SyncOwn(ColliderProxy* p) {
    if (!p->cc) {
      Vec3 s = p->c->transform().lossyScale();
      if (s != p->scaleSeen) {
        p->scaleSeen = s;
        p->shape = MakeShape(p->desc, s);
        RemoveOwn(p);
        p->obj->setCollisionShape(p->shape.get());
        AddOwn(p);
      }
    }
    const btTransform pose = Pose(p);
    // A turning statue's view would re-sort the still grid every step. (A first sync after
    // creation, or a write of the same pose, is no move.)
    if (StandsStill(p) && !(pose == p->obj->getWorldTransform())) {
      // From here on the collider belongs to the moving grid, which is rebuilt at each collection;
      // one more static rebuild drops it from the other.
      p->restless = true;
      staticDirty = true;
    }
    p->obj->setWorldTransform(pose);
    if (p->obj->getBroadphaseHandle()) world.updateSingleAabb(p->obj.get());
  }

  // --- callbacks ------------------------------------------------------------------------------
  // Every component of the object present when the call began, while the object stays active;
  // with `stayFrom` (a layer), only those whose OnTriggerStay, the call that runs every step,
  // hears that layer.
  template <class F>
  static void ToObject(Collider* self, const char* what, F&& f, int stayFrom = -1) {
    GameObject& go = self->gameObject();
    const bool stayOnly = stayFrom >= 0;
    if (!go.activeInHierarchy() || go.destroyed() || (stayOnly && !go.hearsTriggerStayFrom(stayFrom))) return;
    Runtime& rt = go.runtime();
    SlotId goId = go.id();
    // Callbacks only append components, so the first n stay where they are.
    const size_t n = go.components().size();
    bool called = false;  // only a callback can destroy or deactivate the object
    for (size_t i = 0; i < n; ++i) {
      // The id is looked up before go is used, because a callback may have left the reference
      // dead.
      if (called && (!rt.LookupObject(goId) || !go.activeInHierarchy())) return;
      const auto& list = go.components();
      if (i >= list.size()) return;
      Component* c = list[i].get();
      if (c->destroyed() || (stayOnly && !c->hearsTriggerStayFrom(stayFrom))) continue;
      called = true;
      rt.Guard(c, what, [&] { f(*c); });
    }
  }

  // Tells the objects of both colliders, that of a first. The kind must not be Hit, which has no
  // entry in names.
  static void DeliverTrigger(Event::Kind k, Collider* a, Collider* b) {
    const char* names[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
    auto call = [k](Component& c, Collider& other) {
      if (k == Event::Enter) c.OnTriggerEnter(other);
      else if (k == Event::Stay) c.OnTriggerStay(other);
      else c.OnTriggerExit(other);
    };
    // Stay alone is filtered by layer, each side by the layer of the other; -1 lets Enter and Exit
    // through unfiltered.
    const bool stay = k == Event::Stay;
    Runtime& rt = a->runtime();
    SlotId ida = detail::IdOf(a), idb = detail::IdOf(b);
    ToObject(a, names[k], [&](Component& c) {
      // Looked up again for each component, because the one before may have destroyed the other
      // collider.
      if (Component* other = rt.LookupComponent(idb)) call(c, *static_cast<Collider*>(other));
    }, stay ? b->gameObject().layer() : -1);
    // Callbacks on a may have destroyed b, and then there is nobody left to tell.
    if (!rt.LookupComponent(idb)) return;
    ToObject(b, names[k], [&](Component& c) {
      if (Component* other = rt.LookupComponent(ida)) call(c, *static_cast<Collider*>(other));
    }, stay ? a->gameObject().layer() : -1);
  }

  void Deliver(std::vector<Event>& events) {
    for (auto& e : events) {
      Runtime& rt = e.ca->gameObject().runtime();
      // Checked per event, since the callbacks of earlier ones may have destroyed a collider.
      if (!rt.LookupComponent(e.a) || !rt.LookupComponent(e.b)) continue;
      if (e.kind == Event::Hit) {
        ToObject(e.ca, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(e.forA); });
        if (rt.LookupComponent(e.b) && rt.LookupComponent(e.a))
          ToObject(e.cb, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(e.forB); });
        continue;
      }
      // An earlier callback may have disabled one side; its exit was delivered then.
      if (e.kind != Event::Exit && !triggerList[e.pair].live) continue;
      DeliverTrigger(e.kind, e.ca, e.cb);
    }
  }

  // --- trigger and contact tracking ------------------------------------------------------------
  struct TriggerHits : btCollisionWorld::ContactResultCallback {
    Impl* w;
    ColliderProxy* self;
    std::vector<std::pair<const btCollisionObject*, int>> found;
    bool needsCollision(btBroadphaseProxy* bp) const override {
      return Accepts(static_cast<const btCollisionObject*>(bp->m_clientObject));
    }
    // The pair rules that need no geometry. Two null owners mean that both stand still, equal
    // owners that both move as one.
    bool Accepts(const btCollisionObject* o) const {
      if (o == self->obj.get() || !Mine(o)) return false;
      if (!(w->matrix[self->layer] & (1u << LayerOf(o)))) return false;
      GameObject* other = OwnerOf(o);
      if (!self->owner && !other) return false;
      if (self->owner && self->owner == other) return false;
      return true;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int ia,
                             const btCollisionObjectWrapper* b, int, int ib) override {
      // contactTest also reports separated points.
      if (cp.getDistance() > 0) return 0;
      // Bullet may report the trigger as either side, and the other one is wanted. The child index
      // comes from the contact, or from the wrapper when the contact has none.
      if (a->getCollisionObject() == self->obj.get())
        found.emplace_back(b->getCollisionObject(), ib >= 0 ? ib : b->m_index);
      else
        found.emplace_back(a->getCollisionObject(), ia >= 0 ? ia : a->m_index);
      return 0;
    }
  };

  // Records a touching pair and queues Enter if it is new, Stay if it lasts. The same pair can
  // turn up twice in a step, from both triggers or through several contact points; the stamp makes
  // the second sighting do nothing.
  void MarkTrigger(ColliderProxy* p, ColliderProxy* q, std::vector<Event>& events) {
    PairKey k = MakeKey(p->key, q->key);
    uint32_t* at = triggerPairs.find(k);
    if (!at) {
      // List and table change together: triggerPairs must map each live key to its place in
      // triggerList.
      const uint32_t i = uint32_t(triggerList.size());
      triggerList.push_back({PairState{p->id, q->id, p->c, q->c, stamp}, k, true});
      triggerPairs.emplace(k, i);
      events.push_back({Event::Enter, p->id, q->id, p->c, q->c, {}, {}, i});
    } else if (PairState* st = &triggerList[*at].s; st->stamp != stamp) {
      st->stamp = stamp;
      // The per-step call goes only to overriders that hear the other side's layer; a pair with
      // none on either side has nothing to send.
      const GameObject& pg = p->c->gameObject();
      const GameObject& qg = q->c->gameObject();
      if (pg.hearsTriggerStayFrom(qg.layer()) || qg.hearsTriggerStayFrom(pg.layer()))
        events.push_back({Event::Stay, st->a, st->b, st->ca, st->cb, {}, {}, *at});
    }
  }

  // The broadphase finds the candidates, SphereTouches decides: hit(object, child) for every
  // primitive of an accepted object that the sphere touches. False when a shape was met that
  // SphereTouches does not know; the caller then asks Bullet instead.
  template <class Accept, class Hit>
  bool ForSphereTouching(const btVector3& c, btScalar r, Accept accept, Hit hit) {
    struct Candidates : btBroadphaseAabbCallback {
      const btVector3& c;
      btScalar r;
      Accept& accept;
      Hit& hit;
      bool known = true;
      Candidates(const btVector3& c_, btScalar r_, Accept& a, Hit& h) : c(c_), r(r_), accept(a), hit(h) {}
      bool process(const btBroadphaseProxy* bp) override {
        auto* o = static_cast<const btCollisionObject*>(bp->m_clientObject);
        if (!accept(bp)) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
          auto* compound = static_cast<const btCompoundShape*>(shape);
          for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            int t = SphereTouches(c, r, compound->getChildShape(i), o->getWorldTransform() * compound->getChildTransform(i));
            // One unknown shape spoils the result, but the search goes on; the caller throws away
            // what was found.
            known &= t >= 0;
            if (t > 0) hit(o, i);
          }
          return true;
        }
        int t = SphereTouches(c, r, shape, o->getWorldTransform());
        known &= t >= 0;
        if (t > 0) hit(o, -1);
        return true;
      }
    } cand(c, r, accept, hit);
    btVector3 ext(r, r, r);
    broadphase.aabbTest(c - ext, c + ext, cand);
    return cand.known;
  }

  // --- the trigger grids ---------------------------------------------------------------------
  // Every collider the world holds (triggers, solids, bodies), by its exact bounds, in two grids:
  // what stands still by itself (props, walls, pads; re-sorted only when one of them changes)
  // and what moves with a body (rebuilt every step, after the poses settle). Cells of about a
  // bot's view across keep the lists short.
  static constexpr float kGridCell = 8.f;
  static constexpr float kGridPad = 0.05f;  // bounds are only a first cut: the exact tests decide
  SpatialGrid staticGrid, movingGrid;
  // Grid entry i stands for object i in these lists, so a grid and its list are filled and cleared
  // together.
  std::vector<btCollisionObject*> staticObjects, movingObjects;
  bool staticDirty = true;
  // Result of the latest Query, kept to reuse its memory. TouchingOf reads it, so each Query is
  // followed by its own pass before the next.
  std::vector<uint32_t> candidates;

  static SpatialGrid::Box GridBox(const btVector3& mn, const btVector3& mx, float pad) {
    return {{mn.x() - pad, mn.y() - pad, mn.z() - pad}, {mx.x() + pad, mx.y() + pad, mx.z() + pad}};
  }
  static SpatialGrid::Box BoundsOf(const btCollisionObject* o, float pad) {
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    return GridBox(mn, mx, pad);
  }
  static bool SphereTrigger(const ColliderProxy* p) {
    return p->shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
  }
  // Moves only when game code moves it (a SyncOwn) and has not been moved yet.
  static bool StandsStill(const ColliderProxy* p) { return !p->cc && !p->owner && !p->restless; }
  // Changes to what moves need no flag, because that grid is filled anew at each collection.
  void StaticChanged(const ColliderProxy* p) {
    if (StandsStill(p)) staticDirty = true;
  }

  void BuildGrids() {
    auto add = [](SpatialGrid& g, std::vector<btCollisionObject*>& objs, btCollisionObject* o, int layer) {
      g.Add(BoundsOf(o, kGridPad), 1u << layer);
      objs.push_back(o);
    };
    if (staticDirty) {
      staticGrid.Clear();
      staticObjects.clear();
      // Triggers have no broadphase handle, so their flag lets them in; for a solid the handle
      // shows that it is in the world.
      for (auto& p : proxies)
        if (p->obj && (p->trigger || p->obj->getBroadphaseHandle()) && StandsStill(p.get()))
          add(staticGrid, staticObjects, p->obj.get(), p->layer);
      staticGrid.Build(kGridCell);
      staticDirty = false;
    }
    movingGrid.Clear();
    movingObjects.clear();
    for (auto& p : proxies)
      if (p->obj && (p->trigger || p->obj->getBroadphaseHandle()) && !StandsStill(p.get()))
        add(movingGrid, movingObjects, p->obj.get(), p->layer);
    // Bodies count as moving even when kinematic or asleep. Their child colliders have no obj, so
    // a body enters once, as a whole.
    for (auto& b : bodies)
      if (b->inWorld) add(movingGrid, movingObjects, b->body.get(), b->layer);
    movingGrid.Build(kGridCell);
  }

  // What trigger p touches, as (object, child): what stands still first, then what moves, each
  // in the order the world holds them. Sphere triggers are tested exactly against the
  // primitives, other shapes through Bullet's pair test.
  void FindTouching(ColliderProxy* p, TriggerHits& hits) {
    btCollisionObject* self = p->obj.get();
    const bool sphere = SphereTrigger(p);
    const btVector3 c = self->getWorldTransform().getOrigin();
    const btScalar r = sphere ? static_cast<const btSphereShape*>(p->shape.get())->getRadius() : 0;
    // A sphere's box comes straight from its radius. No pad is added, because the stored boxes
    // already have one.
    SpatialGrid::Box q = sphere ? GridBox(c - btVector3(r, r, r), c + btVector3(r, r, r), 0) : BoundsOf(self, 0);
    // Two colliders that both stand still never pair.
    if (p->owner) {
      staticGrid.Query(q, matrix[p->layer], candidates);
      TouchingOf(p, c, r, sphere, staticObjects, hits);
    }
    movingGrid.Query(q, matrix[p->layer], candidates);
    TouchingOf(p, c, r, sphere, movingObjects, hits);
  }

  void TouchingOf(ColliderProxy* p, const btVector3& c, btScalar r, bool sphere,
                  const std::vector<btCollisionObject*>& objects, TriggerHits& hits) {
    btCollisionObject* self = p->obj.get();
    for (uint32_t i : candidates) {
      btCollisionObject* o = objects[i];
      if (o == self) continue;
      if (sphere && o->getUserIndex() == kColliderObj) {
        // Two sphere triggers meet the same way from either side, and the one the world holds
        // first has already looked this step.
        auto* q = static_cast<const ColliderProxy*>(o->getUserPointer());
        if (q->trigger && q->order < p->order && SphereTrigger(q)) continue;
      }
      if (!hits.Accepts(o)) continue;
      if (sphere) {
        const btCollisionShape* shape = o->getCollisionShape();
        bool known = true;
        const size_t before = hits.found.size();
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
          auto* compound = static_cast<const btCompoundShape*>(shape);
          for (int k = 0; k < compound->getNumChildShapes() && known; ++k) {
            int t = SphereTouches(c, r, compound->getChildShape(k), o->getWorldTransform() * compound->getChildTransform(k));
            known = t >= 0;
            if (t > 0) hits.found.emplace_back(o, k);
          }
        } else {
          int t = SphereTouches(c, r, shape, o->getWorldTransform());
          known = t >= 0;
          if (t > 0) hits.found.emplace_back(o, -1);
        }
        if (known) continue;
        // Children found before the unknown shape are dropped again, since Bullet's test below
        // reports the whole object.
        hits.found.resize(before);
      }
      // Calls back into hits.addSingleResult, which appends to the same list.
      world.contactPairTest(self, o, hits);
    }
  }

  // Pairs where neither object has a component that overrides a trigger call are not tracked.
  static bool Heard(const ColliderProxy* p) { return p->c->gameObject().hasTriggerHandlers(); }

  // One step's trigger work: number the proxies, sort the grids, test each trigger, then end the
  // pairs that were not stamped. The stamp must have been raised and the poses settled beforehand.
  void CollectTriggers(std::vector<Event>& events) {
    bool any = false;
    for (size_t i = 0; i < proxies.size(); ++i) {
      proxies[i]->order = uint32_t(i);
      any |= proxies[i]->trigger && proxies[i]->obj;
    }
    // With no trigger left, the list is still walked while it holds entries, so that the last
    // pairs can end.
    if (!any && triggerList.empty()) return;
    CompactTriggerPairs();
    if (any) BuildGrids();
    TriggerHits hits;
    hits.w = this;
    for (size_t i = 0; i < proxies.size(); ++i) {
      ColliderProxy* p = proxies[i].get();
      if (!p->trigger || !p->obj) continue;
      hits.self = p;
      hits.found.clear();
      FindTouching(p, hits);
      // Asked once per trigger: if its own object listens, the other side need not.
      const bool heard = Heard(p);
      for (auto& [o, idx] : hits.found) {
        ColliderProxy* q = Resolve(o, idx);
        if (!q || q == p || (p->owner && p->owner == q->owner)) continue;
        if (!heard && !Heard(q)) continue;
        if (Ignored(p, q)) continue;
        MarkTrigger(p, q, events);
      }
    }
    // Pairs not seen this step have separated.
    for (TriggerPair& tp : triggerList) {
      if (!tp.live || tp.s.stamp == stamp) continue;
      // An exit carries no place in the list. Deliver checks the place for Enter and Stay alone,
      // to skip pairs that ended before their turn.
      events.push_back({Event::Exit, tp.s.a, tp.s.b, tp.s.ca, tp.s.cb, {}, {}});
      EndTriggerPair(tp);
    }
  }

  // To be called once per live pair, or deadPairs would count it twice. The entry stays in the
  // list, so the places held by queued events do not shift.
  void EndTriggerPair(TriggerPair& tp) {
    tp.live = false;
    triggerPairs.erase(tp.key);
    ++deadPairs;
  }
  // Runs before a step's pairs are marked, so the places its events hold stay valid.
  void CompactTriggerPairs() {
    // Waits until more than half of the list is dead: of 10 entries, 5 dead ones stay and 6 are
    // dropped. This spreads the cost of moving entries over many ended pairs.
    if (deadPairs * 2 <= triggerList.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < triggerList.size(); ++r) {
      if (!triggerList[r].live) continue;
      // w never passes r, so live pairs slide forward in their old order, and their keys are
      // pointed to the new places.
      if (w != r) {
        triggerList[w] = triggerList[r];
        *triggerPairs.find(triggerList[w].key) = uint32_t(w);
      }
      ++w;
    }
    triggerList.resize(w);
    deadPairs = 0;
  }

  // A collider with neither body nor character counts as still. A character's velocity is that of
  // its last Move.
  Vec3 VelocityOf(ColliderProxy* p) {
    if (p->body) return gl(p->body->preVel);
    if (p->cc) return p->cc->velocity_;
    return Vec3(0);
  }

  // Searches Bullet's contact manifolds for solid pairs that began to touch in this step and
  // queues one Hit for each; pairs already known are just stamped.
  void CollectContacts(std::vector<Event>& events) {
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int nc = m->getNumContacts();
      if (nc == 0) continue;
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      if (!Mine(o0) || !Mine(o1)) continue;
      int best = -1;
      // Manifolds also hold points that are merely near. The deepest one must lie within 0.001: a
      // gap of 0.0005 counts, 0.002 does not. That point also decides which child colliders met.
      float bestD = 1e-3f;
      for (int j = 0; j < nc; ++j)
        if (m->getContactPoint(j).getDistance() <= bestD) {
          bestD = m->getContactPoint(j).getDistance();
          best = j;
        }
      if (best < 0) continue;
      const btManifoldPoint& pt = m->getContactPoint(best);
      ColliderProxy* qa = Resolve(o0, pt.m_index0);
      ColliderProxy* qb = Resolve(o1, pt.m_index1);
      if (!qa || !qb || qa->trigger || qb->trigger) continue;
      PairKey k = MakeKey(qa->key, qb->key);
      auto it = contactPairs.find(k);
      if (it != contactPairs.end()) {
        it->second.stamp = stamp;
        continue;
      }
      contactPairs.emplace(k, PairState{qa->id, qb->id, qa->c, qb->c, stamp});
      Event e{Event::Hit, qa->id, qb->id, qa->c, qb->c, {}, {}};
      Vec3 nrm = gl(pt.m_normalWorldOnB);  // from B toward A
      Vec3 point = gl(pt.getPositionWorldOnB());
      float impulse = 0;
      // The pair's impulse is the sum over its points, taken along the deepest point's normal.
      for (int j = 0; j < nc; ++j) impulse += m->getContactPoint(j).getAppliedImpulse();
      Vec3 va = VelocityOf(qa), vb = VelocityOf(qb);
      // Fills one side's view of the contact. The second call negates the normal and swaps the
      // velocities, so each side reads the event from its own position.
      auto fill = [&](Collision& c, ColliderProxy* other, Vec3 normal, Vec3 rel) {
        c.collider = other->c;
        c.rigidbody = other->body ? other->body->rb : nullptr;
        c.gameObject = &other->c->gameObject();
        c.point = point;
        c.normal = normal;
        c.relativeVelocity = rel;
        c.impulse = normal * impulse;
        for (int j = 0; j < nc; ++j) {
          auto& cp = m->getContactPoint(j);
          // Points that do not touch yet are listed as well, with a positive separation.
          c.contacts.push_back({gl(cp.getPositionWorldOnB()), normal, cp.getDistance()});
        }
      };
      fill(e.forA, qb, nrm, va - vb);
      fill(e.forB, qa, -nrm, vb - va);
      events.push_back(std::move(e));
    }
    // Pairs without this step's stamp have parted; if they meet again, it counts as a new hit.
    for (auto it = contactPairs.begin(); it != contactPairs.end();)
      it = it->second.stamp != stamp ? contactPairs.erase(it) : std::next(it);
  }

  // --- queries --------------------------------------------------------------------------------
  struct QueryFilter {
    // Shared by rays and overlap tests: the object must be ours, on a wanted layer, and solid
    // unless triggers are asked for.
    uint32_t mask;
    bool triggers;
    bool Accept(const btCollisionObject* o) const {
      if (!Mine(o)) return false;
      if (!(mask & (1u << LayerOf(o)))) return false;
      return triggers || !IsTrigger(o);
    }
  };

  struct RayClosest : btCollisionWorld::ClosestRayResultCallback {
    QueryFilter f;
    int index = -1;
    RayClosest(const btVector3& a, const btVector3& b, QueryFilter q) : ClosestRayResultCallback(a, b), f(q) {}
    bool needsCollision(btBroadphaseProxy* bp) const override {
      return f.Accept(static_cast<const btCollisionObject*>(bp->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      // For a compound, Bullet puts the child index into m_triangleIndex. It reports only hits
      // nearer than the best so far, so the index kept last belongs to the closest one.
      index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
  };

  struct RayAll : btCollisionWorld::AllHitsRayResultCallback {
    QueryFilter f;
    // Runs parallel to the base class's arrays, with one entry per hit, so RaycastAll can read
    // them by the same index.
    std::vector<int> indices;
    RayAll(const btVector3& a, const btVector3& b, QueryFilter q) : AllHitsRayResultCallback(a, b), f(q) {}
    bool needsCollision(btBroadphaseProxy* bp) const override {
      return f.Accept(static_cast<const btCollisionObject*>(bp->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      indices.push_back(r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
      return AllHitsRayResultCallback::addSingleResult(r, normalInWorld);
    }
  };

  struct OverlapHits : btCollisionWorld::ContactResultCallback {
    QueryFilter f;
    // The temporary probe object of the query, which has no proxy.
    const btCollisionObject* self;
    std::vector<ColliderProxy*> found;
    bool needsCollision(btBroadphaseProxy* bp) const override {
      auto* o = static_cast<const btCollisionObject*>(bp->m_clientObject);
      return o != self && f.Accept(o);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int ia,
                             const btCollisionObjectWrapper* b, int, int ib) override {
      if (cp.getDistance() > 0) return 0;
      ColliderProxy* q = a->getCollisionObject() == self ? Resolve(b->getCollisionObject(), ib >= 0 ? ib : b->m_index)
                                                         : Resolve(a->getCollisionObject(), ia >= 0 ? ia : a->m_index);
      // One shape can yield several contact points, but a collider is listed once.
      if (q && std::find(found.begin(), found.end(), q) == found.end()) found.push_back(q);
      return 0;
    }
  };

  // Refuses rays that Bullet cannot use and shortens long ones: an infinite range becomes 100000,
  // because the end point is computed from it. Callers must go on with the changed maxDistance, as
  // hit fractions refer to it.
  static bool ValidRay(const Vec3& origin, const Vec3& dir, float& maxDistance) {
    if (!Finite(origin) || !Finite(dir) || std::isnan(maxDistance) || maxDistance < 0) return false;
    if (glm::length(dir) < 1e-6f) return false;
    maxDistance = std::min(maxDistance, 1e5f);
    return true;
  }

  // Bullet reports fractions, so the caller works out the distance. collider stays null when no
  // proxy is found, and callers then report no hit.
  RaycastHit MakeHit(const btCollisionObject* o, int idx, const btVector3& point, const btVector3& normal, float dist) {
    RaycastHit h;
    ColliderProxy* q = Resolve(o, idx);
    h.collider = q ? q->c : nullptr;
    h.rigidbody = q && q->body ? q->body->rb : nullptr;
    h.point = gl(point);
    h.normal = gl(normal);
    h.distance = dist;
    return h;
  }

  // Triggers are not in Bullet's world: queries that ask for them test them here, one by one
  // (no game query does; tools and tests may).
  template <class Cb>
  void RayTriggers(const btVector3& from, const btVector3& to, const QueryFilter& f, Cb& cb) {
    // The caller's callback is used again, so for a closest-hit ray a trigger counts only if it is
    // nearer than what the world ray found. rayTestSingle does not ask needsCollision, hence the
    // filter here.
    if (!f.triggers) return;
    btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    for (auto& p : proxies)
      if (p->trigger && p->obj && f.Accept(p->obj.get()))
        btCollisionWorld::rayTestSingle(a, b, p->obj.get(), p->obj->getCollisionShape(), p->obj->getWorldTransform(), cb);
  }
  void SphereTriggers(const btVector3& c, btScalar r, const QueryFilter& f, std::vector<Collider*>& out) {
    if (!f.triggers) return;
    for (auto& p : proxies) {
      if (!p->trigger || !p->obj || !f.Accept(p->obj.get())) continue;
      int t = SphereTouches(c, r, p->obj->getCollisionShape(), p->obj->getWorldTransform());
      // The shape is unknown to SphereTouches, so a temporary sphere asks Bullet about this one
      // trigger.
      if (t < 0) {
        btSphereShape shape(r);
        btCollisionObject probe;
        probe.setCollisionShape(&shape);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
        OverlapHits cb;
        cb.f = f;
        cb.self = &probe;
        world.contactPairTest(&probe, p->obj.get(), cb);
        t = cb.found.empty() ? 0 : 1;
      }
      if (t > 0 && std::find(out.begin(), out.end(), p->c) == out.end()) out.push_back(p->c);
    }
  }

  // --- character body -------------------------------------------------------------------------
  struct SolidFilter {
    // Decides what stops a character: solid objects on layers it meets, except those that move
    // with it and those it ignores. One ignored child lets it pass through the whole body.
    Impl* w;
    ColliderProxy* self;
    bool Accept(const btCollisionObject* o) const {
      if (o == self->obj.get() || !Mine(o) || IsTrigger(o)) return false;
      if (!(w->matrix[self->layer] & (1u << LayerOf(o)))) return false;
      GameObject* owner = OwnerOf(o);
      if (owner && owner == self->owner) return false;
      if (!w->ignored.empty()) {
        if (o->getUserIndex() == kColliderObj) return !w->Ignored(self, static_cast<ColliderProxy*>(o->getUserPointer()));
        for (auto* ch : static_cast<BodyProxy*>(o->getUserPointer())->children)
          if (w->Ignored(self, ch)) return false;
      }
      return true;
    }
  };

  struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
    SolidFilter f;
    // Start and end must differ, as a zero vector has no direction; DoSweep returns early in that
    // case.
    btVector3 dir;
    Sweep(const btVector3& a, const btVector3& b, SolidFilter sf)
        : ClosestConvexResultCallback(a, b), f(sf), dir((b - a).normalized()) {}
    bool needsCollision(btBroadphaseProxy* bp) const override {
      return f.Accept(static_cast<const btCollisionObject*>(bp->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      // Bullet may give the normal in the hit object's own space, and the test below needs it in
      // world space.
      btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Surfaces we are leaving or sliding along do not stop us.
      if (n.dot(dir) > -1e-3f) return 1;
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
  };

  struct Penetrations : btCollisionWorld::ContactResultCallback {
    SolidFilter f;
    btVector3 push{0, 0, 0};
    float deepest = 0;
    explicit Penetrations(SolidFilter sf) : f(sf) {}
    bool needsCollision(btBroadphaseProxy* bp) const override {
      return f.Accept(static_cast<const btCollisionObject*>(bp->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      float d = cp.getDistance();
      // The deepest point alone counts; pushes from several points on one wall would add up and
      // overshoot.
      if (d < -deepest) {
        deepest = -d;
        // Points toward the character, whichever side of the contact it is on. A distance of -0.05
        // gives a push of 0.05 that way.
        btVector3 n = a->getCollisionObject() == f.self->obj.get() ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        push = n * (-d);
      }
      return 0;
    }
  };

  struct SweepResult {
    bool hit = false;
    float distance = 0;
    Vec3 normal{0};
  };

  // Moves the capsule in a straight line and reports the first surface that opposes the motion.
  // Both positions are capsule centres, not object positions.
  SweepResult DoSweep(ColliderProxy* p, const Vec3& from, const Vec3& to) {
    SweepResult r;
    float len = glm::length(to - from);
    if (len < 1e-6f) return r;
    Sweep cb(bt(from), bt(to), SolidFilter{this, p});
    btTransform a(btQuaternion::getIdentity(), bt(from)), b(btQuaternion::getIdentity(), bt(to));
    world.convexSweepTest(static_cast<btConvexShape*>(p->shape.get()), a, b, cb, 0.f);
    if (cb.hasHit()) {
      r.hit = true;
      // The fraction refers to the swept length: 0.25 of a sweep of 2 gives 0.5.
      r.distance = cb.m_closestHitFraction * len;
      r.normal = gl(cb.m_hitNormalWorld.normalized());
    }
    return r;
  }

  // Pushes the capsule out of what it overlaps, because a sweep that begins inside a shape gives
  // no useful result. Up to four rounds deal with corners, where leaving one wall can press into
  // another; an overlap below 0.001 is accepted.
  void Recover(ColliderProxy* p, Vec3& pos) {
    for (int i = 0; i < 4; ++i) {
      p->obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(pos)));
      Penetrations pen(SolidFilter{this, p});
      world.contactTest(p->obj.get(), pen);
      if (pen.deepest < 1e-3f) break;
      // Slightly more than the depth, so that the next round does not find the same contact again.
      pos += gl(pen.push) * 1.01f;
    }
  }

  // Moves in three sweeps: up by the jump and the step height, sideways with sliding, then down.
  // On flat ground with stepOffset 0.3 the capsule rises 0.3, goes forward, and comes down by 0.3
  // or until it meets something, so low steps are climbed without having to be recognised. disp is
  // in world space.
  uint32_t Move(CharacterController* cc, const Vec3& disp) {
    ColliderProxy* p = cc->proxy_;
    if (!Finite(disp)) return cc->flags_;
    // Must come before the sweeps, which use p->shape.
    if (!SameDesc(cc->Describe(), p->desc)) {
      p->desc = cc->Describe();
      DestroyOwn(p);
      CreateOwn(p);
    }
    // A move this short is skipped, and the flags of the last one are returned.
    if (glm::length(disp) < cc->minMoveDistance) return cc->flags_;
    Transform& t = cc->transform();
    // From here on positions are capsule centres; the offset is taken off again for SetPosition.
    Vec3 start = t.position() + p->desc.center;
    Vec3 pos = start;
    const float skin = std::max(0.f, cc->skinWidth);
    // A surface can be walked on if its normal's y reaches this value: a limit of 45 degrees gives
    // about 0.707.
    const float cosSlope = std::cos(std::clamp(cc->slopeLimit, 0.f, 90.f) * math::kDeg2Rad);
    uint32_t flags = 0;
    Recover(p, pos);

    Vec3 horiz(disp.x, 0, disp.z);
    float up = std::max(0.f, disp.y), down = std::max(0.f, -disp.y);
    // The step height is added only on the ground and when going somewhere, so a character in the
    // air is not lifted onto ledges.
    float step = cc->grounded_ && glm::length(horiz) > 1e-6f ? std::max(0.f, cc->stepOffset) : 0.f;
    float rise = 0;
    if (step + up > 0) {
      SweepResult r = DoSweep(p, pos, pos + Vec3(0, step + up, 0));
      // Stops a skin width short of the ceiling. Contact above is flagged when wanted upward
      // motion is lost, not when just the step was cut short.
      rise = r.hit ? std::max(0.f, r.distance - skin) : step + up;
      if (r.hit && up > 0 && rise < up) flags |= kCollisionAbove;
      pos.y += rise;
    }

    Vec3 rem = horiz;
    // Several rounds, since each surface turns the remaining motion and may lead it into another
    // one.
    for (int i = 0; i < 4 && glm::length(rem) > 1e-5f; ++i) {
      float len = glm::length(rem);
      Vec3 dir = rem / len;
      SweepResult r = DoSweep(p, pos, pos + rem);
      if (!r.hit) {
        pos += rem;
        break;
      }
      float travel = std::max(0.f, r.distance - skin);
      pos += dir * travel;
      flags |= kCollisionSides;
      Vec3 left = dir * (len - travel);
      Vec3 n = r.normal;
      if (n.y < cosSlope) {  // a wall: slide horizontally, never climb it
        // Keeping y would turn the motion up the face. A slope of 60 degrees has n.y 0.5, below
        // the 0.707 of a 45 degree limit, and is treated as an upright wall.
        n.y = 0;
        // A face that points straight down leaves no horizontal direction to slide along.
        if (glm::length(n) < 1e-4f) break;
        n = glm::normalize(n);
      }
      // Takes away the part that goes into the surface: 1 along x against the normal (-0.707, 0,
      // 0.707) leaves (0.5, 0, 0.5).
      left -= n * glm::dot(left, n);
      // In a corner the slide can point back against the wanted direction; stopping avoids jitter
      // between two walls.
      if (glm::dot(left, horiz) <= 0) break;
      rem = left;
    }

    // The part of the rise that served stepping and must be given back: a rise of 0.5 with up 0.2
    // returns 0.3.
    float stepBack = rise - std::min(rise, up);
    float fall = stepBack + down;
    bool probe = disp.y <= 0;  // resting bodies look a little below to stay grounded
    // The extra reach spans the skin gap that a standing character keeps from the floor. It finds
    // ground but does not lower the body.
    float reach = fall + (probe ? 2 * skin + 1e-3f : 0.f);
    if (reach > 0) {
      SweepResult r = DoSweep(p, pos, pos - Vec3(0, reach, 0));
      if (r.hit) {
        // With skin 0.02 and a step 0.1 high, a capsule raised by 0.3 is 0.22 above the step and
        // drops 0.2, so it ends 0.1 higher than before.
        float travel = std::clamp(r.distance - skin, 0.f, fall);
        pos.y -= travel;
        // The tolerance keeps a slope exactly at the limit walkable despite rounding.
        if (r.normal.y >= cosSlope - 1e-4f) {
          flags |= kCollisionBelow;
        } else {
          flags |= kCollisionSides;
          // Too steep to stand on: slide down along it.
          Vec3 left(0, -(fall - travel), 0);
          // What is left of the fall, without its part into the slope, points downhill.
          Vec3 n = r.normal;
          left -= n * glm::dot(left, n);
          SweepResult s = DoSweep(p, pos, pos + left);
          if (!s.hit) pos += left;
          else if (glm::length(left) > 1e-6f) pos += glm::normalize(left) * std::max(0.f, s.distance - skin);
        }
      } else {
        // Nothing within reach: the full fall applies and no Below flag is set, so grounded_
        // becomes false.
        pos.y -= fall;
      }
    }

    cc->grounded_ = flags & kCollisionBelow;
    cc->flags_ = flags;
    float dt = Time::deltaTime();
    // A move while the clock stands still (a paused game) tells nothing about the speed: the last
    // one stays, so the body goes on as it was when time runs again.
    if (dt > 0) cc->velocity_ = (pos - start) / dt;
    // The object follows at once, so that rays and later sweeps meet the character where it now
    // stands, without waiting for the next step.
    p->obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(pos)));
    if (p->obj->getBroadphaseHandle()) world.updateSingleAabb(p->obj.get());
    t.SetPosition(pos - p->desc.center);
    return flags;
  }
};

// --- PhysicsWorld -----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  // Colliders that were enabled before the world existed join it now.
  if (Runtime* rt = Runtime::TryCurrent()) {
    // Bodies come first, so that the colliders after them are placed straight into their body.
    for (auto* rb : rt->FindObjectsOfType<Rigidbody>())
      if (rb->isActiveAndEnabled()) Register(rb);
    for (auto* c : rt->FindObjectsOfType<Collider>())
      if (c->isActiveAndEnabled()) Register(c);
  }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

size_t PhysicsWorld::colliderCount() const { return impl_->proxies.size(); }
size_t PhysicsWorld::triggerPairCount() const { return impl_->triggerPairs.size(); }

Vec3 PhysicsWorld::gravity() const { return gl(impl_->world.getGravity()); }
void PhysicsWorld::SetGravity(const Vec3& g) {
  if (!Finite(g)) return;
  impl_->world.setGravity(bt(g));
}

void PhysicsWorld::Register(Collider* c) {
  // A collider that is already registered or being destroyed is left alone, so a second call
  // changes nothing.
  if (c->proxy_ || c->destroyed()) return;
  auto& im = *impl_;
  auto p = std::make_unique<ColliderProxy>();
  p->c = c;
  p->id = detail::IdOf(c);
  p->key = Pack(p->id);
  p->cc = dynamic_cast<CharacterController*>(c);
  // A character stays solid even when its trigger flag is set.
  p->trigger = c->isTrigger() && !p->cc;
  p->desc = c->Describe();
  p->layer = c->gameObject().layer();
  p->parentSeen = c->transform().parent();
  // Set before owners are computed, because ComputeOwner takes a parent character into account
  // only when it has a proxy_.
  c->proxy_ = p.get();
  c->world_ = this;
  ColliderProxy* raw = p.get();
  im.proxies.push_back(std::move(p));
  // Known before it is placed, so a collider that moves with a body never counts as still.
  if (!raw->cc) raw->owner = im.ComputeOwner(raw);
  im.Place(raw);
  // A new character also becomes the owner of colliders below it, so its whole subtree is looked
  // at again.
  if (raw->cc)
    im.RefreshOwnersUnder(c->gameObject());
  else
    im.SetOwner(raw, im.ComputeOwner(raw));
}

void PhysicsWorld::Unregister(Collider* c) {
  ColliderProxy* p = c->proxy_;
  if (!p) return;
  auto& im = *impl_;
  // Leaving: every trigger this collider was in reports an exit now, while both sides exist.
  std::vector<Impl::PairState> exits;
  // In the order the pairs began, like the exits of a step.
  for (Impl::TriggerPair& tp : im.triggerList)
    if (tp.live && (tp.key.a == p->key || tp.key.b == p->key)) {
      // Copied out, because the callbacks at the end may take other colliders out and change the
      // list.
      exits.push_back(tp.s);
      im.EndTriggerPair(tp);
    }
  // Contacts end without a callback. A collider that is enabled again can therefore hit the same
  // partner anew.
  for (auto it = im.contactPairs.begin(); it != im.contactPairs.end();)
    it = it->first.a == p->key || it->first.b == p->key ? im.contactPairs.erase(it) : std::next(it);
  bool wasCC = p->cc != nullptr;
  im.Unplace(p);
  // Cleared before owners are refreshed, so that ComputeOwner no longer sees a leaving character.
  c->proxy_ = nullptr;
  c->world_ = nullptr;
  auto it = std::find_if(im.proxies.begin(), im.proxies.end(), [p](auto& u) { return u.get() == p; });
  im.proxies.erase(it);
  if (wasCC) im.RefreshOwnersUnder(c->gameObject());
  Runtime& rt = c->gameObject().runtime();
  // Sent last, when the collider has left all tables, since a callback may call back into the
  // world. An earlier exit may have destroyed one side, hence the lookups.
  for (auto& e : exits)
    if (rt.LookupComponent(e.a) && rt.LookupComponent(e.b)) Impl::DeliverTrigger(Event::Exit, e.ca, e.cb);
}

void PhysicsWorld::Rebuild(Collider* c) {
  ColliderProxy* p = c->proxy_;
  if (!p) return;
  auto& im = *impl_;
  bool trigger = c->isTrigger() && !p->cc;
  if (trigger != p->trigger) {
    // Switching between trigger and solid changes what the collider belongs to.
    Unregister(c);
    Register(c);
    return;
  }
  // New dimensions are taken up by rebuilding the whole body, or by replacing the collider's own
  // object.
  p->desc = c->Describe();
  if (p->body) {
    im.RebuildBody(p->body);
  } else {
    im.DestroyOwn(p);
    im.CreateOwn(p);
  }
}

void PhysicsWorld::Register(Rigidbody* rb) {
  if (rb->proxy_ || rb->destroyed()) return;
  auto& im = *impl_;
  auto b = std::make_unique<BodyProxy>();
  b->rb = rb;
  b->id = detail::IdOf(rb);
  rb->proxy_ = b.get();
  rb->world_ = this;
  BodyProxy* raw = b.get();
  im.bodies.push_back(std::move(b));
  for (auto* c : rb->gameObject().GetComponents<Collider>()) {
    ColliderProxy* p = c->proxy_;
    // Takes over the solid colliders of this object that stood alone until now. Triggers and
    // characters keep their own Bullet objects.
    if (!p || p->trigger || p->cc || p->body) continue;
    // The lone object must leave the world first, or the collider would be in it twice.
    im.DestroyOwn(p);
    p->body = raw;
    raw->children.push_back(p);
  }
  im.RebuildBody(raw);
  // Forces added before there was a world body act in the next step.
  if (raw->inWorld && !rb->kinematic_) {
    raw->body->applyCentralForce(bt(rb->pendingForce_));
    raw->body->applyTorque(bt(rb->pendingTorque_));
  }
  rb->pendingForce_ = rb->pendingTorque_ = Vec3(0);
  // Comes after proxy_ is set, which ComputeOwner looks for; colliders below the body now count as
  // moving with it.
  im.RefreshOwnersUnder(rb->gameObject());
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
  BodyProxy* b = rb->proxy_;
  if (!b) return;
  auto& im = *impl_;
  if (b->inWorld) {
    // The component keeps the velocity, so a body that is enabled again goes on with it when
    // RebuildBody reads it.
    rb->velocity_ = gl(b->body->getLinearVelocity());
    rb->angularVelocity_ = gl(b->body->getAngularVelocity());
    im.world.removeRigidBody(b->body.get());
    b->inWorld = false;
  }
  // A copy, because the list is emptied before its colliders are given objects of their own.
  auto children = b->children;
  b->children.clear();
  for (ColliderProxy* p : children) {
    p->body = nullptr;
    p->child = -1;
    p->shape.reset();
    im.CreateOwn(p);
  }
  rb->proxy_ = nullptr;
  rb->world_ = nullptr;
  auto it = std::find_if(im.bodies.begin(), im.bodies.end(), [b](auto& u) { return u.get() == b; });
  im.bodies.erase(it);
  im.RefreshOwnersUnder(rb->gameObject());
}

// Each changed setting costs a full rebuild, which keeps a dynamic body's velocity and wakes it.
void PhysicsWorld::BodyChanged(Rigidbody* rb) {
  if (rb->proxy_) impl_->RebuildBody(rb->proxy_);
}

uint32_t PhysicsWorld::MoveController(CharacterController* cc, const Vec3& d) { return impl_->Move(cc, d); }

void PhysicsWorld::FixedStep(float dt) {
  auto& im = *impl_;
  // 1. Game-side changes reach the world: layers, parents, shapes, moved transforms.
  for (size_t i = 0; i < im.proxies.size(); ++i) {
    ColliderProxy* p = im.proxies[i].get();
    Transform& t = p->c->transform();
    // A new parent may bring a moving owner or take one away.
    if (t.parent() != p->parentSeen) {
      p->parentSeen = t.parent();
      im.SetOwner(p, im.ComputeOwner(p));
    }
    if (p->cc && !SameDesc(p->cc->Describe(), p->desc)) {
      p->desc = p->cc->Describe();
      im.DestroyOwn(p);
      im.CreateOwn(p);
    }
    // Colliders inside a body have no pose or filter of their own; the loop over the bodies deals
    // with them together.
    if (p->body) continue;
    if (p->c->gameObject().layer() != p->layer) im.Readd(p);
    if (t.hasChanged()) im.SyncOwn(p);
  }
  for (auto& bp : im.bodies) {
    BodyProxy* b = bp.get();
    Transform& t = b->rb->transform();
    if (b->rb->gameObject().layer() != b->layer) im.RebuildBody(b);
    if (!b->inWorld) continue;
    if (t.hasChanged()) {
      // Scale is built into the shapes and needs a rebuild; a mere move does not.
      if (t.lossyScale() != b->scaleSeen) im.RebuildBody(b);
      btTransform pose = Impl::BodyPose(b);
      b->motion.setWorldTransform(pose);
      // A kinematic body gets just the motion state, from which Bullet works out its velocity and
      // so pushes others properly. A dynamic body is set to the new pose directly and woken, or it
      // would stay asleep there.
      if (!b->rb->kinematic_) {
        b->body->setWorldTransform(pose);
        b->body->setInterpolationWorldTransform(pose);
        b->body->activate(true);
      }
      im.world.updateSingleAabb(b->body.get());
    }
    // Taken after the changes above and before the solver runs, for the relative velocity of
    // contact events.
    b->preVel = b->body->getLinearVelocity();
  }
  // From here a changed transform means that the step itself moved the object, which part 3 relies
  // on.
  for (auto& p : im.proxies) p->c->transform().ClearChanged();
  for (auto& b : im.bodies) b->rb->transform().ClearChanged();

  // 2. Step; the runtime owns the fixed step, so no substeps here.
  im.world.stepSimulation(dt, 0, dt);

  // 3. Dynamic bodies write their poses back; objects that moved with them follow.
  for (auto& bp : im.bodies) {
    BodyProxy* b = bp.get();
    // Sleeping bodies have not moved, and kinematic ones follow their transform rather than lead
    // it.
    if (!b->inWorld || b->rb->kinematic_ || !b->body->isActive()) continue;
    const btTransform& w = b->body->getWorldTransform();
    b->rb->transform().SetPositionAndRotation(gl(w.getOrigin()), gl(w.getRotation()));
  }
  // Triggers, characters and lone solids below a moved body have moved with it; their objects must
  // follow before overlaps are tested.
  for (auto& p : im.proxies)
    if (!p->body && p->c->transform().hasChanged()) im.SyncOwn(p.get());
  // Otherwise the next step would take these poses for moves by game code and teleport the bodies
  // to them.
  for (auto& p : im.proxies) p->c->transform().ClearChanged();
  for (auto& b : im.bodies) b->rb->transform().ClearChanged();

  // 4. Contacts, then callbacks.
  ++im.stamp;
  std::vector<Event> events;
  events.reserve(im.triggerPairs.size() + 64);  // about one per pair that touched last step
  // Both collections finish before the first callback runs, so no callback can change the proxies
  // or pair tables while they are walked.
  im.CollectTriggers(events);
  im.CollectContacts(events);
  im.Deliver(events);
}

// --- queries ------------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggerInteraction q) {
  // hit is left as it was when the ray is invalid or meets nothing.
  if (!Impl::ValidRay(origin, direction, maxDistance)) return false;
  // Normalized, so that maxDistance counts in world units whatever the length of direction.
  Vec3 dir = glm::normalize(direction);
  btVector3 a = bt(origin), b = bt(origin + dir * maxDistance);
  Impl::RayClosest cb(a, b, {layerMask, q == QueryTriggerInteraction::Collide});
  impl_->world.rayTest(a, b, cb);
  impl_->RayTriggers(a, b, cb.f, cb);
  if (!cb.hasHit()) return false;
  hit = impl_->MakeHit(cb.m_collisionObject, cb.index, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                       cb.m_closestHitFraction * maxDistance);
  return hit.collider != nullptr;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 uint32_t layerMask, QueryTriggerInteraction q) {
  std::vector<RaycastHit> out;
  if (!Impl::ValidRay(origin, direction, maxDistance)) return out;
  Vec3 dir = glm::normalize(direction);
  btVector3 a = bt(origin), b = bt(origin + dir * maxDistance);
  Impl::RayAll cb(a, b, {layerMask, q == QueryTriggerInteraction::Collide});
  impl_->world.rayTest(a, b, cb);
  impl_->RayTriggers(a, b, cb.f, cb);
  for (int i = 0; i < cb.m_collisionObjects.size(); ++i) {
    RaycastHit h = impl_->MakeHit(cb.m_collisionObjects[i], cb.indices[i], cb.m_hitPointWorld[i], cb.m_hitNormalWorld[i],
                                  cb.m_hitFractions[i] * maxDistance);
    if (h.collider) out.push_back(h);
  }
  // Bullet reports these unsorted.
  std::sort(out.begin(), out.end(), [](auto& x, auto& y) { return x.distance < y.distance; });
  return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                                   QueryTriggerInteraction q) {
  std::vector<Collider*> out;
  if (!Finite(center) || std::isnan(radius) || radius < 0) return out;
  Impl::QueryFilter f{layerMask, q == QueryTriggerInteraction::Collide};
  auto accept = [&](const btBroadphaseProxy* bp) { return f.Accept(static_cast<const btCollisionObject*>(bp->m_clientObject)); };
  auto hit = [&](const btCollisionObject* o, int i) {
    if (ColliderProxy* p = Impl::Resolve(o, i); p && std::find(out.begin(), out.end(), p->c) == out.end()) out.push_back(p->c);
  };
  // This path is enough while it knows the shapes it meets. Otherwise its partial result is thrown
  // away and Bullet's contact test does the solid part again.
  if (impl_->ForSphereTouching(bt(center), std::max(radius, 1e-4f), accept, hit)) {
    impl_->SphereTriggers(bt(center), std::max(radius, 1e-4f), f, out);
    return out;
  }
  out.clear();
  // A zero radius is widened a little, so that a point can be queried too.
  btSphereShape shape(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
  Impl::OverlapHits cb;
  cb.f = {layerMask, q == QueryTriggerInteraction::Collide};
  cb.self = &probe;
  impl_->world.contactTest(&probe, cb);
  for (auto* p : cb.found) out.push_back(p->c);
  impl_->SphereTriggers(bt(center), std::max(radius, 1e-4f), f, out);
  return out;
}

bool PhysicsWorld::CheckSphere(const Vec3& center, float radius, uint32_t layerMask, QueryTriggerInteraction q) {
  // Costs as much as OverlapSphere: the search does not stop at the first collider.
  return !OverlapSphere(center, radius, layerMask, q).empty();
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  auto& im = *impl_;
  // Keyed by id, so a pair can be ignored before either collider is registered.
  PairKey k = MakeKey(Pack(detail::IdOf(&a)), Pack(detail::IdOf(&b)));
  if (ignore) {
    // A repeated call must not raise the counters again, or they would no longer match the table.
    if (im.ignored.find(k)) return;
    im.ignored.emplace(k, 1);
    ++a.ignoredPairs_;
    ++b.ignoredPairs_;
    if (a.proxy_ && b.proxy_) {
      btCollisionObject* oa = im.ObjectOf(a.proxy_);
      btCollisionObject* ob = im.ObjectOf(b.proxy_);
      // A pair that already touches keeps its manifold unless it is removed here.
      if (oa && ob && oa != ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle())
        im.world.getPairCache()->removeOverlappingPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle(),
                                                       &im.dispatcher);
    }
  } else if (im.ignored.erase(k)) {
    // Reached only if the pair was in the table, so each decrement matches an earlier increment.
    --a.ignoredPairs_;
    --b.ignoredPairs_;
    if (a.proxy_) im.Readd(a.proxy_);  // lets the broadphase find the pair again
  }
}

void PhysicsWorld::ForgetIgnores(const Collider& c) {
  auto& set = impl_->ignored;
  if (set.empty()) return;
  const uint64_t k = Pack(detail::IdOf(&c));
  Runtime& rt = c.gameObject().runtime();
  std::vector<PairKey> mine;
  // The keys are collected first, because erase shifts entries and would upset the walk.
  set.ForEach([&](const PairKey& p, char) {
    if (p.a == k || p.b == k) mine.push_back(p);
  });
  for (const PairKey& p : mine) {
    uint64_t other = p.a == k ? p.b : p.a;
    // Splits the key back into index and generation. The other collider may be gone already, and
    // then there is no counter to lower.
    if (auto* o = dynamic_cast<Collider*>(rt.LookupComponent({uint32_t(other >> 32), uint32_t(other)})))
      if (o != &c && o->ignoredPairs_ > 0) --o->ignoredPairs_;
    set.erase(p);
  }
  const_cast<Collider&>(c).ignoredPairs_ = 0;
}

size_t PhysicsWorld::ignoredPairCount() const { return impl_->ignored.size(); }

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  return impl_->ignored.find(MakeKey(Pack(detail::IdOf(&a)), Pack(detail::IdOf(&b)))) != nullptr;
}

void PhysicsWorld::IgnoreLayerCollision(int la, int lb, bool ignore) {
  if (la < 0 || la > 31 || lb < 0 || lb > 31) return;
  auto& im = *impl_;
  if (ignore) {
    // Both rows change, so the matrix stays symmetric: for layers 3 and 5, bit 5 of row 3 and bit
    // 3 of row 5.
    im.matrix[la] &= ~(1u << lb);
    im.matrix[lb] &= ~(1u << la);
  } else {
    im.matrix[la] |= 1u << lb;
    im.matrix[lb] |= 1u << la;
  }
  // Existing broadphase pairs keep their old filter; re-adding applies the new one.
  for (auto& p : im.proxies)
    if (!p->body && (p->layer == la || p->layer == lb)) im.Readd(p.get());
  // For a body the rebuild does the re-adding, with the mask read from the changed matrix.
  for (auto& b : im.bodies)
    if (b->inWorld && (b->layer == la || b->layer == lb)) im.RebuildBody(b.get());
}

// Layers outside 0 to 31 count as not ignored.
bool PhysicsWorld::GetIgnoreLayerCollision(int la, int lb) const {
  if (la < 0 || la > 31 || lb < 0 || lb > 31) return false;
  return !(impl_->matrix[la] & (1u << lb));
}

// --- Physics facade -------------------------------------------------------------------------------

PhysicsWorld* Physics::world() {
  // Looked up at each call, so the facade holds no pointer that could outlive its world.
  Runtime* rt = Runtime::TryCurrent();
  return rt ? rt->GetSystem<PhysicsWorld>() : nullptr;
}
Vec3 Physics::gravity() {
  auto* w = world();
  // Without a world, the same default that Impl sets.
  return w ? w->gravity() : Vec3(0, -9.81f, 0);
}
void Physics::SetGravity(const Vec3& g) {
  if (auto* w = world()) w->SetGravity(g);
}
bool Physics::Raycast(const Vec3& o, const Vec3& d, RaycastHit& hit, float maxDistance, uint32_t mask,
                      QueryTriggerInteraction q) {
  auto* w = world();
  return w && w->Raycast(o, d, hit, maxDistance, mask, q);
}
bool Physics::Raycast(const Vec3& o, const Vec3& d, float maxDistance, uint32_t mask) {
  RaycastHit h;
  return Raycast(o, d, h, maxDistance, mask);
}
bool Physics::Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, uint32_t mask) {
  // Raycast normalizes the direction, so the difference can be passed as it is. Equal end points
  // give a zero direction and therefore no hit.
  return Raycast(from, to - from, hit, glm::length(to - from), mask);
}
std::vector<RaycastHit> Physics::RaycastAll(const Vec3& o, const Vec3& d, float maxDistance, uint32_t mask) {
  auto* w = world();
  return w ? w->RaycastAll(o, d, maxDistance, mask) : std::vector<RaycastHit>{};
}
bool Physics::CheckSphere(const Vec3& c, float r, uint32_t mask, QueryTriggerInteraction q) {
  auto* w = world();
  return w && w->CheckSphere(c, r, mask, q);
}
std::vector<Collider*> Physics::OverlapSphere(const Vec3& c, float r, uint32_t mask, QueryTriggerInteraction q) {
  auto* w = world();
  return w ? w->OverlapSphere(c, r, mask, q) : std::vector<Collider*>{};
}
void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  // Null and self pairs stop here, because the world takes references and counts the pair on two
  // colliders.
  if (!a || !b || a == b) return;
  if (auto* w = world()) w->IgnoreCollision(*a, *b, ignore);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (auto* w = world()) w->IgnoreLayerCollision(a, b, ignore);
}

// --- Rigidbody state that lives in the world ---------------------------------------------------------

namespace {
// Null while the body is unregistered or has no solid collider; the component's own fields then
// stand in for it.
btRigidBody* LiveBody(physics_detail::BodyProxy* b) { return b && b->inWorld ? b->body.get() : nullptr; }
}  // namespace

Vec3 Rigidbody::velocity() const {
  if (auto* b = LiveBody(proxy_)) return gl(b->getLinearVelocity());
  return velocity_;
}
void Rigidbody::SetVelocity(const Vec3& v) {
  if (!Finite(v)) return;
  // Stored on the component too, since RebuildBody starts from this value when the body is not in
  // the world.
  velocity_ = v;
  if (auto* b = LiveBody(proxy_)) {
    b->setLinearVelocity(bt(v));
    // A sleeping body would not act on the new velocity until something else woke it.
    b->activate(true);
  }
}
Vec3 Rigidbody::angularVelocity() const {
  if (auto* b = LiveBody(proxy_)) return gl(b->getAngularVelocity());
  return angularVelocity_;
}
void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (!Finite(w)) return;
  angularVelocity_ = w;
  if (auto* b = LiveBody(proxy_)) {
    b->setAngularVelocity(bt(w));
    b->activate(true);
  }
}
void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
  // Forces do not drive a kinematic body, so the call is dropped rather than saved for later.
  if (!Finite(f) || kinematic_) return;
  auto* b = LiveBody(proxy_);
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: {
      // Bullet expects a force, so an acceleration is multiplied by the mass: 3 on mass 2 becomes
      // 6.
      Vec3 force = mode == ForceMode::Force ? f : f * mass_;
      if (b) b->applyCentralForce(bt(force));
      else pendingForce_ += force;
      break;
    }
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
      // An impulse of 10 on mass 2 changes the velocity by 5.
      Vec3 dv = mode == ForceMode::Impulse ? f / mass_ : f;
      // The linear factor removes the change on frozen axes, which setLinearVelocity does not do
      // by itself.
      if (b) b->setLinearVelocity(b->getLinearVelocity() + bt(dv) * b->getLinearFactor());
      else velocity_ += dv;
      break;
    }
  }
  if (b) b->activate(true);
}
void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
  if (!Finite(t) || kinematic_) return;
  auto* b = LiveBody(proxy_);
  if (!b) {
    // Kept until Register hands it to a body in the world.
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) pendingTorque_ += t;
    return;
  }
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration) b->applyTorque(bt(t));
  else b->applyTorqueImpulse(bt(t));
  b->activate(true);
}
// Reads the transform, so a position set by MovePosition shows at once, while the Bullet body
// takes it up in the next FixedStep.
Vec3 Rigidbody::position() const { return transform().position(); }
void Rigidbody::MovePosition(const Vec3& p) {
  if (Finite(p)) transform().SetPosition(p);
}
void Rigidbody::MoveRotation(const Quat& q) { transform().SetRotation(q); }
bool Rigidbody::IsSleeping() const {
  // Without a body in the world the answer is false.
  auto* b = LiveBody(proxy_);
  return b && b->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::WakeUp() {
  if (auto* b = LiveBody(proxy_)) b->activate(true);
}

}  // namespace engine

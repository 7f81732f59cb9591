#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

struct Placement {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
};

// Position, rotation and scale relative to a parent. World values are computed through the
// parent chain on demand and kept until this transform or an ancestor changes.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::Euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * math::Forward(); }
  Vec3 right() const { return rotation() * math::Right(); }
  Vec3 up() const { return rotation() * math::Up(); }
  void SetForward(const Vec3& f) { SetRotation(math::LookRotation(f)); }

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  Vec3 TransformVector(const Vec3& v) const;

  void Translate(const Vec3& delta, bool worldSpace = false);
  void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void LookAt(const Vec3& target, const Vec3& worldUp = math::Up());

  Transform* parent() const { return parent_; }
  Transform* root();
  // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t i) const { return children_.at(i); }
  const std::vector<Transform*>& children() const { return children_; }
  // A direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsLastSibling();
  void SetAsFirstSibling();

  // True after any change of this transform or an ancestor since the last ClearChanged (and
  // from creation); whoever mirrors the pose (physics) clears it. A write stamps only the
  // transform written; this looks up the parent chain, so moving the root of a deep rig costs
  // nothing per bone.
  bool hasChanged() const {
    for (const Transform* t = this; t; t = t->parent_)
      if (t->changedAt_ > clearedAt_) return true;
    return false;
  }
  void ClearChanged() { clearedAt_ = changeClock_; }

 private:
  friend class Runtime;
  void MarkChanged() { changedAt_ = ++changeClock_; }
  // Whether nothing on the chain changed since the clock read `at` (0: never computed). Reading
  // one stamp per level costs less than the rotations that recompute the pose.
  bool Fresh(uint64_t at) const {
    if (at == 0) return false;
    for (const Transform* t = this; t; t = t->parent_)
      if (t->changedAt_ > at) return false;
    return true;
  }
  void Detach();

  // One clock for every transform (the main thread's), so stamps from any two compare.
  static inline uint64_t changeClock_ = 0;
  uint64_t changedAt_ = ++changeClock_;
  uint64_t clearedAt_ = 0;
  mutable uint64_t positionAt_ = 0, rotationAt_ = 0;
  mutable Vec3 worldPosition_{0};
  mutable Quat worldRotation_{1, 0, 0, 0};

  GameObject& owner_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine

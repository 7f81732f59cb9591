/*
 * Keeps each transform's pose relative to its parent and derives world values by walking up the
 * chain. World setters convert to local values and go through the local setters, which stamp the
 * transform from a clock shared by all of them. World position and rotation are cached against
 * those stamps, while matrices and scale are computed on each call. Child lists and parent
 * pointers must change together, as SetParent and Detach do.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkChanged();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkChanged();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkChanged();
}

Mat4 Transform::localToWorldMatrix() const {
  Mat4 m = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * m : m;
}
Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  if (!Fresh(positionAt_)) {
    worldPosition_ = parent_->TransformPoint(localPosition_);
    // A value cached at clock 7 goes stale once this transform or an ancestor is stamped 8 or
    // later; a write elsewhere leaves it usable.
    positionAt_ = changeClock_;
  }
  return worldPosition_;
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  if (!Fresh(rotationAt_)) {
    worldRotation_ = parent_->rotation() * localRotation_;
    rotationAt_ = changeClock_;
  }
  return worldRotation_;
}

Vec3 Transform::lossyScale() const {
  // Multiplies axis by axis and ignores rotation between levels, so it is only approximate for a
  // rotated child of an unevenly scaled parent.
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vec3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
  Vec3 local = localRotation_ * (localScale_ * p) + localPosition_;
  return parent_ ? parent_->TransformPoint(local) : local;
}

// Undoes the chain from the root down, then this level's offset, rotation and scale. For an
// unrotated root at x 4 with x scale 2, world x 10 gives 3. An axis scaled to almost 0 is divided
// by 1 instead.
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  Vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
  Vec3 d = glm::inverse(localRotation_) * (inParent - localPosition_);
  auto safe = [](float s) { return std::abs(s) > 1e-12f ? s : 1.f; };
  return {d.x / safe(localScale_.x), d.y / safe(localScale_.y), d.z / safe(localScale_.z)};
}

Vec3 Transform::TransformVector(const Vec3& v) const {
  Vec3 local = localRotation_ * (localScale_ * v);
  return parent_ ? parent_->TransformVector(local) : local;
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vec3& e, bool worldSpace) {
  Quat r = math::Euler(e);
  if (worldSpace)
    SetRotation(r * rotation());
  else
    SetLocalRotation(localRotation_ * r);
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 d = target - position();
  if (math::SqrMagnitude(d) < 1e-12f) return;
  SetRotation(math::LookRotation(d, worldUp));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::Detach() {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  parent_ = nullptr;
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::SetParent(Transform* np, bool worldPositionStays) {
  if (np == parent_) return;
  if (np && np->IsChildOf(this)) return;  // would make a cycle
  // Read before the parent changes, since these values come through the old chain.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  Detach();
  parent_ = np;
  if (np) np->children_.push_back(this);
  if (worldPositionStays) {
    Vec3 ps = np ? np->lossyScale() : Vec3(1);
    auto safe = [](float s) { return std::abs(s) > 1e-12f ? s : 1.f; };
    // World scale 2 under a parent of scale 4 becomes local scale 0.5.
    localScale_ = Vec3(ws.x / safe(ps.x), ws.y / safe(ps.y), ws.z / safe(ps.z));
    SetPosition(wp);
    SetRotation(wr);
  }
  // Needed even when the local pose is kept, because the new parent changes the world pose and
  // cached values must go stale.
  MarkChanged();
  owner_.runtime().SetObjectActive(&owner_, owner_.activeSelf());  // refresh activeInHierarchy
}

Transform* Transform::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto* c : children_) {
    if (c->owner_.name() == head) {
      if (slash == std::string_view::npos) return c;
      // A failed branch doesn't end the search: a later sibling of the same name is tried too.
      if (auto* r = c->Find(path.substr(slash + 1))) return r;
    }
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& v = parent_->children_;
  return int(std::find(v.begin(), v.end(), this) - v.begin());
}

void Transform::SetSiblingIndex(int i) {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  // Clamped after the removal, so the index counts the other children: moving a to 1 in a, b, c
  // gives b, a, c.
  i = std::clamp(i, 0, int(v.size()));
  v.insert(v.begin() + i, this);
}
// Far above a real child count; the clamp turns it into the last place.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

}  // namespace engine

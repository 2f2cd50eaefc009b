/*
 * Maintains a tree of local poses and derives world matrices, rotations and scales from them on
 * demand. Setters store local values and mark the transform as moved; a later read of a stale
 * world value runs Refresh, which brings the parent up to date first. World-space setters convert
 * their input through the parent into local values. Parent and child links are kept on both sides,
 * so changes to the tree must update both.
 */
#include "core/Transform.h"

#include <algorithm>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"

namespace eng {

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Either case would close a loop, and the walks up the parent chain would never end.
  if (parent == this || (parent && parent->IsChildOf(this))) {
    Log::Error("cannot parent " + owner_->name + " under its own descendant");
    return;
  }
  // The world pose has to be read before the links change, because these getters go through
  // parent_.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  MarkMoved();
  // Without this the local values stay as they are, and the object jumps to the same local pose
  // under its new parent.
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
    // World scale is a per-axis product, so it is undone by division: world 6 under parent 2 gives
    // local 3. A zero parent axis cannot be divided out, and the world value is used as it is.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    MarkMoved();
  }
  // The engine is told last, once links and pose are final.
  if (Engine* e = Engine::Current()) e->ParentChanged(owner_);
}

// Walks a path such as Body/Arm one child level per segment. The first child with a matching name
// is taken without backtracking, so a later sibling of the same name is not tried.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->owner_->name == seg) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  // An empty path never leaves this transform and gives null. A trailing slash is ignored.
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->owner_->name == name) return c;
    // The search goes depth first, so a match deep under the first child wins over the second
    // child itself.
    if (Transform* t = c->FindDeep(name)) return t;
  }
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// The walk starts at this transform, so it counts as its own child.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  // SetSiblingIndex removes the entry before inserting it, so the old size minus one is the end of
  // the list.
  SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // The index refers to the list without this transform: moving A to 1 in A, B, C gives B, A, C.
  // Values out of range go to the nearest end.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::MarkTreeMoved() {
  stale_ = true;
  // Descendants cache world values built from this one, so they must go stale too.
  for (Transform* c : children_) c->MarkMoved();
}

void Transform::Refresh() const {
  // Translation * rotation * scale, written out: the products with the identity's zeros and ones
  // are exact, so this is what composing the three matrices gives.
  Mat4 local = glm::mat4_cast(localRotation_);
  // Scaling the columns equals multiplying by the scale matrix on the right, so scale applies
  // before rotation.
  local[0] *= localScale_.x;
  local[1] *= localScale_.y;
  local[2] *= localScale_.z;
  local[3] = Vec4(localPosition_, 1.f);
  if (parent_) {
    // This call must come first: it refreshes a stale parent, whose worldRotation_ and worldScale_
    // are then read directly.
    const Mat4& pm = parent_->localToWorldMatrix();
    world_ = pm * local;
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    // A product per axis cannot express the skew of a rotated child under an uneven scale; world_
    // does carry it.
    worldScale_ = parent_->worldScale_ * localScale_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  // The counter moves with every recomputation, so a changed stamp means the world values were
  // rebuilt.
  ++stamp_;
  stale_ = false;
}

Vec3 Transform::position() const {
  // A transform's own rotation and scale do not affect its position, so only the parent's matrix
  // is needed.
  return parent_ ? Vec3(parent_->localToWorldMatrix() * Vec4(localPosition_, 1.f)) : localPosition_;
}
Quat Transform::rotation() const {
  if (stale_) Refresh();
  return worldRotation_;
}
Vec3 Transform::lossyScale() const {
  if (stale_) Refresh();
  return worldScale_;
}

void Transform::SetPosition(const Vec3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkMoved();
}
void Transform::SetRotation(const Quat& q) {
  // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
  // keeps repeated turns from drifting off unit length.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  MarkMoved();
}
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::forward() const { return rotation() * vec3::forward; }
Vec3 Transform::right() const { return rotation() * vec3::right; }
Vec3 Transform::up() const { return rotation() * vec3::up; }

// The inverse is computed on every call and not cached, so keep the result when converting many
// points.
Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.f)); }
// Directions are only rotated and keep their length, while TransformVector also applies scale; its
// w of 0 leaves out translation.
Vec3 Transform::TransformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0.f)); }
Vec3 Transform::InverseTransformVector(const Vec3& v) const { return Vec3(worldToLocalMatrix() * Vec4(v, 0.f)); }

void Transform::Translate(const Vec3& delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vec3& e, bool worldSpace) {
  if (worldSpace)
    SetRotation(Euler(e) * rotation());
  else
    SetLocalRotation(localRotation_ * Euler(e));
}

void Transform::Rotate(const Vec3& axis, float degrees, bool worldSpace) {
  if (worldSpace)
    SetRotation(AngleAxis(degrees, axis) * rotation());
  else
    SetLocalRotation(localRotation_ * AngleAxis(degrees, axis));
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = AngleAxis(degrees, axis);
  // The offset from the point is turned and added back, then the same turn is applied to the
  // rotation, so the object keeps its side towards the point.
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 d = target - position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (glm::length(d) < 1e-7f) return;
  SetRotation(LookRotation(d, worldUp));
}

}  // namespace eng

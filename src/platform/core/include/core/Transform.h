#pragma once
// Position, rotation and scale of a scene object, local to its parent, with world conversions.
//
// The world pose is cached: a change of a local pose, a parent or an ancestor marks this transform
// and everything below it stale, and the next read recomputes up the stale part of the chain only.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Math.h"

namespace eng {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& sceneObject() const { return *owner_; }

  // Hierarchy
  Transform* parent() const { return parent_; }
  // Keeps the world pose by default, as an editor re-parent does.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t i) const { return children_.at(i); }
  const std::vector<Transform*>& children() const { return children_; }
  // Direct child by name, or a path "a/b/c" below this one.
  Transform* Find(std::string_view path) const;
  // Depth-first search below this one.
  Transform* FindDeep(std::string_view name) const;
  Transform* root();
  bool IsChildOf(const Transform* other) const;
  int GetSiblingIndex() const;
  void SetAsLastSibling();
  void SetSiblingIndex(int index);

  // Local pose
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkMoved();
  }
  void SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkMoved();
  }
  void SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkMoved();
  }
  Vec3 localEulerAngles() const { return ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) {
    localRotation_ = Euler(e);
    MarkMoved();
  }

  // World pose
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(Euler(e)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;

  const Mat4& localToWorldMatrix() const {
    if (stale_) Refresh();
    return world_;
  }
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  // Directions ignore scale; vectors include it.
  Vec3 TransformDirection(const Vec3& d) const;
  Vec3 InverseTransformDirection(const Vec3& d) const;
  Vec3 TransformVector(const Vec3& v) const;
  Vec3 InverseTransformVector(const Vec3& v) const;

  void Translate(const Vec3& delta, bool worldSpace = false);
  // Rotates by Euler degrees about the object's own axes (or the world's).
  void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void Rotate(const Vec3& axis, float degrees, bool worldSpace = false);
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void LookAt(const Vec3& target, const Vec3& worldUp = vec3::up);
  void LookAt(const Transform& target, const Vec3& worldUp = vec3::up) { LookAt(target.position(), worldUp); }

  // A number that changes whenever the world pose may have changed since it was last read (a move
  // of this transform or of an ancestor, a new parent). Caches of what follows a transform keep
  // the stamp they were made at and redo their work only when it differs.
  uint64_t worldStamp() const {
    if (stale_) Refresh();
    return stamp_;
  }

 private:
  friend class SceneObject;
  friend class Engine;
  // Marks this transform and its descendants stale. A stale transform's descendants are all stale
  // (a read refreshes the parent first), so the walk stops at the first stale one.
  void MarkMoved() {
    if (!stale_) MarkTreeMoved();
  }
  void MarkTreeMoved();
  void Refresh() const;
  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.f};
  Quat localRotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale_{1.f};
  // The world pose as the hierarchy composes it, valid while !stale_.
  mutable Mat4 world_{1.f};
  mutable Quat worldRotation_{1.f, 0.f, 0.f, 0.f};
  mutable Vec3 worldScale_{1.f};
  mutable uint64_t stamp_ = 0;  // bumped by every refresh
  mutable bool stale_ = true;
};

}  // namespace eng

#pragma once
// Position, rotation and scale of a GameObject, relative to its parent. World values are
// derived on request by walking up the parents; every GameObject owns exactly one.
#include <string_view>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // Local space: relative to the parent (world space when there is none).
  const Vec3& LocalPosition() const { return localPosition_; }
  const Quat& LocalRotation() const { return localRotation_; }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p) { localPosition_ = p; }
  void SetLocalRotation(const Quat& r) { localRotation_ = glm::normalize(r); }
  void SetLocalScale(const Vec3& s) { localScale_ = s; }

  // World space.
  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 LossyScale() const;
  void SetPosition(const Vec3& world_position);
  void SetRotation(const Quat& world_rotation);
  void SetPositionAndRotation(const Vec3& world_position, const Quat& world_rotation);

  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
  Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }

  Mat4 LocalToWorldMatrix() const;
  Mat4 WorldToLocalMatrix() const;

  // Conversions between this transform's local space and world space. Points take
  // position, rotation and scale; directions only rotation.
  Vec3 TransformPoint(const Vec3& local_point) const;
  Vec3 InverseTransformPoint(const Vec3& world_point) const;
  Vec3 TransformDirection(const Vec3& local_direction) const;
  Vec3 InverseTransformDirection(const Vec3& world_direction) const;

  // Turns forward towards `world_target`, up as close to `world_up` as possible.
  void LookAt(const Vec3& world_target, const Vec3& world_up = Vec3(0, 1, 0));
  void Translate(const Vec3& world_offset) { SetPosition(Position() + world_offset); }

  Transform* Parent() const { return parent_; }
  // Re-parents; with keep_world_pose the world position, rotation and scale stay.
  // A null parent makes this a root. Refuses (returns false) to form a cycle.
  bool SetParent(Transform* parent, bool keep_world_pose = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(static_cast<std::size_t>(index)); }
  const std::vector<Transform*>& Children() const { return children_; }
  // A direct child by exact name, or null.
  Transform* Find(std::string_view name) const;
  bool IsChildOf(const Transform& ancestor) const;
  Transform& Root();

 private:
  friend class GameObject;
  friend class Scene;
  void DetachChild(Transform* child);

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = kIdentityRotation;
  Vec3 localScale_{1.0f};
};

}  // namespace gb

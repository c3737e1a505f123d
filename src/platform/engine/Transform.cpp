/*
 * Derives world values from the stored local position, rotation and scale, and turns world input
 * into local values before storing it. Nothing is cached, so a world query climbs the whole parent
 * chain and reflects a moved parent at once. SetParent changes both sides of the link, parent_ and
 * children_, and then tells the owner.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"

namespace gb {

Mat4 Transform::LocalToWorldMatrix() const {
  // Read right to left: a point is scaled, rotated, moved, then passed through the parent's
  // matrix. With scale 2 and x offset 5, local x 1 becomes 7.
  Mat4 local =
      glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.0f), localScale_);
  return parent_ != nullptr ? parent_->LocalToWorldMatrix() * local : local;
}

Mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vec3 Transform::Position() const {
  return parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::Rotation() const { return parent_ != nullptr ? parent_->Rotation() * localRotation_ : localRotation_; }

// A componentwise product that leaves rotation out, so it is only approximate under a rotated,
// unevenly scaled parent.
Vec3 Transform::LossyScale() const { return parent_ != nullptr ? parent_->LossyScale() * localScale_ : localScale_; }

void Transform::SetPosition(const Vec3& world_position) {
  localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(world_position) : world_position;
}

void Transform::SetRotation(const Quat& world_rotation) {
  const Quat r = glm::normalize(world_rotation);
  localRotation_ = parent_ != nullptr ? glm::normalize(glm::inverse(parent_->Rotation()) * r) : r;
}

void Transform::SetPositionAndRotation(const Vec3& world_position, const Quat& world_rotation) {
  SetPosition(world_position);
  SetRotation(world_rotation);
}

Vec3 Transform::TransformPoint(const Vec3& local_point) const {
  return Vec3(LocalToWorldMatrix() * Vec4(local_point, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world_point) const {
  return Vec3(WorldToLocalMatrix() * Vec4(world_point, 1.0f));
}

Vec3 Transform::TransformDirection(const Vec3& local_direction) const { return Rotation() * local_direction; }

Vec3 Transform::InverseTransformDirection(const Vec3& world_direction) const {
  return glm::inverse(Rotation()) * world_direction;
}

void Transform::LookAt(const Vec3& world_target, const Vec3& world_up) {
  const Vec3 dir = world_target - Position();
  // A target within 1e-6 units gives no usable direction; the rotation stays as it is.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, world_up));
}

bool Transform::SetParent(Transform* parent, bool keep_world_pose) {
  if (parent == parent_) return true;
  // Meeting this on the way up means the new parent is this transform or one of its descendants.
  for (Transform* p = parent; p != nullptr; p = p->parent_) {
    if (p == this) return false;
  }
  // Read before the link changes, because the same calls would go through the new parent
  // afterwards.
  const Vec3 pos = Position();
  const Quat rot = Rotation();
  const Vec3 scale = LossyScale();
  if (parent_ != nullptr) parent_->DetachChild(this);
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
  if (keep_world_pose) {
    SetPosition(pos);
    SetRotation(rot);
    const Vec3 parent_scale = parent_ != nullptr ? parent_->LossyScale() : Vec3(1.0f);
    // World scale 6 under a parent of scale 2 stores 3; the floor avoids dividing by a zero parent
    // scale.
    localScale_ = scale / glm::max(parent_scale, Vec3(1e-6f));
  }
  owner_->OnParentChanged();
  return true;
}

Transform* Transform::Find(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->gameObject().Name() == name) return c;
  }
  return nullptr;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p != nullptr; p = p->parent_) {
    if (p == &ancestor) return true;
  }
  return false;
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return *t;
}

// Keeps the siblings' order and leaves the child's own parent_ for the caller to set.
void Transform::DetachChild(Transform* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

}  // namespace gb

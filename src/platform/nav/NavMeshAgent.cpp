/*
 * Walks a simulated position along a path's corners and copies it to the object's transform.
 * OnEnable snaps the position onto a built mesh, SetDestination fills the corners, and each Update
 * runs Advance, then ApplyToObject, which relies on the velocity Advance has just set. The
 * position, not the transform, is what paths start from, so a body moved by other code must report
 * back through SetNextPosition or Warp.
 */
#include "platform/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace gb {
namespace {
// How far from the mesh an object may stand and still be placed on it.
constexpr float kPlaceDistance = 2.0f;
// A set position further than this is a jump, not a step: it is found on the mesh
// afresh instead of being slid there.
constexpr float kJumpDistance = 3.0f;

// Null both when the scene has no mesh and when it has one that isn't built, so callers need a
// single test.
const NavMesh* BuiltMesh(Scene& scene) {
  const NavMesh* mesh = scene.Find<NavMesh>();
  return mesh != nullptr && mesh->IsBuilt() ? mesh : nullptr;
}
}  // namespace

void NavMeshAgent::OnEnable() {
  position_ = transform().Position();
  onMesh_ = false;
  if (const NavMesh* mesh = BuiltMesh(scene())) {
    Vec3 found;
    if (mesh->SamplePosition(position_, kPlaceDistance, found)) {
      position_ = found;
      onMesh_ = true;
    }
  }
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
  const NavMesh* mesh = BuiltMesh(scene());
  if (mesh == nullptr) return false;
  // Tries the placement again, since the mesh may have been built after the agent was enabled.
  if (!onMesh_) OnEnable();
  if (!onMesh_) return false;
  NavPath path = mesh->FindPath(position_, target);
  if (path.status == NavPathStatus::Invalid || path.corners.empty()) return false;
  destination_ = target;
  corners_ = std::move(path.corners);
  // Corner 0 is the start, where the agent already stands, so walking aims at corner 1; a path
  // with a single corner aims at that.
  corner_ = corners_.size() > 1 ? 1 : 0;
  status_ = path.status;
  return true;
}

void NavMeshAgent::ResetPath() {
  corners_.clear();
  corner_ = 0;
  status_ = NavPathStatus::Invalid;
  velocity_ = Vec3(0.0f);
  desired_ = Vec3(0.0f);
}

float NavMeshAgent::remainingDistance() const {
  if (corners_.empty()) return 0.0f;
  // The leg in progress counts from the current position, the later legs from corner to corner.
  float sum = glm::distance(position_, corners_[corner_]);
  for (std::size_t i = corner_ + 1; i < corners_.size(); ++i) sum += glm::distance(corners_[i - 1], corners_[i]);
  return sum;
}

Vec3 NavMeshAgent::steeringTarget() const { return corners_.empty() ? position_ : corners_[corner_]; }

void NavMeshAgent::SetNextPosition(const Vec3& position) {
  const NavMesh* mesh = BuiltMesh(scene());
  if (mesh == nullptr || !onMesh_) {
    position_ = position;
    return;
  }
  if (glm::distance(position, position_) > kJumpDistance) {
    Vec3 found;
    // When no mesh lies near the jump's target, the old position stays. The path is kept either
    // way and not planned again.
    if (mesh->SamplePosition(position, kPlaceDistance, found)) position_ = found;
    return;
  }
  position_ = mesh->MoveAlongSurface(position_, position);
}

bool NavMeshAgent::Warp(const Vec3& position) {
  const NavMesh* mesh = BuiltMesh(scene());
  Vec3 found;
  if (mesh == nullptr || !mesh->SamplePosition(position, kPlaceDistance, found)) return false;
  position_ = found;
  onMesh_ = true;
  // The old corners led from the place just left.
  ResetPath();
  if (updatePosition) transform().SetPosition(found);
  return true;
}

void NavMeshAgent::SetStopped(bool stopped) {
  // The corners survive a stop, so resuming continues the same path, speeding up again from zero.
  stopped_ = stopped;
  if (stopped) {
    velocity_ = Vec3(0.0f);
    desired_ = Vec3(0.0f);
  }
}

void NavMeshAgent::Update() {
  const float dt = client().time().DeltaTime();
  // While off the mesh, every frame starts over from the transform's position until a placement
  // succeeds.
  if (!onMesh_) OnEnable();
  Advance(dt);
  ApplyToObject(dt);
}

void NavMeshAgent::Advance(float dt) {
  if (corners_.empty() || stopped_ || dt <= 0.0f) {
    velocity_ = Vec3(0.0f);
    desired_ = Vec3(0.0f);
    return;
  }
  // Skip corners already reached (the body may have been moved onto or past them).
  while (corner_ + 1 < corners_.size() && glm::distance(position_, corners_[corner_]) < 1e-3f) ++corner_;
  const float remaining = remainingDistance();
  const float toGo = remaining - std::max(stoppingDistance, 0.0f);
  if (toGo <= 1e-4f) {
    velocity_ = Vec3(0.0f);
    desired_ = Vec3(0.0f);
    return;
  }
  float wanted = std::max(speed, 0.0f);
  if (autoBraking && acceleration > 0.0f) {
    // The speed from which the remaining way is just enough to stop.
    wanted = std::min(wanted, std::sqrt(2.0f * acceleration * toGo));
  }
  float current = glm::length(velocity_);
  const float change = std::max(acceleration, 0.0f) * dt;
  current = current < wanted ? std::min(wanted, current + change) : std::max(wanted, current - change);
  // Capping at toGo keeps a long frame from overshooting the stopping point.
  float travel = std::min(current * dt, toGo);
  Vec3 heading = corners_[corner_] - position_;
  desired_ = glm::length(heading) > 1e-6f ? glm::normalize(heading) * wanted : Vec3(0.0f);
  // One frame may pass several corners: what is left of the travel after reaching one is spent on
  // the next leg. In the else branch len exceeds a positive travel, so the division can't be by
  // zero.
  while (travel > 0.0f) {
    const Vec3 segment = corners_[corner_] - position_;
    const float len = glm::length(segment);
    if (len <= travel) {
      position_ = corners_[corner_];
      travel -= len;
      if (corner_ + 1 >= corners_.size()) break;
      ++corner_;
    } else {
      position_ += segment / len * travel;
      heading = segment;
      travel = 0.0f;
    }
  }
  velocity_ = glm::length(heading) > 1e-6f ? glm::normalize(heading) * current : Vec3(0.0f);
}

void NavMeshAgent::ApplyToObject(float dt) {
  Transform& t = transform();
  if (updatePosition) t.SetPosition(position_);
  if (!updateRotation) return;
  const Vec3 flat(velocity_.x, 0.0f, velocity_.z);
  // Standing still or moving straight up gives no direction to face, so the rotation stays.
  if (glm::length(flat) < 1e-3f) return;
  const Vec3 up = updateUpAxis ? Vec3(0, 1, 0) : t.Up();
  const Quat target = LookRotation(flat, up);
  const Quat from = t.Rotation();
  Quat delta = glm::normalize(glm::inverse(from) * target);
  if (delta.w < 0.0f) delta = -delta;  // the short way round
  // Rounding can push w just above 1, where acos would return NaN.
  const float angle = glm::degrees(2.0f * std::acos(std::clamp(delta.w, -1.0f, 1.0f)));
  const float step = angularSpeed * dt;
  // At 360 degrees a second and a frame of 1/60 s the step is 6 degrees, so a 90 degree turn
  // covers 6/90 of the way this frame.
  t.SetRotation(angle <= step || angle < 1e-3f ? target : glm::slerp(from, target, step / angle));
}

}  // namespace gb

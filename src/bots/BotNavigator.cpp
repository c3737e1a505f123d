/*
 * Turns a distant goal into the next point to walk to, following a stored mesh path corner by
 * corner and planning it again when it goes stale.
 */
#include "bots/BotNavigator.h"

#include "platform/nav/NavMesh.h"

namespace gb {
namespace {

// Calls between two plans for the same goal (frames: half a second at 50 a second).
constexpr int kReplanCalls = 25;
constexpr float kCornerReached = 0.35f;
constexpr float kGoalMoved = 1.0f;

float Flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

void BotNavigator::SetMesh(const NavMesh* mesh) {
  if (mesh != mesh_) planned_ = false;
  mesh_ = mesh;
}

void BotNavigator::Plan(const Vec3& from, const Vec3& to) {
  corners_.clear();
  next_ = 0;
  goal_ = to;
  callsSincePlan_ = 0;
  planned_ = true;
  const NavPath path = mesh_->FindPath(from, to);
  // An invalid path leaves no corners, so NextCorner returns the goal itself; planned_ stays true,
  // which holds back the next search.
  if (path.status == NavPathStatus::Invalid) return;
  corners_ = path.corners;
}

Vec3 BotNavigator::NextCorner(const Vec3& from, const Vec3& to) {
  if (mesh_ == nullptr || !mesh_->IsBuilt()) return to;
  ++callsSincePlan_;
  // Movement is measured from the goal last planned for, so small shifts add up until they pass
  // one unit.
  if (!planned_ || Flat(to, goal_) > kGoalMoved || callsSincePlan_ >= kReplanCalls) Plan(from, to);
  while (next_ < corners_.size() && Flat(from, corners_[next_]) < kCornerReached) ++next_;
  if (next_ >= corners_.size()) return to;
  return corners_[next_];
}

}  // namespace gb

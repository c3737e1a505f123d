#pragma once
// NavMeshAgent: follows paths over the scene's NavMesh. Every frame (its Update) it
// advances its simulated position (nextPosition) along the path at up to `speed`,
// changing speed by at most `acceleration` a second and braking before the end; with
// updatePosition it also moves its object there, with updateRotation it turns the object
// towards its motion (at `angularSpeed`), with updateUpAxis it keeps the object upright.
// A caller that moves the body itself turns those off and hands the body's position back
// through SetNextPosition.
#include <vector>

#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/nav/NavMesh.h"

namespace gb {

class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;
  float acceleration = 8.0f;
  float angularSpeed = 360.0f;  // degrees a second
  float stoppingDistance = 0.0f;
  bool autoBraking = true;
  bool updatePosition = true;
  bool updateRotation = true;
  bool updateUpAxis = true;

  // Plans a path from the simulated position; false when there is no mesh or the
  // destination is not near it. A destination that cannot be reached gives a partial
  // path to the nearest point (pathStatus() == Partial).
  bool SetDestination(const Vec3& target);
  Vec3 destination() const { return destination_; }
  bool hasPath() const { return !corners_.empty(); }
  NavPathStatus pathStatus() const { return status_; }
  const std::vector<Vec3>& corners() const { return corners_; }
  void ResetPath();

  // Length of the rest of the path from the simulated position; 0 without a path.
  float remainingDistance() const;
  // The simulated position, where the agent's own motion has brought it (the next
  // position its object should take); setting it moves it there over the mesh.
  Vec3 nextPosition() const { return position_; }
  void SetNextPosition(const Vec3& position);
  Vec3 simulatedPosition() const { return position_; }
  void SetSimulatedPosition(const Vec3& position) { SetNextPosition(position); }
  // Places the agent (and its object) at the point on the mesh nearest to `position`,
  // dropping the path. False when no mesh is near.
  bool Warp(const Vec3& position);
  bool isOnNavMesh() const { return onMesh_; }

  bool isStopped() const { return stopped_; }
  void SetStopped(bool stopped);
  void Stop() { SetStopped(true); }
  void Resume() { SetStopped(false); }

  Vec3 velocity() const { return velocity_; }
  Vec3 desiredVelocity() const { return desired_; }
  Vec3 steeringTarget() const;

  void OnEnable() override;
  void Update() override;

 private:
  void Advance(float dt);
  void ApplyToObject(float dt);

  Vec3 position_{0.0f};
  Vec3 destination_{0.0f};
  Vec3 velocity_{0.0f};
  Vec3 desired_{0.0f};
  std::vector<Vec3> corners_;
  std::size_t corner_ = 0;  // index of the corner being walked to
  NavPathStatus status_ = NavPathStatus::Invalid;
  bool stopped_ = false;
  bool onMesh_ = false;
};

}  // namespace gb

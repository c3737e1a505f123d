/*
 * Builds rotations from angles and from a viewing direction.
 */
#include "common/MathTypes.h"

#include <cmath>

namespace gb {

Quat EulerDegrees(float x, float y, float z) {
  const Quat qx = glm::angleAxis(glm::radians(x), Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(glm::radians(y), Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(glm::radians(z), Vec3(0, 0, 1));
  return qy * qx * qz;
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return kIdentityRotation;
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  // With up and f both (0, 1, 0) the cross product is zero; f.x is 0, so the X axis is crossed
  // with f and r becomes (0, 0, 1).
  if (glm::length(r) < 1e-6f) {
    // Looking along the up axis: any right vector perpendicular to f will do.
    r = glm::cross(std::abs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1), f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  // The columns are where X, Y and Z end up. Taking u as f cross r keeps the matrix a pure
  // rotation, which quat_cast needs.
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace gb

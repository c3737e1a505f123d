#pragma once
// Ray and Plane, for screen-point rays. Plane::Raycast reports the distance along the ray
// to the plane even when it returns false (the plane lies behind the origin: a negative
// distance; the ray runs parallel to it: 0), as callers that ignore the result rely on.
#include "common/MathTypes.h"

namespace gb {

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;  // the plane is dot(normal, p) + distance = 0

  Plane() = default;
  Plane(const Vec3& in_normal, const Vec3& in_point)
      : normal(glm::normalize(in_normal)), distance(-glm::dot(normal, in_point)) {}

  bool Raycast(const Ray& ray, float& enter) const {
    const float along = glm::dot(ray.direction, normal);
    const float from = -glm::dot(ray.origin, normal) - distance;
    if (glm::abs(along) < 1e-6f) {
      enter = 0.0f;
      return false;
    }
    enter = from / along;
    return enter > 0.0f;
  }
};

}  // namespace gb

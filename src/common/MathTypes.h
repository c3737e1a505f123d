#pragma once
// The vector types of the whole code base are glm's. The world is Y-up; an object's
// forward is its local +Z, right +X (the convention the game's content is written in).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline const Quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last).
Quat EulerDegrees(float x, float y, float z);
// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as it can be.
// A zero forward gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

}  // namespace gb

/*
 * Turns the camera's pose, lens settings and viewport into matrices, and uses them to map between
 * world points and pixels of the target. Both directions start from the same pixel rectangle and
 * the same view-projection product, so they agree with each other. An aspect fixed by the caller
 * changes the projection but not the rectangle.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Client.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"

namespace gb {

Vec2 Camera::PixelSize() const {
  if (targetTexture) {
    return Vec2(static_cast<float>(targetTexture->Width()), static_cast<float>(targetTexture->Height()));
  }
  return client().Get<Screen>().Size();
}

Vec4 Camera::PixelRect() const {
  const Vec2 size = PixelSize();
  const Vec4 r = glm::clamp(viewportRect, Vec4(0.0f), Vec4(1.0f));
  // Width and height are kept at one pixel or more, so that Aspect() and the screen mappings do
  // not divide by zero. A viewport of (0.5, 0, 0.5, 1) on an 800 by 600 target gives (400, 0, 400,
  // 600).
  return Vec4(r.x * size.x, r.y * size.y, std::max(r.z * size.x, 1.0f), std::max(r.w * size.y, 1.0f));
}

float Camera::Aspect() const {
  if (aspect_) return *aspect_;
  const Vec4 r = PixelRect();
  return r.z / r.w;
}

Mat4 Camera::ViewMatrix() const {
  // The camera looks along +Z with +X to the right; GL's eye space looks along -Z, so the
  // z axis is mirrored after the inverse pose.
  const Transform& t = transform();
  // Built from position and rotation alone, so the object's own scale does not stretch the
  // picture.
  const Mat4 pose = glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix() const {
  const float aspect = Aspect();
  if (Orthographic()) {
    const float h = orthographicSize;
    const float w = h * aspect;
    return glm::ortho(-w, w, -h, h, nearClip, farClip);
  }
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Ray Camera::ScreenPointToRay(const Vec3& screen_point) const {
  const Vec4 r = PixelRect();
  // Pixels become -1..1 across the viewport: in a rectangle 400 pixels wide starting at x = 400,
  // pixel 600 gives 2 * 200 / 400 - 1 = 0, the middle.
  const Vec2 ndc(2.0f * (screen_point.x - r.x) / r.z - 1.0f, 2.0f * (screen_point.y - r.y) / r.w - 1.0f);
  const Mat4 inverse = glm::inverse(ViewProjection());
  Vec4 near_point = inverse * Vec4(ndc, -1.0f, 1.0f);
  Vec4 far_point = inverse * Vec4(ndc, 1.0f, 1.0f);
  // Undoing a perspective projection leaves a w other than 1, so both points are divided by it
  // before they are subtracted. The ray starts at the near plane, not at the camera's position.
  near_point /= near_point.w;
  far_point /= far_point.w;
  return Ray{Vec3(near_point), glm::normalize(Vec3(far_point) - Vec3(near_point))};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world_point) const {
  const Vec4 r = PixelRect();
  const Vec4 clip = ViewProjection() * Vec4(world_point, 1.0f);
  const Vec3 ndc = Vec3(clip) / clip.w;
  // Measured along the forward axis, not straight to the point, so it is negative behind the
  // camera. In perspective x and y come out mirrored there, so callers should check z before using
  // them.
  const float distance = glm::dot(world_point - transform().Position(), transform().Forward());
  return Vec3(r.x + (ndc.x + 1.0f) * 0.5f * r.z, r.y + (ndc.y + 1.0f) * 0.5f * r.w, distance);
}

void Camera::OnEnable() { ComponentRegistry<Camera>::Of(client()).Add(this); }
void Camera::OnDisable() { ComponentRegistry<Camera>::Of(client()).Remove(this); }

}  // namespace gb

#pragma once
// Camera: looks along its object's forward (+Z) with the object's up, and maps the world
// to the screen (pixels, origin bottom-left) or to its target texture.
//   perspective:  fieldOfView is the vertical angle in degrees;
//   orthographic: orthographicSize is half the visible height in world units.
// A camera draws into the part of its target given by viewportRect (x, y, width, height
// as fractions of the target, from the bottom-left), clearing that part first: colour and
// depth, or only depth with ClearFlags::DepthOnly (to draw over the cameras before it).
// The aspect ratio is the viewport's width / height unless SetAspect fixed it; screen
// points are pixels of the whole target. Cameras are drawn in ascending depth; one with a
// target texture draws into it instead of the screen. cullingMask selects the layers it
// shows (bit n = layer n).
#include <cstdint>
#include <memory>
#include <optional>

#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/render/Ray.h"

namespace gb {

class RenderTexture;

class Camera : public Component {
 public:
  enum class Projection { Perspective, Orthographic };
  enum class ClearFlags { SolidColor, DepthOnly };

  Projection projection = Projection::Perspective;
  float fieldOfView = 60.0f;
  float orthographicSize = 5.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  int depth = 0;
  std::uint32_t cullingMask = 0xFFFFFFFFu;
  Vec4 clearColor{0.05f, 0.06f, 0.08f, 1.0f};
  ClearFlags clearFlags = ClearFlags::SolidColor;
  Vec4 viewportRect{0.0f, 0.0f, 1.0f, 1.0f};
  std::shared_ptr<RenderTexture> targetTexture;
  // Draws the silhouettes of hidden meshes (MeshRenderer::occludedColor); a map view that
  // shows its own markers over the characters turns them off.
  bool silhouettes = true;

  bool Orthographic() const { return projection == Projection::Orthographic; }
  void SetOrthographic(bool on) { projection = on ? Projection::Orthographic : Projection::Perspective; }

  float Aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect; }
  void ResetAspect() { aspect_.reset(); }
  // Size of what it draws into, in pixels, and the part of it the viewport covers
  // (x, y, width, height in pixels).
  Vec2 PixelSize() const;
  Vec4 PixelRect() const;

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;
  Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

  // The ray from the camera through a screen point (x, y in pixels; z is ignored).
  Ray ScreenPointToRay(const Vec3& screen_point) const;
  // Pixels (x, y) and the distance in front of the camera (z).
  Vec3 WorldToScreenPoint(const Vec3& world_point) const;
  bool ShowsLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u) != 0; }

  // Joins the client's registry of live cameras while enabled.
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::optional<float> aspect_;
};

}  // namespace gb

#pragma once
// LineRenderer: a poly-line (a beam, a trail) through its points, drawn as a flat ribbon
// facing up with a width that runs from startWidth to endWidth, in colour. Points are in
// world space, or in the object's local space when useWorldSpace is off. Shown while the
// component is enabled and its object active and there are at least two points.
#include <vector>

#include "common/MathTypes.h"
#include "platform/engine/Component.h"

namespace gb {

class LineRenderer : public Component {
 public:
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Vec4 color{1.0f};
  bool useWorldSpace = true;

  int PositionCount() const { return static_cast<int>(points_.size()); }
  // New points start at the origin; fewer drops the last ones.
  void SetPositionCount(int count);
  // Out-of-range indices are ignored with a warning.
  void SetPosition(int index, const Vec3& point);
  Vec3 GetPosition(int index) const;
  void SetPositions(std::vector<Vec3> points) { points_ = std::move(points); }
  const std::vector<Vec3>& Positions() const { return points_; }
  // The points in world space.
  std::vector<Vec3> WorldPositions() const;
  void SetWidth(float width) { startWidth = endWidth = width; }

  bool Visible() const { return IsActiveAndEnabled() && points_.size() >= 2; }

  // Joins the client's registry of live line renderers while enabled.
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<Vec3> points_;
};

}  // namespace gb

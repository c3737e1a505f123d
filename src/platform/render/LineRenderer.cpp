/*
 * Edits the line's points and converts them to world space on request; they stay stored in the
 * space they were given in.
 */
#include "platform/render/LineRenderer.h"

#include "common/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

namespace gb {

void LineRenderer::SetPositionCount(int count) {
  // A negative count empties the line. Growing from 2 to 4 keeps the first two points.
  points_.resize(count < 0 ? 0 : static_cast<std::size_t>(count), Vec3(0.0f));
}

void LineRenderer::SetPosition(int index, const Vec3& point) {
  if (index < 0 || index >= PositionCount()) {
    log::Warning("LineRenderer on {}: point {} of {}", gameObject().Name(), index, PositionCount());
    return;
  }
  points_[static_cast<std::size_t>(index)] = point;
}

Vec3 LineRenderer::GetPosition(int index) const {
  // Unlike SetPosition, a bad index gives no warning here, just the origin.
  if (index < 0 || index >= PositionCount()) return Vec3(0.0f);
  return points_[static_cast<std::size_t>(index)];
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
  if (useWorldSpace) return points_;
  std::vector<Vec3> out;
  out.reserve(points_.size());
  // Uses the transform at the time of the call, so a local-space line follows its object as it
  // moves.
  for (const Vec3& p : points_) out.push_back(transform().TransformPoint(p));
  return out;
}

void LineRenderer::OnEnable() { ComponentRegistry<LineRenderer>::Of(client()).Add(this); }
void LineRenderer::OnDisable() { ComponentRegistry<LineRenderer>::Of(client()).Remove(this); }

}  // namespace gb

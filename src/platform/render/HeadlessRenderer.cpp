/*
 * Gathers the render queue on demand and recounts it from zero, leaving the frame count alone; the
 * returned list is replaced by the next Capture().
 */
#include "platform/render/HeadlessRenderer.h"

namespace gb {

const std::vector<CameraView>& HeadlessRenderer::Capture(Client& client) {
  last_ = render_queue::Collect(client);
  stats_.cameras = static_cast<int>(last_.size());
  stats_.instances = 0;
  stats_.lines = 0;
  stats_.drawCalls = 0;
  for (const CameraView& v : last_) {
    stats_.instances += static_cast<int>(v.InstanceCount());
    stats_.lines += static_cast<int>(v.lines.size());
    // Each list entry counts as one draw: 3 opaque, 1 transparent and 2 lines make 6.
    stats_.drawCalls += static_cast<int>(v.opaque.size() + v.transparent.size() + v.lines.size());
  }
  return last_;
}

}  // namespace gb

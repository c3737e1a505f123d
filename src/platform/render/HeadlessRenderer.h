#pragma once
// HeadlessRenderer: the renderer of clients without a window. It draws nothing and keeps
// the counts of what it would draw; Capture() gathers the render queue on request (tests
// read what each camera sees through it). It makes no GPU resources and reads no pixels.
#include <vector>

#include "platform/render/IRenderer.h"
#include "platform/render/RenderQueue.h"

namespace gb {

class HeadlessRenderer : public IRenderer {
 public:
  // Counts the frame; the queue is gathered only when asked for (bots run many frames).
  void RenderFrame(Client& client) override { ++stats_.frames; }
  const RenderStats& Stats() const override { return stats_; }

  // Gathers what the cameras see now and updates the counts as a draw would.
  const std::vector<CameraView>& Capture(Client& client);

 private:
  RenderStats stats_;
  std::vector<CameraView> last_;
};

}  // namespace gb

#pragma once
// IRenderer: draws the client's cameras once per frame (called after the frame's late
// updates). RenderStats are the counts of the last frame drawn.
#include <cstdint>

namespace gb {

class Client;

struct RenderStats {
  std::uint64_t frames = 0;
  int cameras = 0;
  int instances = 0;
  int lines = 0;
  int drawCalls = 0;
};

class IRenderer {
 public:
  virtual ~IRenderer() = default;
  virtual void RenderFrame(Client& client) = 0;
  virtual const RenderStats& Stats() const = 0;
};

}  // namespace gb

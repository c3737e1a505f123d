#pragma once
// RenderQueue: what the client's cameras see this frame, gathered from the active and the
// persistent scene. Both renderers draw from it (the window one with OpenGL, the headless
// one keeps it for tests), so what a test reads is what the window would draw.
//   - one CameraView per active, enabled camera, in ascending depth;
//   - per view, the visible mesh renderers on layers the camera shows, with their world
//     matrices, grouped into batches of the same mesh, material and shadow casting, and
//     the visible line renderers;
//   - per view, the renderers that show a silhouette where they are hidden.
#include <cstdint>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

class Camera;
class Client;
struct Material;
class Mesh;
struct PostProcessProfile;

struct DrawInstance {
  Mat4 model;
  Vec4 tint;
  std::uint64_t objectId;
};

struct DrawBatch {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  bool castShadows = true;
  std::vector<DrawInstance> instances;
};

struct LineDraw {
  std::vector<Vec3> points;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Vec4 color{1.0f};
};

struct CameraView {
  Camera* camera = nullptr;
  const PostProcessProfile* post = nullptr;  // the camera's PostProcessing profile, if any
  std::vector<DrawBatch> opaque;
  std::vector<DrawBatch> transparent;
  std::vector<LineDraw> lines;
  // The opaque renderers with an occluded colour, again, one batch per mesh; each
  // instance's tint is that colour.
  std::vector<DrawBatch> occluded;

  std::size_t InstanceCount() const;
};

namespace render_queue {

std::vector<CameraView> Collect(Client& client);

}  // namespace render_queue
}  // namespace gb

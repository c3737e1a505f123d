#pragma once
// GlRenderer: the window's renderer (OpenGL 3.3 core). Each frame, for the render queue
// of the client (RenderQueue.h):
//   1. a shadow map from the one directional light, centred where the main camera looks;
//   2. every camera with a target texture draws into it (the minimap);
//   3. the screen cameras draw into an off-screen picture, which the post-processing pass
//      (the camera's PostProcessing profile) puts on the screen;
//   4. the overlays (the UI, the frame-time line) draw on top.
// Within a view: the opaque batches, then the silhouettes (what an opaque mesh with an
// occluded colour has hidden behind something nearer, in that colour: only the parts
// that fail the depth test, front faces only), then the blended batches and the lines.
// `graphics` sets the cost: shadows and their map size, the post-processing pass (off:
// the picture is copied to the screen as it is), and the scale of the off-screen picture
// of the screen cameras against the window (below 1 fewer pixels are shaded and the
// copy to the screen scales them up).
// Meshes are drawn in instanced batches: one draw call per mesh and kind of surface (lit
// or glowing, opaque or blended, striped) that a camera sees after culling to its view;
// the material's colour and emission (times the renderer's tint) travel with each
// instance, so objects of one mesh in different colours share a call. Faces are shaded
// flat; all lines are one draw call.
// The caller swaps the window's buffers.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/MathTypes.h"
#include "platform/render/IRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderQueue.h"

namespace gb {

class GlProgram;
class GlWindow;
class RenderTexture;

class GlRenderer : public IRenderer {
 public:
  explicit GlRenderer(GlWindow& window);
  ~GlRenderer() override;

  void RenderFrame(Client& client) override;
  const RenderStats& Stats() const override { return stats_; }

  // Drawn after the scene, in order, with the drawable size; each returns the draw calls
  // it made.
  using Overlay = std::function<int(Client&)>;
  void AddOverlay(Overlay overlay) { overlays_.push_back(std::move(overlay)); }

  // The GL texture name of a render texture's colour, made on first use.
  unsigned TextureFor(const std::shared_ptr<RenderTexture>& texture);

  struct Graphics {
    bool shadows = true;
    int shadowSize = 2048;
    bool postProcessing = true;
    float renderScale = 1.0f;  // 0.25 .. 1
  };
  Graphics graphics;

  Vec3 lightDirection = glm::normalize(Vec3(-0.45f, -1.0f, -0.3f));
  float shadowRadius = 40.0f;

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    std::uint64_t version = ~0ull;
    std::uint64_t lastFrame = 0;
    Bounds bounds;
  };
  struct Target {
    std::weak_ptr<RenderTexture> owner;
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };
  // What a draw call shares: everything of a material but its colours.
  struct SurfaceKey {
    std::uint64_t mesh;
    bool lit;
    float stripes;
    float scroll;
    // Volumes and other blended surfaces never share a Cull call (Blended splits them).
    float billow;
    auto operator<=>(const SurfaceKey&) const = default;
  };
  struct PassBatch {
    const Material* surface;  // lit, stripes and scroll of every material in the batch
    GpuMesh* mesh;
    std::size_t first;  // instance offset in the instance buffer
    std::size_t count;
  };

  GpuMesh* Upload(const Mesh& mesh);
  void EnsureSceneTarget(int width, int height);
  void EnsureTarget(Target& t, int width, int height, bool depth_texture);
  void FreeTarget(Target& t);
  Mat4 LightViewProjection(const std::vector<CameraView>& views) const;
  // `flat`: each instance's colour is its tint alone, without emission (silhouettes).
  std::vector<PassBatch> Cull(const std::vector<const DrawBatch*>& batches, const Mat4& view_proj, bool flat = false);
  void UploadInstances();
  void BindInstances(GpuMesh& mesh, std::size_t first);
  void ShadowPass(const std::vector<CameraView>& views);
  void DrawView(const CameraView& view, int width, int height, float time);
  void DrawBatches(const std::vector<PassBatch>& batches);
  void DrawSilhouettes(const std::vector<PassBatch>& batches);
  void DrawVolumes(const std::vector<PassBatch>& batches, const Camera& camera, const Mat4& view_proj, float time);
  void DrawLines(const CameraView& view);
  void PostPass(const PostProcessProfile* profile, int width, int height);
  void EvictUnused();

  GlWindow& window_;
  std::unique_ptr<GlProgram> meshProgram_, depthProgram_, lineProgram_, postProgram_, volumeProgram_;
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  std::map<const RenderTexture*, Target> targets_;
  Target scene_;
  Target shadow_;
  unsigned instanceVbo_ = 0;
  std::size_t instanceCapacity_ = 0;
  std::vector<float> instanceData_;
  unsigned lineVao_ = 0, lineVbo_ = 0;
  std::vector<float> lineData_;
  unsigned postVao_ = 0;
  Mat4 lightViewProj_{1.0f};
  bool haveShadow_ = false;
  std::vector<Overlay> overlays_;
  RenderStats stats_;
  std::uint64_t frame_ = 0;
};

}  // namespace gb

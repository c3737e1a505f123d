/*
 * Draws one frame of the client with OpenGL. RenderFrame collects the camera views, draws the
 * shadow map, then the cameras with a texture target, then the screen cameras into scene_, which
 * PostPass brings to the window before the overlays run. For each view, Cull turns draw batches
 * into passes and appends the visible instances to the shared instanceData_. That array has to be
 * cleared before the first Cull and uploaded after the last one, since a pass holds only an offset
 * into it. Meshes and texture targets are made on first use and dropped by EvictUnused. A current
 * GL context is needed throughout, from constructor to destructor.
 */
#include "platform/render/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlWindow.h"

namespace gb {
namespace {

// 16 + 4 + 4 floats, read by the shaders as six vec4 attributes. What Cull appends and the
// six-step loops in Upload and BindInstances have to agree with it.
constexpr int kInstanceFloats = 24;  // model matrix, colour, emission (and a spare float)
// Ten seconds at 60 frames per second.
constexpr std::uint64_t kEvictAfterFrames = 600;

// The six clip planes of a view-projection matrix, facing inwards. A point is inside when -w <= x
// <= w in clip space, and likewise for y and z, so each plane is the matrix's last row plus or
// minus another row.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    // glm stores columns, m[column][row], so a row is gathered from one component of each column.
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    planes[0] = row(3) + row(0);
    planes[1] = row(3) - row(0);
    planes[2] = row(3) + row(1);
    planes[3] = row(3) - row(1);
    planes[4] = row(3) + row(2);
    planes[5] = row(3) - row(2);
  }
  bool Sees(const Vec3& centre, float radius) const {
    for (const Vec4& p : planes) {
      // The planes are not normalised, so the radius is scaled by the normal's length instead.
      // With a normal of length 2 and a radius of 3, the sphere is dropped only below -6, which is
      // 3 units outside. A sphere near a corner may pass though it is out of view; that costs a
      // draw but hides nothing.
      if (glm::dot(Vec3(p), centre) + p.w < -radius * glm::length(Vec3(p))) return false;
    }
    return true;
  }
};

// The pointers refer into `batches`, which must outlive the result and not grow meanwhile.
std::vector<const DrawBatch*> Pointers(const std::vector<DrawBatch>& batches) {
  std::vector<const DrawBatch*> out;
  out.reserve(batches.size());
  for (const DrawBatch& b : batches) out.push_back(&b);
  return out;
}

// The blended batches that are (or are not) volumes' shells.
std::vector<const DrawBatch*> Blended(const std::vector<DrawBatch>& batches, bool volumes) {
  std::vector<const DrawBatch*> out;
  for (const DrawBatch& b : batches) {
    if (b.material->volume == volumes) out.push_back(&b);
  }
  return out;
}

// Fog begins beyond what a camera looking down from its height sees clearly.
Vec2 FogRange(const Camera& camera) {
  // A camera at height 20 gets fog from 44 to 100. The floor of 10 keeps the range at 22 to 50 for
  // one near or below the ground.
  const float eye_height = std::max(camera.transform().Position().y, 10.0f);
  return camera.Orthographic() ? Vec2(1e6f, 2e6f) : Vec2(eye_height * 2.2f, eye_height * 5.0f);
}

}  // namespace

GlRenderer::GlRenderer(GlWindow& window) : window_(window) {
  meshProgram_ = std::make_unique<GlProgram>("mesh", gl_shaders::kMeshVertex, gl_shaders::kMeshFragment);
  depthProgram_ = std::make_unique<GlProgram>("depth", gl_shaders::kDepthVertex, gl_shaders::kDepthFragment);
  lineProgram_ = std::make_unique<GlProgram>("line", gl_shaders::kLineVertex, gl_shaders::kLineFragment);
  volumeProgram_ = std::make_unique<GlProgram>("volume", gl_shaders::kVolumeVertex, gl_shaders::kVolumeFragment);
  postProgram_ = std::make_unique<GlProgram>("post", gl_shaders::kPostVertex, gl_shaders::kPostFragment);
  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &lineVao_);
  glGenBuffers(1, &lineVbo_);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glEnableVertexAttribArray(0);
  // Seven floats per vertex, position then colour, the layout DrawLines writes.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  // Stays without attributes: the post pass reads no vertex data, but a core profile refuses to
  // draw without a vertex array bound.
  glGenVertexArrays(1, &postVao_);
  glBindVertexArray(0);
  // DrawView binds this depth texture even while shadows are off, so it is made up front.
  // ShadowPass resizes it when the setting changes.
  EnsureTarget(shadow_, graphics.shadowSize, graphics.shadowSize, true);
}

GlRenderer::~GlRenderer() {
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [key, t] : targets_) FreeTarget(t);
  FreeTarget(scene_);
  FreeTarget(shadow_);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteBuffers(1, &lineVbo_);
  glDeleteVertexArrays(1, &lineVao_);
  glDeleteVertexArrays(1, &postVao_);
}

// Returns the GPU copy of a mesh, sending the data again only when the mesh's version differs from
// the one last uploaded. The pointer leads into meshes_, so it is good until EvictUnused runs at
// the end of the frame.
GlRenderer::GpuMesh* GlRenderer::Upload(const Mesh& mesh) {
  GpuMesh& g = meshes_[mesh.Id()];
  // Stamped before the early return, so an unchanged mesh still counts as used and is not evicted.
  g.lastFrame = frame_;
  if (g.version == mesh.Version()) return &g;
  // The vertex array and its buffers are made once; a later version of the mesh only replaces the
  // buffers' contents.
  if (g.vao == 0) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    // The index buffer binding is recorded in the vertex array, so binding g.vao is enough for the
    // index upload below and for every draw.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Attributes 2 to 7 advance once per instance. Their pointers are left to BindInstances,
    // because the offset differs for each pass.
    for (int i = 0; i < 6; ++i) {
      glEnableVertexAttribArray(2 + i);
      glVertexAttribDivisor(2 + i, 1);
    }
  }
  std::vector<float> interleaved;
  interleaved.reserve(mesh.VertexCount() * 5);
  // Texture coordinates count only when there is one per vertex; otherwise all are zero, which
  // keeps the five-float layout.
  const bool has_uv = mesh.UVs().size() == mesh.VertexCount();
  for (std::size_t i = 0; i < mesh.VertexCount(); ++i) {
    const Vec3& p = mesh.Vertices()[i];
    const Vec2 uv = has_uv ? mesh.UVs()[i] : Vec2(0.0f);
    interleaved.insert(interleaved.end(), {p.x, p.y, p.z, uv.x, uv.y});
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Triangles().size() * sizeof(std::uint32_t)),
               mesh.Triangles().data(), GL_STATIC_DRAW);
  g.indexCount = static_cast<int>(mesh.Triangles().size());
  g.version = mesh.Version();
  g.bounds = mesh.GetBounds();
  return &g;
}

// Does nothing when the target already has this size; otherwise it is built anew and its old
// contents are lost. A rebuild leaves framebuffer 0 bound, so callers bind the target after this
// call. `depth_texture` is not compared, so a target has to keep to one kind.
void GlRenderer::EnsureTarget(Target& t, int width, int height, bool depth_texture) {
  if (t.fbo != 0 && t.width == width && t.height == height) return;
  FreeTarget(t);
  t.width = width;
  t.height = height;
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  if (depth_texture) {
    glGenTextures(1, &t.depth);
    glBindTexture(GL_TEXTURE_2D, t.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup through a shadow sampler then returns the result of comparing depths, not the
    // stored depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    // There is no colour attachment, so drawing to and reading from colour are switched off; some
    // GL versions call the framebuffer incomplete otherwise.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  } else {
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    // Nothing samples a colour target's depth, so a render buffer will do.
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::Error("Render target {}x{} is incomplete", width, height);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::FreeTarget(Target& t) {
  if (t.fbo != 0) glDeleteFramebuffers(1, &t.fbo);
  if (t.color != 0) glDeleteTextures(1, &t.color);
  if (t.depth != 0) {
    // The shadow map's depth is a texture, a colour target's a render buffer.
    if (t.color != 0) {
      glDeleteRenderbuffers(1, &t.depth);
    } else {
      glDeleteTextures(1, &t.depth);
    }
  }
  // Cleared last, because the test above still reads t.color. An fbo of 0 makes the next
  // EnsureTarget rebuild, whatever size is left in `t`.
  t.fbo = t.color = t.depth = 0;
}

void GlRenderer::EnsureSceneTarget(int width, int height) { EnsureTarget(scene_, width, height, false); }

unsigned GlRenderer::TextureFor(const std::shared_ptr<RenderTexture>& texture) {
  if (!texture) return 0;
  Target& t = targets_[texture.get()];
  // The map is keyed by address, and a new texture may get the address of one that has died. The
  // weak owner tells them apart, so the old picture is not handed to the new texture.
  if (t.owner.lock() != texture) {
    FreeTarget(t);
    t.owner = texture;
  }
  EnsureTarget(t, texture->Width(), texture->Height(), false);
  return t.color;
}

Mat4 GlRenderer::LightViewProjection(const std::vector<CameraView>& views) const {
  // Centred where the first screen camera looks at the ground.
  Vec3 focus(0.0f);
  for (const CameraView& v : views) {
    if (v.camera->targetTexture) continue;
    const Transform& t = v.camera->transform();
    const Vec3 f = t.Forward();
    // Follows the view ray down to y = 0. From (0, 20, 0) along (0, -0.8, 0.6) it runs 20 / 0.8 =
    // 25 units and lands at (0, 0, 15). A level or rising view would land very far off or never,
    // so the camera's own position is used.
    focus = f.y < -0.05f ? t.Position() + f * (-t.Position().y / f.y) : t.Position();
    break;
  }
  const Mat4 view = glm::lookAt(focus - lightDirection * 80.0f, focus, Vec3(0, 1, 0));
  return glm::ortho(-shadowRadius, shadowRadius, -shadowRadius, shadowRadius, 1.0f, 200.0f) * view;
}

// Turns batches into instanced draws, appending 24 floats to instanceData_ for each instance in
// view. It does not clear the array, so several calls can share one upload. With `flat`, the tint
// alone is the colour and there is no glow.
std::vector<GlRenderer::PassBatch> GlRenderer::Cull(const std::vector<const DrawBatch*>& batches, const Mat4& view_proj,
                                                    bool flat) {
  const Frustum frustum(view_proj);
  // The queue's batches (one per mesh and material) merged by mesh and kind of surface,
  // in the order each kind first appears.
  std::map<SurfaceKey, std::vector<const DrawBatch*>> groups;
  // The map sorts by key, so the order of first appearance is kept apart; for blended surfaces the
  // drawing order shows.
  std::vector<SurfaceKey> order;
  for (const DrawBatch* b : batches) {
    const Material& m = *b->material;
    // The key holds the mesh and the values that are set as uniforms per draw. Colour and emission
    // travel with each instance, so materials that differ only in those share a draw.
    const SurfaceKey key{b->mesh->Id(), m.lit, m.stripes, m.scrollSpeed, m.billow};
    auto [it, fresh] = groups.try_emplace(key);
    if (fresh) order.push_back(key);
    it->second.push_back(b);
  }
  std::vector<PassBatch> out;
  for (const SurfaceKey& key : order) {
    const auto& members = groups[key];
    // Done before any instance is tested, so a mesh that is queued but out of view stays fresh for
    // EvictUnused.
    GpuMesh* mesh = Upload(*members.front()->mesh);
    const Vec3 centre = mesh->bounds.center;
    // Half the diagonal of the bounds: a size of 2 x 2 x 1 has a diagonal of 3 and a radius of
    // 1.5.
    const float radius = glm::length(mesh->bounds.size) * 0.5f;
    // `first` counts instances, not floats: with 240 floats already stored it is 10. The first
    // member's material stands for the whole group, so draws may read from it only the fields in
    // the key.
    PassBatch pass{members.front()->material, mesh, instanceData_.size() / kInstanceFloats, 0};
    for (const DrawBatch* b : members) {
      const Material& m = *b->material;
      for (const DrawInstance& inst : b->instances) {
        // The largest axis scale, so the sphere still encloses a mesh stretched unevenly: scales
        // of 1, 3 and 2 turn a radius of 1.5 into 4.5.
        const float scale = std::max(
            {glm::length(Vec3(inst.model[0])), glm::length(Vec3(inst.model[1])), glm::length(Vec3(inst.model[2]))});
        if (!frustum.Sees(Vec3(inst.model * Vec4(centre, 1.0f)), radius * scale)) continue;
        const float* f = &inst.model[0][0];
        instanceData_.insert(instanceData_.end(), f, f + 16);
        const Vec4 colour = flat ? inst.tint : m.color * inst.tint;
        const Vec3 glow = flat ? Vec3(0.0f) : m.emission * Vec3(inst.tint);
        instanceData_.insert(instanceData_.end(),
                             {colour.x, colour.y, colour.z, colour.w, glow.x, glow.y, glow.z, 0.0f});
        ++pass.count;
      }
    }
    if (pass.count > 0) out.push_back(pass);
  }
  return out;
}

void GlRenderer::UploadInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const std::size_t bytes = instanceData_.size() * sizeof(float);
  // At least doubles when it grows and never shrinks: 960 bytes that have to hold 1056 become
  // 1920.
  if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
  // Orphaned each pass, so the driver need not wait for the previous pass's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceData_.data());
}

// Points the mesh's instance attributes at the pass's first instance, so a plain instanced draw
// can start mid-buffer. For `first` = 10 the stride of 96 bytes puts attribute 2 at byte 960 and
// attribute 3 at 976. The vertex array stays bound for the draw that follows.
void GlRenderer::BindInstances(GpuMesh& mesh, std::size_t first) {
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const std::size_t stride = kInstanceFloats * sizeof(float);
  for (int i = 0; i < 6; ++i) {
    const std::size_t offset = first * stride + static_cast<std::size_t>(i) * 4 * sizeof(float);
    glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), reinterpret_cast<void*>(offset));
  }
}

// Draws the depth of the first screen camera's opaque casters as the light sees them. Each early
// return leaves haveShadow_ false, and DrawView then turns shadows off in the shader.
void GlRenderer::ShadowPass(const std::vector<CameraView>& views) {
  haveShadow_ = false;
  if (!graphics.shadows) return;
  const int size = std::clamp(graphics.shadowSize, 256, 4096);
  EnsureTarget(shadow_, size, size, true);
  const CameraView* main = nullptr;
  for (const CameraView& v : views) {
    if (!v.camera->targetTexture) {
      main = &v;
      break;
    }
  }
  if (main == nullptr) return;
  lightViewProj_ = LightViewProjection(views);
  std::vector<const DrawBatch*> casters;
  for (const DrawBatch& b : main->opaque) {
    if (b.castShadows) casters.push_back(&b);
  }
  instanceData_.clear();
  const auto passes = Cull(casters, lightViewProj_);
  UploadInstances();
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo);
  glViewport(0, 0, shadow_.width, shadow_.height);
  glEnable(GL_DEPTH_TEST);
  // Clearing depth obeys the depth mask, so writing has to be on first.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Pushes the stored depth a little away from the light, so lit faces do not shadow themselves.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  depthProgram_->Use();
  depthProgram_->Set("uLightViewProj", lightViewProj_);
  for (const PassBatch& p : passes) {
    BindInstances(*p.mesh, p.first);
    glDrawElementsInstanced(GL_TRIANGLES, p.mesh->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(p.count));
    ++stats_.drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  haveShadow_ = true;
}

// Expects meshProgram_ in use with the view's uniforms set; only what differs between surfaces is
// set here.
void GlRenderer::DrawBatches(const std::vector<PassBatch>& batches) {
  for (const PassBatch& p : batches) {
    const Material& m = *p.surface;
    meshProgram_->Set("uLit", m.lit ? 1 : 0);
    meshProgram_->Set("uStripes", m.stripes);
    meshProgram_->Set("uScroll", m.scrollSpeed);
    BindInstances(*p.mesh, p.first);
    glDrawElementsInstanced(GL_TRIANGLES, p.mesh->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(p.count));
    ++stats_.drawCalls;
    stats_.instances += static_cast<int>(p.count);
  }
}

void GlRenderer::DrawSilhouettes(const std::vector<PassBatch>& batches) {
  if (batches.empty()) return;
  // Only where the mesh is behind what is already drawn; its own back faces would pass
  // that test too, so they are culled. The world is seen through a mirrored (left-handed,
  // +z forward) view, so a face the camera sees winds clockwise on screen.
  glDepthFunc(GL_GREATER);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  // Overrides what DrawBatches left from the last opaque surface, so the silhouette is one plain
  // colour.
  meshProgram_->Set("uLit", 0);
  meshProgram_->Set("uStripes", 0.0f);
  meshProgram_->Set("uScroll", 0.0f);
  for (const PassBatch& p : batches) {
    BindInstances(*p.mesh, p.first);
    glDrawElementsInstanced(GL_TRIANGLES, p.mesh->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(p.count));
    ++stats_.drawCalls;
  }
  glDisable(GL_CULL_FACE);
  // The blended draws that follow count on this depth test.
  glDepthFunc(GL_LEQUAL);
}

// Draws the volumes' shells with their own program. Uniforms belong to a program, so the view's
// values are set again here. It leaves that program in use, so DrawView calls it after the last
// draw that needs meshProgram_.
void GlRenderer::DrawVolumes(const std::vector<PassBatch>& batches, const Camera& camera, const Mat4& view_proj,
                             float time) {
  if (batches.empty()) return;
  // The faces towards the camera only (the view is mirrored: those wind clockwise on screen).
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  volumeProgram_->Use();
  volumeProgram_->Set("uViewProj", view_proj);
  volumeProgram_->Set("uCameraPos", camera.transform().Position());
  volumeProgram_->Set("uTime", time);
  volumeProgram_->Set("uFogColor", Vec3(camera.clearColor));
  volumeProgram_->Set("uFog", FogRange(camera));
  for (const PassBatch& p : batches) {
    volumeProgram_->Set("uBillow", p.surface->billow);
    BindInstances(*p.mesh, p.first);
    glDrawElementsInstanced(GL_TRIANGLES, p.mesh->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(p.count));
    ++stats_.drawCalls;
    stats_.instances += static_cast<int>(p.count);
  }
  glDisable(GL_CULL_FACE);
}

// Draws one camera into the framebuffer the caller has bound. Opaque surfaces go first to fill the
// depth buffer, which the silhouettes, blended surfaces, volumes and lines are then tested
// against.
void GlRenderer::DrawView(const CameraView& view, int width, int height, float time) {
  Camera& camera = *view.camera;
  // The camera's part of the target, in the target's pixels (drawable pixels on screen).
  const Vec4 rect = glm::clamp(camera.viewportRect, Vec4(0.0f), Vec4(1.0f)) *
                    Vec4(static_cast<float>(width), static_cast<float>(height), static_cast<float>(width),
                         static_cast<float>(height));
  // The rect is a fraction of the target: (0.5, 0, 0.5, 1) on 1280 x 720 gives x = 640, a width of
  // 640 and a height of 720.
  const auto vx = static_cast<GLint>(rect.x), vy = static_cast<GLint>(rect.y);
  const auto vw = std::max(static_cast<GLsizei>(rect.z), 1), vh = std::max(static_cast<GLsizei>(rect.w), 1);
  glViewport(vx, vy, vw, vh);
  // glClear ignores the viewport but obeys the scissor, so without it this camera would wipe the
  // parts other cameras drew.
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  glDepthMask(GL_TRUE);
  const Vec4 c = camera.clearColor;
  glClearColor(c.x, c.y, c.z, c.w);
  // Without a solid colour only depth is cleared, so the camera draws over what is already there.
  glClear(camera.clearFlags == Camera::ClearFlags::SolidColor ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)
                                                              : GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // The camera's aspect is its target's, unless the game fixed it.
  const Mat4 view_proj = camera.ViewProjection();
  // The four Cull calls fill one array and share the single upload after them.
  instanceData_.clear();
  const auto opaque = Cull(Pointers(view.opaque), view_proj);
  const auto silhouettes = Cull(Pointers(view.occluded), view_proj, true);
  const auto blended = Cull(Blended(view.transparent, false), view_proj);
  const auto volumes = Cull(Blended(view.transparent, true), view_proj);
  UploadInstances();
  glViewport(vx, vy, vw, vh);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  meshProgram_->Use();
  meshProgram_->Set("uViewProj", view_proj);
  meshProgram_->Set("uLightViewProj", lightViewProj_);
  meshProgram_->Set("uLightDir", lightDirection);
  meshProgram_->Set("uCameraPos", camera.transform().Position());
  meshProgram_->Set("uTime", time);
  meshProgram_->Set("uFogColor", Vec3(camera.clearColor));
  meshProgram_->Set("uFog", FogRange(camera));
  // The shadow map is centred on the first screen camera's view, so cameras that draw to a texture
  // go without it.
  const bool shadows = haveShadow_ && !camera.targetTexture;
  meshProgram_->Set("uShadows", shadows ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadow_.depth);
  meshProgram_->Set("uShadow", 0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  DrawBatches(opaque);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // From here on depth is tested but not written, so see-through surfaces do not cut holes in each
  // other.
  glDepthMask(GL_FALSE);
  DrawSilhouettes(silhouettes);
  // Blended surfaces (rings, haze, effects) often lie on a floor: pulled a little
  // towards the eye, they win the depth test instead of flickering with it.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  DrawBatches(blended);
  DrawVolumes(volumes, camera, view_proj, time);
  glDisable(GL_POLYGON_OFFSET_FILL);
  DrawLines(view);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Turns each line into a ribbon of two triangles per segment. The length is summed first, because
// the width at a point depends on its share of the whole.
void GlRenderer::DrawLines(const CameraView& view) {
  if (view.lines.empty()) return;
  lineData_.clear();
  for (const LineDraw& line : view.lines) {
    float total = 0.0f;
    for (std::size_t i = 1; i < line.points.size(); ++i) total += glm::length(line.points[i] - line.points[i - 1]);
    float along = 0.0f;
    for (std::size_t i = 1; i < line.points.size(); ++i) {
      const Vec3 a = line.points[i - 1];
      const Vec3 b = line.points[i];
      const float length = glm::length(b - a);
      // Points that coincide have no direction, and dividing by their distance would give garbage.
      if (length < 1e-5f) continue;
      const Vec3 d = (b - a) / length;
      // A flat ribbon facing up (the game is seen from above).
      Vec3 side = glm::cross(Vec3(0, 1, 0), d);
      // A vertical segment is parallel to up, so the cross product vanishes and the x axis stands
      // in.
      if (glm::length(side) < 1e-4f) side = Vec3(1, 0, 0);
      side = glm::normalize(side);
      // For widths 2 to 0 over segments of length 1 and 3, the first ends at 1/4 of the way with
      // width 1.5, half of it 0.75. The next starts from the same `along`, so the ribbon has no
      // step at the joint.
      const float wa = glm::mix(line.startWidth, line.endWidth, total > 0 ? along / total : 0.0f) * 0.5f;
      along += length;
      const float wb = glm::mix(line.startWidth, line.endWidth, total > 0 ? along / total : 0.0f) * 0.5f;
      const Vec3 quad[6] = {a - side * wa, a + side * wa, b + side * wb, a - side * wa, b + side * wb, b - side * wb};
      for (const Vec3& p : quad) {
        lineData_.insert(lineData_.end(), {p.x, p.y, p.z, line.color.x, line.color.y, line.color.z, line.color.w});
      }
    }
  }
  // Lines with fewer than two distinct points give no vertices.
  if (lineData_.empty()) return;
  lineProgram_->Use();
  lineProgram_->Set("uViewProj", view.camera->ViewProjection());
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineData_.size() * sizeof(float)), lineData_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineData_.size() / 7));
  ++stats_.drawCalls;
  stats_.lines += static_cast<int>(view.lines.size());
}

// Brings scene_ to the window and stretches it to the window's size. Without post-processing a
// filtered copy does it; otherwise a shader applies the profile's colour settings on the way. Both
// paths leave framebuffer 0 bound for the overlays.
void GlRenderer::PostPass(const PostProcessProfile* profile, int width, int height) {
  if (!graphics.postProcessing) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, scene_.width, scene_.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++stats_.drawCalls;
    return;
  }
  // Stands in when no screen camera has a profile, so the uniforms get the defaults and not the
  // values of an earlier frame.
  static const PostProcessProfile kNone{};
  const PostProcessProfile& p = profile != nullptr ? *profile : kNone;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  postProgram_->Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_.color);
  postProgram_->Set("uScene", 0);
  postProgram_->Set("uExposure", p.exposure);
  postProgram_->Set("uSaturation", p.saturation);
  postProgram_->Set("uContrast", p.contrast);
  postProgram_->Set("uTint", p.tint);
  postProgram_->Set("uVignette", p.vignette);
  postProgram_->Set("uVignetteColor", p.vignetteColor);
  glBindVertexArray(postVao_);
  // One triangle with no vertex data; the shader has to derive its corners from the vertex index.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  ++stats_.drawCalls;
}

void GlRenderer::EvictUnused() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // A mesh last used in frame 100 goes in frame 701. lastFrame is never ahead of frame_, so the
    // difference cannot wrap.
    if (frame_ - it->second.lastFrame > kEvictAfterFrames) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = targets_.begin(); it != targets_.end();) {
    // A texture's target lives as long as the RenderTexture itself, however long it goes undrawn.
    if (it->second.owner.expired()) {
      FreeTarget(it->second);
      it = targets_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlRenderer::RenderFrame(Client& client) {
  ++frame_;
  stats_.frames = frame_;
  stats_.drawCalls = 0;
  stats_.instances = 0;
  stats_.lines = 0;
  const std::vector<CameraView> views = render_queue::Collect(client);
  stats_.cameras = static_cast<int>(views.size());
  const int width = window_.DrawableWidth();
  const int height = window_.DrawableHeight();
  // A minimised window has nothing to draw into.
  if (width <= 0 || height <= 0) return;
  const float time = static_cast<float>(client.time().GameTime());
  // Before any DrawView, which reads the shadow map, its matrix and haveShadow_.
  ShadowPass(views);

  // Texture cameras go first, so their pictures are finished by the time the overlays run.
  for (const CameraView& v : views) {
    if (!v.camera->targetTexture) continue;
    // Makes or resizes the target, which unbinds framebuffers, so the bind comes after it.
    TextureFor(v.camera->targetTexture);
    Target& t = targets_[v.camera->targetTexture.get()];
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    DrawView(v, t.width, t.height, time);
  }

  // A 1920 x 1080 window at 0.5 is drawn at 960 x 540; a scale above 1 counts as 1.
  const float scale = std::clamp(graphics.renderScale, 0.25f, 1.0f);
  const int scene_width = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  const int scene_height = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
  EnsureSceneTarget(scene_width, scene_height);
  glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
  glViewport(0, 0, scene_width, scene_height);
  glDepthMask(GL_TRUE);
  // What no camera covers stays dark.
  glClearColor(0.02f, 0.02f, 0.03f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const PostProcessProfile* profile = nullptr;
  for (const CameraView& v : views) {
    if (v.camera->targetTexture) continue;
    // The first profile found among the screen cameras applies to the whole picture.
    if (profile == nullptr) profile = v.post;
    DrawView(v, scene_width, scene_height, time);
  }
  PostPass(profile, width, height);
  // Overlays come after the post pass, so its colours and the render scale do not touch them. Each
  // returns a number that is added to the draw calls.
  for (Overlay& overlay : overlays_) stats_.drawCalls += overlay(client);
  EvictUnused();
}

}  // namespace gb

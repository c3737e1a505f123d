/*
 * Turns the client's live components into one draw list per camera. Collect sorts the cameras
 * once, then tests the same renderers and lines against each camera's layers, so an object may
 * appear in several views. Matrices, tints and line points are copied, but cameras, meshes,
 * materials and profiles are raw pointers, so a view must not outlive them.
 */
#include "platform/render/RenderQueue.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "platform/engine/Client.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessProfile.h"

namespace gb {

// Leaves out `occluded`, whose instances repeat opaque ones, and the lines.
std::size_t CameraView::InstanceCount() const {
  std::size_t n = 0;
  for (const auto& b : opaque) n += b.instances.size();
  for (const auto& b : transparent) n += b.instances.size();
  return n;
}

namespace render_queue {
namespace {

// The client's live components of a kind (its active and persistent scenes), without the
// ones destroyed this frame.
template <class T>
std::vector<T*> Live(Client& client) {
  std::vector<T*> out;
  for (T* c : ComponentRegistry<T>::Of(client).Items()) {
    if (!c->IsDestroyed()) out.push_back(c);
  }
  return out;
}

}  // namespace

std::vector<CameraView> Collect(Client& client) {
  std::vector<Camera*> cameras;
  for (Camera* c : Live<Camera>(client)) {
    if (c->Enabled()) cameras.push_back(c);
  }
  // Stable, so cameras of equal depth keep their registry order.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  const std::vector<MeshRenderer*> renderers = Live<MeshRenderer>(client);
  const std::vector<LineRenderer*> lines = Live<LineRenderer>(client);

  std::vector<CameraView> views;
  for (Camera* camera : cameras) {
    CameraView view;
    view.camera = camera;
    if (auto* post = camera->gameObject().GetComponent<PostProcessing>(); post != nullptr && post->Enabled()) {
      view.post = post->profile.get();
    }
    // Holds positions, not pointers, because push_back may move the batches. One map serves both
    // lists: a material belongs to just one of them.
    std::map<std::tuple<const Mesh*, const Material*, bool>, std::size_t> index;
    std::map<const Mesh*, std::size_t> occluded_index;
    for (MeshRenderer* r : renderers) {
      // Visible() also ensures a material, which is dereferenced below without a check.
      if (!r->Visible() || !camera->ShowsLayer(r->gameObject().Layer())) continue;
      const auto* filter = r->gameObject().GetComponent<MeshFilter>();
      if (filter == nullptr || !filter->mesh() || filter->mesh()->Triangles().empty()) continue;
      const Mesh* mesh = filter->mesh().get();
      const Material* material = r->sharedMaterial().get();
      auto& list = material->transparent ? view.transparent : view.opaque;
      // list.size() is the slot a new batch is about to take: with two batches listed, a new key
      // gets 2 and the push_back fills it. A known key keeps its old slot.
      auto [it, fresh] = index.try_emplace({mesh, material, r->castShadows}, list.size());
      if (fresh) list.push_back(DrawBatch{mesh, material, r->castShadows, {}});
      const Mat4 model = r->transform().LocalToWorldMatrix();
      list[it->second].instances.push_back(DrawInstance{model, r->tint, r->gameObject().Id()});
      if (camera->silhouettes && r->occludedColor.w > 0.0f && !material->transparent) {
        // Keyed by mesh alone: the colour travels in each instance's tint, so renderers with
        // different materials share a batch, which carries the first one's material.
        auto [o, first] = occluded_index.try_emplace(mesh, view.occluded.size());
        if (first) view.occluded.push_back(DrawBatch{mesh, material, false, {}});
        view.occluded[o->second].instances.push_back(DrawInstance{model, r->occludedColor, r->gameObject().Id()});
      }
    }
    for (LineRenderer* l : lines) {
      if (!l->Visible() || !camera->ShowsLayer(l->gameObject().Layer())) continue;
      view.lines.push_back(LineDraw{l->WorldPositions(), l->startWidth, l->endWidth, l->color});
    }
    views.push_back(std::move(view));
  }
  return views;
}

}  // namespace render_queue
}  // namespace gb

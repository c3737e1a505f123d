/*
 * Each frame, after the ordinary updates, casts rays from the camera to three heights on the local
 * character and gathers the wall renderers they meet. It then gives back the material of walls no
 * longer met and swaps a translucent copy onto the new ones. `faded_` remembers each wall's own
 * material for as long as the copy is on it.
 */
#include "content/WallFader.h"

#include <algorithm>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "rules/GameLayers.h"

namespace gb {

bool WallFader::IsFaded(const MeshRenderer& renderer) const {
  return std::any_of(faded_.begin(), faded_.end(), [&](const Faded& f) { return f.renderer.get() == &renderer; });
}

// Makes one copy per own material, so walls that share a material also share its faded copy.
std::shared_ptr<Material> WallFader::FadedCopy(const std::shared_ptr<Material>& own) {
  auto& copy = copies_[own.get()];
  if (!copy) {
    copy = std::make_shared<Material>(*own);
    copy->name += " (faded)";
    copy->transparent = true;
  }
  // The wall's own colour may have changed since.
  copy->color = Vec4(Vec3(own->color), kFadedAlpha);
  copy->emission = own->emission;
  return copy;
}

void WallFader::Restore(Faded& f) {
  // The wall may have been destroyed while faded, in which case there is nothing to restore.
  if (f.renderer && f.own) f.renderer->SetSharedMaterial(f.own);
}

void WallFader::OnDisable() {
  for (Faded& f : faded_) Restore(f);
  faded_.clear();
}

void WallFader::LateUpdate() {
  std::vector<MeshRenderer*>& between = between_;
  between.clear();
  NetClient* net = client().Find<NetClient>();
  // Without a local character `between` stays empty, and the loop below restores every faded wall.
  Actor* local = net != nullptr ? ActorManager::Instance(scene()).FindActor(net->LocalNumber(), false) : nullptr;
  if (local != nullptr) {
    PhysicsWorld& physics = PhysicsWorld::Of(scene());
    const Vec3 eye = transform().Position();
    for (float h : {0.3f, 1.0f, 1.7f}) {
      const Vec3 target = local->transform().Position() + Vec3(0.0f, h, 0.0f);
      Vec3 from = eye;
      for (int n = 0; n < kMaxWallsPerLine; ++n) {
        const Vec3 d = target - from;
        const float distance = glm::length(d);
        // Also keeps the division by `distance` away from zero.
        if (distance < 0.05f) break;
        RaycastHit hit;
        if (!physics.Raycast(from, d / distance, hit, distance, LayerMask::Bit(layers::kWall))) break;
        if (auto* r = hit.collider->gameObject().GetComponent<MeshRenderer>()) between.push_back(r);
        // Starts the next ray 0.05 past the hit, so that it does not meet the same surface again
        // and can find walls behind it.
        from = hit.point + d / distance * 0.05f;
      }
    }
  }
  // Walls no longer in the way get their own look back.
  for (auto it = faded_.begin(); it != faded_.end();) {
    if (!it->renderer || std::find(between.begin(), between.end(), it->renderer.get()) == between.end()) {
      Restore(*it);
      it = faded_.erase(it);
    } else {
      ++it;
    }
  }
  for (MeshRenderer* r : between) {
    // The three lines often meet the same wall, so `between` can hold it twice; IsFaded skips the
    // repeat, which would otherwise record the copy as the wall's own material.
    if (IsFaded(*r) || !r->sharedMaterial() || r->sharedMaterial()->transparent) continue;
    faded_.push_back(Faded{Ref<MeshRenderer>(r), r->sharedMaterial()});
    r->SetSharedMaterial(FadedCopy(r->sharedMaterial()));
  }
}

}  // namespace gb

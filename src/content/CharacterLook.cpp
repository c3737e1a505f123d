/*
 * Keeps a character's colours, floor marker and silhouette in step with the palette, the roster
 * and what the local player can see. LateUpdate drives it all: skins first, then the accent and
 * the line of sight on their own timers, then the silhouette built from both. The skin materials
 * belong to the client, so the first character to update after a palette change recolours them for
 * the others, which then return early.
 */
#include "content/CharacterLook.h"

#include <string>

#include <fmt/format.h>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "common/ConstData.h"
#include "common/Palette.h"
#include "match/RosterAccent.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "rules/GameLayers.h"

namespace gb {
namespace {

// The palette version the client's skin materials were last coloured with.
struct SkinsColoured {
  // Differs from the 0 that PaletteChoice starts at, so no palette counts as applied yet.
  int version = -1;
  bool registered = false;
};

constexpr float kEyeHeight = 1.2f;

}  // namespace

// The number is padded to two digits, so skin 3 ends in 03.
std::string CharacterLook::SkinName(int skin_id) { return fmt::format("{}{:02}", ConstData::SkinNamePrefix, skin_id); }

std::string CharacterLook::SkinPath(int skin_id) { return ConstData::SkinFolder + SkinName(skin_id); }

void CharacterLook::RefreshSkins(Client& client) {
  SkinsColoured& done = client.Get<SkinsColoured>();
  const PaletteChoice& choice = client.Get<PaletteChoice>();
  if (done.registered && done.version == choice.version) return;
  MaterialLibrary& materials = client.Get<MaterialLibrary>();
  const Palette& palette = choice.Current();
  for (int i = 1; i <= ConstData::SkinCount; ++i) {
    const std::string name = SkinName(i);
    const std::string path = ConstData::SkinFolder + name;
    // Recoloured in place: every character holding the material changes with it.
    if (done.registered && materials.Has(path)) {
      materials.Load(path)->color = palette.Skin(i);
      continue;
    }
    Material skin;
    skin.name = name;
    skin.color = palette.Skin(i);
    materials.Register(path, skin);
  }
  done.registered = true;
  done.version = choice.version;
}

void CharacterLook::Awake() { actor_ = gameObject().GetComponent<Actor>(); }

bool CharacterLook::IsLocal() const {
  return actor_ != nullptr && actor_->netView != nullptr && actor_->netView->IsMine();
}

bool CharacterLook::LocalCanSee() {
  NetClient* net = client().Find<NetClient>();
  if (net == nullptr) return false;
  Actor* local = ActorManager::Instance(scene()).FindActor(net->LocalNumber(), false);
  // The local character does not count as seen by itself; IsLocal covers its silhouette.
  if (local == nullptr || local == actor_) return false;
  const Vec3 from = local->transform().Position() + Vec3(0.0f, kEyeHeight, 0.0f);
  const Vec3 to = transform().Position() + Vec3(0.0f, kEyeHeight, 0.0f);
  const Vec3 d = to - from;
  const float distance = glm::length(d);
  // Two characters on the same spot give no direction to cast along, and the division below would
  // be by almost zero.
  if (distance < 1e-3f) return true;
  RaycastHit hit;
  // The ray stops at the target, so a wall behind it does not count, and the mask leaves walls as
  // the one thing that blocks sight.
  return !PhysicsWorld::Of(scene()).Raycast(from, d / distance, hit, distance, LayerMask::Bit(layers::kWall));
}

void CharacterLook::LateUpdate() {
  RefreshSkins(client());
  const float dt = client().time().DeltaTime();
  accentTimer_ -= dt;
  // Without a positive owner number the timer is not restarted, so once it has run out the accent
  // is taken on the first frame that has one.
  if (accentTimer_ <= 0.0f && actor_ != nullptr && actor_->OwnerId() > 0) {
    accentTimer_ = kAccentInterval;
    accent_ = RosterAccent::ColourOf(client(), actor_->OwnerId());
    if (band) band->tint = accent_;
  }
  const bool alive = actor_ != nullptr && !actor_->Died();
  const bool local = IsLocal();
  if (localMarker && localMarker->ActiveSelf() != (local && alive)) localMarker->SetActive(local && alive);
  if (!local) {
    sightTimer_ -= dt;
    if (sightTimer_ <= 0.0f) {
      sightTimer_ = kSightInterval;
      // The answer is kept until the next check, which spares a raycast per frame; a dead
      // character skips the raycast.
      seen_ = alive && LocalCanSee();
    }
  }
  if (body) {
    // Death is tested first and on each frame, so the silhouette goes at once even while seen_
    // still holds an older true.
    const float alpha = !alive ? 0.0f : local ? kLocalSilhouetteAlpha : seen_ ? kOtherSilhouetteAlpha : 0.0f;
    body->occludedColor = Vec4(Vec3(accent_), alpha);
  }
}

}  // namespace gb

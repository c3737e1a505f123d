/*
 * Picks the skin and creates the local character, through the scene's control layer if there is
 * one, otherwise straight through the network client.
 */
#include "match/LocalCharacter.h"

#include <algorithm>

#include "characters/Actor.h"
#include "characters/Player.h"
#include "characters/PlayerLogic.h"
#include "content/PlayerPrefab.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"

namespace gb {

Actor* LocalCharacter::Create(Client& client, const Vec3& position) {
  NetClient& net = client.Get<NetClient>();
  // Skins run from 1 to kSkinCount and then repeat. Outside a room the number is -1, which is
  // clamped to 0 and gives skin 1.
  const int skin = 1 + (std::max(net.LocalNumber(), 0) % PlayerPrefab::kSkinCount);
  if (PlayerLogic* control = client.scene().FindComponent<PlayerLogic>()) {
    control->skinId = skin;
    if (!control->InitPlayer(position) || !control->player) return nullptr;
    return control->player->actor;
  }
  GameObject* object = net.Instantiate(PlayerPrefab::kPath, position, kIdentityRotation, 0, NetValues{skin});
  return object != nullptr ? object->GetComponent<Actor>() : nullptr;
}

}  // namespace gb

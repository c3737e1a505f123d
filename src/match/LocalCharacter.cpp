/*
 * Makes or takes back this client's own character. Create is the path for a fresh match; after a
 * restart FindOwn looks for the character the room still holds and Adopt hands it to the control
 * layer.
 */
#include "match/LocalCharacter.h"

#include "characters/Actor.h"
#include "characters/Player.h"
#include "characters/PlayerLogic.h"
#include "common/ConstData.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"

namespace gb {

Actor* LocalCharacter::Create(Client& client, const Vec3& position) {
  NetClient& net = client.Get<NetClient>();
  // The skin is drawn, uniformly from 1 to 6, whoever the player is: its player number
  // tells it apart by the accent (RosterAccent), not by the skin.
  if (PlayerLogic* control = client.scene().FindComponent<PlayerLogic>()) {
    // A failed control layer gives null rather than falling through to the bare character, which
    // would have no controller or HUD.
    if (!control->InitPlayer(position) || !control->player) return nullptr;
    return control->player->actor;
  }
  const int skin = client.random().Range(1, ConstData::SkinCount + 1);
  GameObject* object = net.Instantiate(ConstData::PlayerResource, position, kIdentityRotation, 0, NetValues{skin});
  return object != nullptr ? object->GetComponent<Actor>() : nullptr;
}

Actor* LocalCharacter::FindOwn(Client& client) {
  const NetClient& net = client.Get<NetClient>();
  for (Actor* actor : client.scene().FindComponents<Actor>()) {
    const NetworkView* view = actor->netView;
    // Ownership alone is not enough: the prefab name rules out other networked actors this client
    // may control, such as those it runs as master.
    if (view != nullptr && view->IsMine() && view->PrefabName() == ConstData::PlayerResource &&
        actor->OwnerId() == net.LocalNumber()) {
      return actor;
    }
  }
  return nullptr;
}

void LocalCharacter::Adopt(Client& client, Actor& actor) {
  if (PlayerLogic* control = client.scene().FindComponent<PlayerLogic>()) control->AdoptPlayer(actor, true);
}

}  // namespace gb

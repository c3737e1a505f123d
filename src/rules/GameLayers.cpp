#include "rules/GameLayers.h"

#include "platform/engine/Client.h"

namespace gb {

const LayerNames& GameLayers::Names() {
  // Made once, on first use (thread-safe), and only read after: clients on several
  // threads share it.
  static const LayerNames names{{layers::kPlayer, "Player"},     {layers::kPlayerRolling, "PlayerRolling"},
                                {layers::kMonster, "Monster"},   {layers::kWall, "Wall"},
                                {layers::kProp, "Prop"},         {layers::kItem, "Item"},
                                {layers::kRoomTile, "RoomTile"}, {layers::kProjectile, "Projectile"}};
  return names;
}

void GameLayers::Name(Client& client) { client.Get<LayerNames>() = Names(); }

}  // namespace gb

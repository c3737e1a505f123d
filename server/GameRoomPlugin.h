#pragma once
#include "server/RoomPlugin.h"

namespace gb::server {

// "GameRoomPluginV1": gives every new room its dungeon seed, the property "MapSeed"
// (a non-negative 32-bit int from libsodium's generator).
class GameRoomPlugin final : public RoomPlugin {
 public:
  void OnRoomCreated(NetProperties& properties) override;
};

}  // namespace gb::server

/*
 * Puts a random seed from 0 to 0x7ffffffe into a new room's properties, or leaves it out when
 * libsodium cannot initialise.
 */
#include "server/GameRoomPlugin.h"

#include <sodium.h>

#include <cstdint>

#include "common/ConstData.h"

namespace gb::server {

void GameRoomPlugin::OnRoomCreated(NetProperties& properties) {
  if (sodium_init() < 0) return;
  properties[ConstData::MapSeedProperty] = static_cast<std::int32_t>(randombytes_uniform(0x7fffffffu));
}

}  // namespace gb::server

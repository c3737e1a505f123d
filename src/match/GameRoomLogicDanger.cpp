// GameRoomLogic: the shrinking danger zone and the danger state of the level's rooms.
#include <glm/geometric.hpp>

#include "match/GameRoomLogic.h"
#include "match/ShapeCircle.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkView.h"
#include "rules/HitAuthority.h"
#include "rules/RoomDangerRules.h"
#include "rules/RoomTile.h"

namespace gb {

void GameRoomLogic::SetUpDangerZone(const Vec3& level_center, const Vec3& level_size) {
  roomDangerCenter = level_center;
  roomDangerRadius = RoomDangerRules::StartRadius(level_size.x * 0.5f, level_size.z * 0.5f,
                                                  roomDangerRadiusDecreaseSpeed, roomDangerRadiusStartDelay);
  if (dangerCircle) dangerCircle->transform().SetPosition(Vec3(level_center.x, 0.0f, level_center.z));
}

void GameRoomLogic::SetUpRoomTiles(const std::vector<RoomTile*>& tiles) {
  roomTiles.clear();
  for (RoomTile* tile : tiles) {
    tile->distanceToDangerCenter = glm::distance(tile->transform().Position(), roomDangerCenter);
    roomTiles.emplace_back(tile);
  }
}

RoomTile* GameRoomLogic::GetRoomTileByID(int tile_id) const {
  for (const Ref<RoomTile>& tile : roomTiles) {
    if (tile && tile->tileID == tile_id) return tile.get();
  }
  return nullptr;
}

void GameRoomLogic::CheckRoomDanger() {
  for (const Ref<RoomTile>& ref : roomTiles) {
    RoomTile* tile = ref.get();
    if (tile == nullptr) continue;
    // The call runs here at once, so the tile's state is already new for the next frame.
    switch (RoomDangerRules::Check(roomDangerRadius, tile->distanceToDangerCenter, roomDangerTipDistance,
                                   tile->IsDanger(), tile->IsPreDanger())) {
      case RoomDangerRules::Call::MakeDanger: SendDangerRoom(tile->tileID, false); break;
      case RoomDangerRules::Call::Warn: SendDangerRoom(tile->tileID, true); break;
      case RoomDangerRules::Call::None: break;
    }
  }
}

void GameRoomLogic::SendDangerRoom(int tile_id, bool pre_danger) {
  // Not kept for later joiners: a client that arrives later sees the room as it was.
  if (netView_ != nullptr) {
    netView_->RPC("RPCDangerRoom", RpcTarget::All, tile_id, pre_danger);
  } else {
    RPCDangerRoom(tile_id, pre_danger);
  }
}

void GameRoomLogic::RPCDangerRoom(int tile_id, bool pre_danger) {
  if (!HitAuthority::Of(client()).AcceptMasterCall(netView_, "RPCDangerRoom")) return;
  RoomTile* tile = GetRoomTileByID(tile_id);
  if (tile == nullptr) return;  // not a room of this client's level
  if (pre_danger) {
    tile->PreDanger();
  } else {
    tile->StartDanger();
  }
}

}  // namespace gb

// GameRoomLogic: the shrinking danger zone and the danger state of the level's rooms.
#include "match/GameRoomLogic.h"
#include "match/ShapeCircle.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkView.h"
#include "rules/HitAuthority.h"
#include "rules/RemoteCalls.h"
#include "rules/RoomDangerRules.h"
#include "rules/RoomTile.h"

namespace gb {

void GameRoomLogic::SetUpDangerZone(const Vec3& level_center, const Vec3& level_size) {
  zone.SetUp(level_center, level_size);
  if (links.dangerCircle) links.dangerCircle->transform().SetPosition(Vec3(level_center.x, 0.0f, level_center.z));
}

void GameRoomLogic::SetUpRoomTiles(const std::vector<RoomTile*>& tiles) { zone.SetTiles(tiles); }

RoomTile* GameRoomLogic::GetRoomTileByID(int tile_id) const { return zone.TileById(tile_id); }

void GameRoomLogic::CheckRoomDanger() {
  for (const Ref<RoomTile>& ref : zone.tiles) {
    RoomTile* tile = ref.get();
    if (tile == nullptr) continue;
    // The call runs here at once, so the tile's state is already new for the next frame.
    switch (RoomDangerRules::Check(zone.radius, tile->distanceToDangerCenter, zone.tipDistance, tile->IsDanger(),
                                   tile->IsPreDanger())) {
      case RoomDangerRules::Call::MakeDanger: SendDangerRoom(tile->tileID, false); break;
      case RoomDangerRules::Call::Warn: SendDangerRoom(tile->tileID, true); break;
      case RoomDangerRules::Call::None: break;
    }
  }
}

void GameRoomLogic::SendDangerRoom(int tile_id, bool pre_danger) {
  // Not kept for later joiners: a client that arrives later sees the room as it was.
  if (netView_ != nullptr) {
    netView_->Send<calls::match::DangerRoom>(RpcTarget::All, tile_id, pre_danger);
  } else {
    RPCDangerRoom(tile_id, pre_danger);
  }
}

void GameRoomLogic::RPCDangerRoom(int tile_id, bool pre_danger) {
  if (!HitAuthority::Of(client()).AcceptMasterCall(netView_, calls::match::DangerRoom::kName)) return;
  RoomTile* tile = GetRoomTileByID(tile_id);
  if (tile == nullptr) return;  // not a room of this client's level
  if (pre_danger) {
    tile->PreDanger();
  } else {
    tile->StartDanger();
  }
}

}  // namespace gb

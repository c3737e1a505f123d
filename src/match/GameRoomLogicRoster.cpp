// GameRoomLogic: the roster of the match, deaths, the live count and the ranks.
#include <fmt/format.h>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "common/KillerId.h"
#include "hud/GameUI.h"
#include "hud/GameUIResultPanel.h"
#include "hud/GameUITopPanel.h"
#include "match/GameRoomLogic.h"
#include "match/RoomPlayerListExt.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/render/PostProcessProfile.h"
#include "rules/Damage.h"
#include "rules/HitAuthority.h"

namespace gb {

GameRoomLogic::RosterEntry* GameRoomLogic::FindRosterEntry(int player_id) {
  for (RosterEntry& entry : roster) {
    if (entry.player.number == player_id) return &entry;
  }
  return nullptr;
}

const GameRoomLogic::RosterEntry* GameRoomLogic::FindRosterEntry(int player_id) const {
  return const_cast<GameRoomLogic*>(this)->FindRosterEntry(player_id);
}

std::string GameRoomLogic::LocalPlayerName() const { return net().LocalPlayer().nickname; }

int GameRoomLogic::TotalPlayers() const { return ActorManager::Instance(scene()).Count(); }

void GameRoomLogic::ShowCounts() {
  if (gameUI && gameUI->topPanel) gameUI->topPanel->SetCountText(killed, livePlayerCount);
}

void GameRoomLogic::PlayerJoinedRoom(int player_id) {
  RosterEntry* entry = FindRosterEntry(player_id);
  if (entry == nullptr || entry->joined) return;
  entry->joined = true;
  ++joinedRoomPlayerCount;
}

bool GameRoomLogic::CheckPlayerAlive(int player_id) const {
  const RosterEntry* entry = FindRosterEntry(player_id);
  return entry != nullptr && !entry->died;
}

void GameRoomLogic::PlayerJoin(Actor* actor) {
  if (leavingRoom) return;
  const int p = actor->OwnerId();
  PlayerJoinedRoom(p);
  // Not in the roster, or already counted out: removed again at once.
  if (!CheckPlayerAlive(p)) Damage::RemoveFromMatch(client(), *actor, *this);
  CalculatePlayerLive();
}

void GameRoomLogic::PlayerLeave(Actor* actor) {
  if (!leavingRoom) CalculatePlayerLive();
}

void GameRoomLogic::SetPlayerDied(int player_id) {
  if (RosterEntry* entry = FindRosterEntry(player_id)) entry->died = true;
}

void GameRoomLogic::RefreshDiedList() {
  if (leavingRoom) return;
  ActorManager& actors = ActorManager::Instance(scene());
  for (RosterEntry& entry : roster) {
    if (entry.died || !entry.joined) continue;
    Actor* actor = actors.FindActor(entry.player.number, false);
    if (actor == nullptr || actor->Died()) entry.died = true;
  }
}

int GameRoomLogic::PlayerAliveCount(bool exclude_unjoined) const {
  if (leavingRoom) return 0;
  int alive = 0;
  for (const RosterEntry& entry : roster) {
    if (entry.died) continue;
    if (exclude_unjoined && !entry.joined) continue;
    ++alive;
  }
  return alive;
}

void GameRoomLogic::CalculatePlayerLive() {
  if (leavingRoom) return;
  RefreshDiedList();
  livePlayerCount = PlayerAliveCount(false);
  ShowCounts();
  Actor* local = localPlayer.get();
  if (livePlayerCount == 1 && local != nullptr && !local->Died()) {
    playerRank = 1;
    if (gameUI && gameUI->resultPanel) {
      gameUI->resultPanel->ShowResult(LocalPlayerName(), 1, TotalPlayers(), killed, kRewardExp, kRewardGold);
    }
  }
}

void GameRoomLogic::KillAllNotJoinedPlayers() {
  if (netView_ != nullptr) {
    netView_->RPC("RPCKillAllNotJoinedPlayers", RpcTarget::AllBuffered);
  } else {
    RPCKillAllNotJoinedPlayers();
  }
}

void GameRoomLogic::RPCKillAllNotJoinedPlayers() {
  // A forged count-out would let forged removals (-3) of everyone not yet in through.
  if (!HitAuthority::Of(client()).AcceptMasterCall(netView_, "RPCKillAllNotJoinedPlayers")) return;
  // No recount here: the sender recounts right after sending, the others at their next.
  for (RosterEntry& entry : roster) {
    if (!entry.joined) entry.died = true;
  }
}

void GameRoomLogic::PlayerKilled(int killer_id, int dead_id) {
  if (leavingRoom) return;
  NetClient& network = net();
  // Outside a room the local number is -1, which is also the gas killer id: only a real
  // player number counts as the local player's kill.
  const int local_number = network.LocalNumber();
  if (local_number > 0 && killer_id == local_number) {
    ++killed;
    ShowCounts();
  }
  const std::vector<NetPlayer> players = network.PlayerList();
  const std::optional<NetPlayer> dead = RoomPlayerListExt::FindPlayerWithID(players, dead_id);
  const std::string dead_name = dead ? dead->nickname : "(Noname)";
  deadPlayers.push_back(dead_name);
  const std::optional<NetPlayer> killer = RoomPlayerListExt::FindPlayerWithID(players, killer_id);
  std::string killer_name;
  if (killer) {
    killer_name = killer->nickname;
  } else {
    killer_name = KillerId::IsMonster(killer_id) ? "(Monster)" : "(VOID)";
  }
  if (gameUI) gameUI->ShowMessage(fmt::format("{0} killed {1}", killer_name, dead_name), 3.0f);
  // The count from before this death: the dead player is ranked among those alive then.
  playerRank = livePlayerCount;
  CalculatePlayerLive();
  if (local_number > 0 && dead_id == local_number) {
    if (postProcessing && deathEffect) postProcessing->profile = deathEffect;
    if (gameUI && gameUI->resultPanel) {
      gameUI->resultPanel->ShowResult(LocalPlayerName(), playerRank, TotalPlayers(), killed, kRewardExp, kRewardGold);
    }
  }
}

}  // namespace gb

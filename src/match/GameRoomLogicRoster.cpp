// GameRoomLogic: the roster of the match, deaths, the live count and the ranks.
#include <fmt/format.h>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "common/KillerId.h"
#include "hud/GameUI.h"
#include "hud/GameUIResultPanel.h"
#include "hud/GameUITopPanel.h"
#include "hud/MatchHud.h"
#include "hud/Spectator.h"
#include "match/GameRoomLogic.h"
#include "match/RoomPlayerListExt.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/render/PostProcessProfile.h"
#include "rules/Damage.h"
#include "rules/GameLayers.h"
#include "rules/HitAuthority.h"
#include "rules/RemoteCalls.h"

namespace gb {

std::string GameRoomLogic::LocalPlayerName() const { return net().LocalPlayer().nickname; }

int GameRoomLogic::TotalPlayers() const { return ActorManager::Instance(scene()).Count(); }

void GameRoomLogic::ShowCounts() {
  if (links.gameUI && links.gameUI->topPanel) links.gameUI->topPanel->SetCountText(result.killed, roster.liveCount);
}

void GameRoomLogic::PlayerJoinedRoom(int player_id) { roster.MarkJoined(player_id); }

bool GameRoomLogic::CheckPlayerAlive(int player_id) const { return roster.IsAlive(player_id); }

void GameRoomLogic::PlayerJoin(Actor* actor) {
  if (result.leavingRoom) return;
  rejoin_.CharacterMade(client(), *actor);
  const int p = actor->OwnerId();
  PlayerJoinedRoom(p);
  // Not in the roster, or already counted out: removed again at once.
  if (!CheckPlayerAlive(p)) Damage::RemoveFromMatch(client(), *actor, *this);
  CalculatePlayerLive();
}

void GameRoomLogic::PlayerLeave(Actor* actor) {
  if (!result.leavingRoom) CalculatePlayerLive();
}

void GameRoomLogic::RefreshDiedList() {
  if (result.leavingRoom) return;
  ActorManager& actors = ActorManager::Instance(scene());
  for (RosterEntry& entry : roster.entries) {
    if (entry.died || !entry.joined) continue;
    Actor* actor = actors.FindActor(entry.player.number, false);
    if (actor == nullptr || actor->Died()) entry.died = true;
  }
}

int GameRoomLogic::PlayerAliveCount(bool exclude_unjoined) const {
  if (result.leavingRoom) return 0;
  return roster.AliveCount(exclude_unjoined);
}

void GameRoomLogic::CalculatePlayerLive() {
  if (result.leavingRoom) return;
  RefreshDiedList();
  roster.liveCount = PlayerAliveCount(false);
  ShowCounts();
  Actor* character = local.actor.get();
  if (roster.liveCount == 1 && character != nullptr && !character->Died()) {
    result.playerRank = 1;
    if (links.gameUI && links.gameUI->resultPanel) {
      links.gameUI->resultPanel->ShowResult(LocalPlayerName(), 1, TotalPlayers(), result.killed, kRewardExp,
                                            kRewardGold);
    }
  }
}

void GameRoomLogic::KillAllNotJoinedPlayers() {
  if (netView_ != nullptr) {
    netView_->Send<calls::match::KillAllNotJoinedPlayers>(RpcTarget::AllBuffered);
  } else {
    RPCKillAllNotJoinedPlayers();
  }
}

void GameRoomLogic::RPCKillAllNotJoinedPlayers() {
  // A forged count-out would let forged removals (-3) of everyone not yet in through.
  if (!HitAuthority::Of(client()).AcceptMasterCall(netView_, calls::match::KillAllNotJoinedPlayers::kName)) return;
  // No recount here: the sender recounts right after sending, the others at their next.
  roster.CountOutNotJoined();
}

void GameRoomLogic::PlayerKilled(int killer_id, int dead_id) {
  if (result.leavingRoom) return;
  NetClient& network = net();
  // Outside a room the local number is -1, which is also the gas killer id: only a real
  // player number counts as the local player's kill.
  const int local_number = network.LocalNumber();
  if (local_number > 0 && killer_id == local_number) {
    ++result.killed;
    ShowCounts();
  }
  const std::vector<NetPlayer> players = network.PlayerList();
  const std::optional<NetPlayer> dead = RoomPlayerListExt::FindPlayerWithID(players, dead_id);
  const std::string dead_name = dead ? dead->nickname : "(Noname)";
  result.deadPlayers.push_back(dead_name);
  const std::optional<NetPlayer> killer = RoomPlayerListExt::FindPlayerWithID(players, killer_id);
  std::string killer_name;
  if (killer) {
    killer_name = killer->nickname;
  } else {
    killer_name = KillerId::IsMonster(killer_id) ? "(Monster)" : "(VOID)";
  }
  if (links.gameUI) links.gameUI->ShowMessage(fmt::format("{0} killed {1}", killer_name, dead_name), 3.0f);
  // The count from before this death: the dead player is ranked among those alive then.
  result.playerRank = roster.liveCount;
  CalculatePlayerLive();
  if (local_number > 0 && dead_id == local_number) {
    rejoin_.OwnDeathSeen();
    ShowLocalDeath();
  }
}

void GameRoomLogic::CountOutPlayersGone() {
  const std::vector<NetPlayer> players = net().PlayerList();
  for (const RosterEntry& entry : roster.entries) {
    if (!RoomPlayerListExt::FindPlayerWithID(players, entry.player.number)) roster.SetDied(entry.player.number);
  }
}

void GameRoomLogic::OnCharacterBack(MatchRejoin::Back back) {
  if (back == MatchRejoin::Back::NotYet) return;
  CountOutPlayersGone();
  CalculatePlayerLive();
  if (back == MatchRejoin::Back::Alive) return;
  if (back == MatchRejoin::Back::DiedAway) {
    // The panel was filled at the death, in the replay, and hidden again by the set-up.
    if (links.gameUI) links.gameUI->ShowPanel(GameUI::ResultPanel);
    ShowDeathLook();
    return;
  }
  // Without a kept rank: ranked behind those alive now, the best this client can tell.
  if (result.playerRank == 0) result.playerRank = roster.liveCount + 1;
  ShowLocalDeath();
  if (links.matchHud && links.matchHud->spectator) links.matchHud->spectator->WatchAfterOwnDeath(0);
}

void GameRoomLogic::ShowDeathLook() {
  if (links.postProcessing && links.deathEffect) links.postProcessing->profile = links.deathEffect;
}

void GameRoomLogic::ShowLocalDeath() {
  ShowDeathLook();
  if (links.gameUI && links.gameUI->resultPanel) {
    links.gameUI->resultPanel->ShowResult(LocalPlayerName(), result.playerRank, TotalPlayers(), result.killed,
                                          kRewardExp, kRewardGold);
  }
}

}  // namespace gb

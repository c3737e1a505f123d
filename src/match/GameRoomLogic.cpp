#include "match/GameRoomLogic.h"

#include <cmath>

#include "characters/Actor.h"
#include "common/Log.h"
#include "hud/GameUI.h"
#include "hud/MatchHud.h"
#include "hud/NameTags.h"
#include "match/ShapeCircle.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetStream.h"
#include "platform/net/NetworkView.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessProfile.h"
#include "rules/HitAuthority.h"
#include "rules/HitPlausibility.h"
#include "rules/RemoteCalls.h"
#include "rules/RoomTile.h"

namespace gb {

GameRoomLogic::Statics& GameRoomLogic::Shared(Client& client) { return client.Get<Statics>(); }

void GameRoomLogic::AddPlayersAtPrepare(Client& client) {
  Shared(client).preparedPlayers = client.Get<NetClient>().PlayerList();
}

const std::vector<NetPlayer>& GameRoomLogic::PreparedPlayers() const { return Shared(client()).preparedPlayers; }

void GameRoomLogic::Awake() {
  if (!net().IsConnected()) client().scenes().LoadScene("Main");
  netView_ = gameObject().GetComponent<NetworkView>();
  if (netView_ != nullptr) {
    netView_->Register<calls::match::KillAllNotJoinedPlayers>(this, &GameRoomLogic::RPCKillAllNotJoinedPlayers);
    netView_->Register<calls::match::DangerRoom>(this, &GameRoomLogic::RPCDangerRoom);
  }
  if (links.playerCamera) links.postProcessing = links.playerCamera->gameObject().GetComponent<PostProcessing>();
  Statics& shared = Shared(client());
  rejoin_.Begin(client(), shared.dungeonSeed, shared.preparedPlayers, result);
  roster.Reset(PreparedPlayers());
  // Nothing of a match this client cannot play is counted or removed here (SetUp leaves it).
  if (rejoin_.Stranded()) result.leavingRoom = true;
  RoomTile::RestartIds(client());
  Actor::StaticEvents& events = Actor::Events(client());
  createHandle_ = events.ActorCreateDelegate.Add([this](Actor* actor) { PlayerJoin(actor); });
  destroyHandle_ = events.ActorDestroyDelegate.Add([this](Actor* actor) { PlayerLeave(actor); });
  dieHandle_ = events.DieEventDelegate.Add([this](int killer, int dead) { PlayerKilled(killer, dead); });
  // A removal (-3) that another client sends is taken only where this roster agrees. The
  // match is decided the moment one player is left: every client counts the deaths in the
  // server's order of hit points, so every client stops hurting the same winner at once.
  HitAuthority::Of(client()).SetRoster(
      *this, [this](int player_id) { return !CheckPlayerAlive(player_id); },
      [this] { return !result.leavingRoom && roster.entries.size() >= 2 && roster.liveCount == 1; });
  HitPlausibility::Of(client()).Reset();
  reconnectingHandle_ = net().reconnecting.Add([this] {
    if (links.gameUI) links.gameUI->ShowMessage("Reconnecting...", static_cast<float>(net().ResumeGrace()));
  });
  reconnectedHandle_ = net().reconnected.Add([this] {
    if (links.gameUI) links.gameUI->ShowMessage("Reconnected", 2.0f);
  });
  // A player whose link is down keeps its character, which stands still: its tag says why.
  awayHandle_ = net().playerAwayChanged.Add([this](int number, bool away) {
    if (links.matchHud && links.matchHud->nameTags)
      links.matchHud->nameTags->SetStateText(number, away ? "Reconnecting..." : "");
  });
}

void GameRoomLogic::OnDestroy() {
  // From here on the characters that go with the scene raise no recounts or panels.
  result.leavingRoom = true;
  rejoin_.End();
  Actor::StaticEvents& events = Actor::Events(client());
  events.ActorCreateDelegate.Remove(createHandle_);
  events.ActorDestroyDelegate.Remove(destroyHandle_);
  events.DieEventDelegate.Remove(dieHandle_);
  HitAuthority::Of(client()).ClearRoster(*this);
  HitPlausibility::Of(client()).Reset();
  net().reconnecting.Remove(reconnectingHandle_);
  net().reconnected.Remove(reconnectedHandle_);
  net().playerAwayChanged.Remove(awayHandle_);
  if (links.gameUI) {
    links.gameUI->RemoveNextMatchListener(nextMatchHandle_);
    links.gameUI->miniMapToggleAction.Remove(miniMapToggleHandle_);
  }
}

void GameRoomLogic::Update() {
  const float dt = client().time().DeltaTime();
  zone.Shrink(dt);
  if (rejoin_.Active() && !local.actor) {
    if (Actor* character = rejoin_.TakeCharacter(client())) {
      local.actor = Ref<Actor>(character);
      FollowLocalCharacter(character);
    }
  }
  OnCharacterBack(rejoin_.Update(client(), local.actor.get(), dt));
  if (net().IsMasterClient()) {
    CheckRoomDanger();
    if (clock.Tick(dt)) {
      KillAllNotJoinedPlayers();
      CalculatePlayerLive();
    }
  }
  if (links.dangerCircle) links.dangerCircle->SetRadius(zone.radius);
  if (links.matchHud) {
    links.matchHud->SetDangerZone(GasForecast::Zone{zone.center, zone.radius, zone.decreaseSpeed}, zone.tiles);
  }
}

void GameRoomLogic::OnNetSerialize(NetStream& stream) {
  if (stream.IsWriting()) {
    // Whole seconds, rounded up: a new master goes on from at most a second more.
    stream.SendNext(static_cast<int>(std::ceil(clock.waitTimer)));
    return;
  }
  const int timer = stream.ReceiveNext<int>();
  if (!stream.Failed()) clock.waitTimer = static_cast<float>(timer);
}

void GameRoomLogic::OnLeftRoom() { log::Info("Left Room"); }

void GameRoomLogic::OnDisconnected(DisconnectCause cause) {
  // The menu shows the cause; it is logged once, here.
  log::Error("{}", net().LastDisconnect().LogLine());
  net().LoadLevel("Main");
}

void GameRoomLogic::OnPlayerLeftRoom(const NetPlayer& player) {
  log::Info("Player Disconnected: {0}", player.nickname);
  roster.SetDied(player.number);
  CalculatePlayerLive();
}

void GameRoomLogic::NextMatch() {
  result.leavingRoom = true;
  net().LeaveRoom();
}

}  // namespace gb

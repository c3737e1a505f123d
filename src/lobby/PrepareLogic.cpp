/*
 * Runs the waiting scene: players coming and going arm or disarm a countdown on the master, Update
 * ticks it down, and StartGame sends one seed to all clients. RPCStartGame then stores the seed
 * and the roster in GameRoomLogic's shared state, where that class picks them up in its Awake. The
 * other clients do not tick the timer themselves; they copy it from the stream in OnNetSerialize.
 * Each client also has a local character, placed through PlaceLocalCharacter either in Start or,
 * after a restart, from Update.
 */
#include "lobby/PrepareLogic.h"

#include <fmt/format.h>

#include <cmath>

#include "characters/Actor.h"
#include "common/ConstData.h"
#include "common/Log.h"
#include "data/CoreDataManager.h"
#include "hud/GameUI.h"
#include "lobby/MainLogic.h"
#include "match/GameRoomLogic.h"
#include "match/LocalCharacter.h"
#include "platform/audio/IAudio.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/QuitRequest.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetRoom.h"
#include "platform/net/NetStream.h"
#include "platform/net/NetworkView.h"
#include "platform/render/FollowCameraRig.h"
#include "rules/HitAuthority.h"
#include "rules/RemoteCalls.h"
#include "rules/SceneNames.h"
#include "weapons/Gun.h"

namespace gb {
void PrepareLogic::Awake() {
  if (!net().IsConnected()) client().scenes().LoadScene(MainLogic::kSceneName);
  CoreDataManager::Init(client());
  netView_ = gameObject().GetComponent<NetworkView>();
  if (netView_ != nullptr) netView_->Register<calls::prepare::StartGame>(this, &PrepareLogic::RPCStartGame);
}

void PrepareLogic::Start() {
  const NetRoom* room = net().CurrentRoom();
  const NetValue* seed = room != nullptr ? room->Property(ConstData::MapSeedProperty) : nullptr;
  log::Info("Map seed: {}", seed != nullptr ? NetValueToString(*seed) : std::string());
  if (gameUI) gameUI->HidePanel(GameUI::ResultPanel | GameUI::TopPanel | GameUI::MessagePanel | GameUI::MiniMapPanel);
  // Back after a restart, the character waiting here is the one the process before made:
  // it is taken once the room has replayed what it holds (Update), not made again.
  awaitingOwnCharacter_ = net().ResumedAfterRestart();
  if (!awaitingOwnCharacter_) PlaceLocalCharacter(nullptr);
  PlayMusic();
}

void PrepareLogic::PlaceLocalCharacter(Actor* own) {
  Vec3 start;
  if (own != nullptr) {
    LocalCharacter::Adopt(client(), *own);
    localPlayer = Ref<Actor>(own);
    start = own->transform().Position();
    log::Info("Own waiting character (view {}) taken back", own->netView->ViewId());
  } else {
    // Two named draws fix their order; as constructor arguments they could be evaluated in either
    // order. Each scales its own axis: u = 0.2 and v = 0.6 with radius 5 give (1, 0, 3).
    Random& random = client().random();
    const float u = random.Value();
    const float v = random.Value();
    start = Vec3(u * startPositionRadius, 0.0f, v * startPositionRadius);
    localPlayer = LocalCharacter::Create(client(), start);
  }
  if (playerCameraRig) {
    playerCameraRig->SetTarget(localPlayer ? &localPlayer->transform() : nullptr);
    playerCameraRig->SetEnabled(true);
    // start is filled in both branches, so the camera has a place even when no character was made.
    playerCameraRig->SetPosition(start);
  }
  if (localPlayer) localPlayer->immortal = true;
  IAudio::Of(client()).SetMusicFollow(localPlayer ? &localPlayer->transform() : nullptr);
}

void PrepareLogic::TakeOwnCharacterWhenReplayed() {
  if (!awaitingOwnCharacter_) return;
  // A room that moved on (the match started) or was left takes no character from here.
  if (!net().ResumedAfterRestart()) {
    awaitingOwnCharacter_ = false;
    return;
  }
  if (!net().RestartReplayed()) return;
  // Cleared before placing, so the character is taken or made once and later frames return at the
  // top.
  awaitingOwnCharacter_ = false;
  // None when the process before ended before it made one: this one makes it.
  PlaceLocalCharacter(LocalCharacter::FindOwn(client()));
}

void PrepareLogic::Update() {
  TakeOwnCharacterWhenReplayed();
  // countingDown_ stays true after the start, so the timer test is what stops StartGame from being
  // sent again on every later frame.
  if (!net().IsMasterClient() || !countingDown_ || countDownTimer_ <= 0.0f) return;
  countDownTimer_ -= client().time().DeltaTime();
  if (countDownTimer_ <= 0.0f) {
    log::Info("Master Client load room");
    StartGame();
    return;
  }
  // Rounding up shows 29.4 as 30 and 0.2 as 1, so zero is never announced. The text is rebuilt
  // only when this number changes, not each frame.
  const int whole = static_cast<int>(std::ceil(countDownTimer_));
  if (whole != countDownInteger_) {
    countDownInteger_ = whole;
    ShowCountDown();
  }
}

void PrepareLogic::ShowCountDown() {
  if (gameUI) gameUI->ShowInfo(fmt::format("Start in {0} seconds", countDownInteger_), -1.0f);
}

void PrepareLogic::StartCountDown() {
  // Further arrivals leave a running countdown alone: a third player at 12 seconds does not set it
  // back to 30.
  if (countingDown_) return;
  countingDown_ = true;
  countDownTimer_ = countDownDuration;
  countDownInteger_ = static_cast<int>(std::ceil(countDownDuration));
  ShowCountDown();
}

void PrepareLogic::StopCountDown() {
  countingDown_ = false;
  countDownTimer_ = countDownDuration;
  countDownInteger_ = static_cast<int>(std::ceil(countDownDuration));
  if (gameUI) gameUI->ShowInfo("Waiting for players ...", -1.0f);
}

int PrepareLogic::PickSeed() {
  if (!randomSeed) return fixedSeed;
  const NetRoom* room = net().CurrentRoom();
  const NetValue* map_seed = room != nullptr ? room->Property(ConstData::MapSeedProperty) : nullptr;
  if (map_seed != nullptr) {
    // A property that does not read as an integer is treated like a missing one and falls through
    // to the draw.
    if (auto seed = NetValueAsInt(*map_seed)) return *seed;
  }
  // No seed from the room (a server without the room plug-in): the master draws one, so
  // the match still starts.
  return client().random().Range(0, 2147483647);
}

void PrepareLogic::StartGame() {
  if (!net().IsMasterClient()) return;
  if (NetRoom* room = net().CurrentRoom()) room->SetIsOpen(false);
  const int seed = PickSeed();
  // The master stores nothing here; it acts in RPCStartGame when its own call comes back, as the
  // others do.
  if (netView_ != nullptr) netView_->Send<calls::prepare::StartGame>(RpcTarget::AllBufferedViaServer, seed);
}

void PrepareLogic::RPCStartGame(int dungeon_seed) {
  // A refused call must leave the stored seed and roster untouched, so this test comes first.
  if (!HitAuthority::Of(client()).AcceptMasterCall(netView_, calls::prepare::StartGame::kName)) return;
  GameRoomLogic::Shared(client()).dungeonSeed = dungeon_seed;
  GameRoomLogic::AddPlayersAtPrepare(client());
  log::Info("Start game with seed {}", dungeon_seed);
  // Seed and roster are written before the level load because GameRoomLogic::Awake reads both.
  if (net().IsMasterClient()) net().LoadLevel(SceneNames::kGameRoom);
}

void PrepareLogic::OnPlayerEnteredRoom(const NetPlayer& player) {
  log::Info("Player joined: {}", player.nickname);
  if (!net().IsMasterClient()) return;
  log::Info("Master Client start count down");
  StartCountDown();
}

void PrepareLogic::OnPlayerLeftRoom(const NetPlayer& player) {
  log::Info("Player left: {}", player.nickname);
  const NetRoom* room = net().CurrentRoom();
  // The countdown stops when a single player is left: when one of three goes, two remain and it
  // runs on.
  if (!net().IsMasterClient() || room == nullptr || room->PlayerCount() != 1) return;
  log::Info("Master Client stop count down");
  StopCountDown();
}

void PrepareLogic::OnLeftRoom() { client().scenes().LoadScene(MainLogic::kSceneName); }

void PrepareLogic::OnDisconnected(DisconnectCause cause) {
  // The menu shows the cause; it is logged once, here.
  log::Error("{}", net().LastDisconnect().LogLine());
  client().scenes().LoadScene(MainLogic::kSceneName);
}

void PrepareLogic::OnRoomPropertiesUpdate(const NetProperties& changed) {
  for (const auto& [key, value] : changed) log::Info("{0} => {1}", key, NetValueToString(value));
}

void PrepareLogic::OnNetSerialize(NetStream& stream) {
  if (stream.IsWriting()) {
    stream.SendNext(countDownInteger_);
    return;
  }
  const int value = stream.ReceiveNext<int>();
  // A failed read keeps the last good countdown.
  if (stream.Failed()) return;
  // Only a changed value is shown: the stream repeats the same second twenty times.
  const bool changed = value != countDownInteger_;
  countDownInteger_ = value;
  // The stream carries whole seconds, so 12.4 on the master arrives as 13 and this copy can be up
  // to a second high.
  countDownTimer_ = static_cast<float>(value);
  if (changed && value > 0) ShowCountDown();
}

void PrepareLogic::PlayMusic() { IAudio::Of(client()).PlayMusic("MainMenu"); }

void PrepareLogic::StopMusic() { IAudio::Of(client()).StopMusic(); }

void PrepareLogic::LeaveRoom() {
  net().LeaveRoom();
  net().Disconnect();
}

void PrepareLogic::QuitApplication() { client().Get<QuitRequest>().requested = true; }

void PrepareLogic::DebugRefillAmmo() {
  Gun* gun = localPlayer ? localPlayer->CurrentGun() : nullptr;
  if (gun != nullptr) gun->FillAmmo(gun->ammoMax);
}

}  // namespace gb

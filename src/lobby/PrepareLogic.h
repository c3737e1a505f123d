#pragma once
// PrepareLogic: the controller of the "PrepareRoom" scene, where the players of a room
// wait for the match with characters that cannot die. Its object carries a room-owned
// NetworkView with a fixed id, so the current master writes the countdown stream.
//
// The master alone counts down, once a second player is in the room; when the countdown
// runs out it closes the room (nobody joins between the roster snapshot and the match),
// picks the seed and sends the start call (calls::prepare::StartGame) through the server to everyone, itself
// included. Each client stores the seed and its roster; the master loads "GameRoom".
//
// The seed: the room's "MapSeed" (given by the room plug-in when the room was made) when
// randomSeed is on and the room has one, else a number the master draws; fixedSeed when
// randomSeed is off. A room without "MapSeed" therefore still starts.
//
// A client whose process started again and took its seat back here (NetClient's
// ResumedAfterRestart) makes no second character: once the room has replayed what it
// holds, it takes the one its process made before (or makes one if there was none).
#include "platform/engine/Ref.h"
#include "platform/net/NetCallbacks.h"
#include "platform/net/NetObserver.h"
#include "rules/SceneNames.h"

namespace gb {

class Actor;
class Camera;
class FollowCameraRig;
class GameUI;
class NetworkView;

class PrepareLogic : public NetCallbacks, public NetObserver {
 public:
  static constexpr const char* kSceneName = SceneNames::kPrepareRoom;

  Ref<GameUI> gameUI;
  Ref<Camera> playerCamera;
  Ref<FollowCameraRig> playerCameraRig;
  float countDownDuration = 30.0f;
  bool randomSeed = true;
  int fixedSeed = 0;
  float startPositionRadius = 5.0f;

  // The local character made at start (after a restart: the one made before, once taken).
  Ref<Actor> localPlayer;

  void PlayMusic();
  void StopMusic();
  void StartGame();
  void RPCStartGame(int dungeon_seed);
  void LeaveRoom();
  void QuitApplication();
  void DebugRefillAmmo();

  bool CountingDown() const { return countingDown_; }
  float CountDownTimer() const { return countDownTimer_; }
  int CountDownInteger() const { return countDownInteger_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnPlayerEnteredRoom(const NetPlayer& player) override;
  void OnPlayerLeftRoom(const NetPlayer& player) override;
  void OnLeftRoom() override;
  void OnDisconnected(DisconnectCause cause) override;
  void OnRoomPropertiesUpdate(const NetProperties& changed) override;
  void OnNetSerialize(NetStream& stream) override;

 private:
  void StartCountDown();
  void StopCountDown();
  void ShowCountDown();
  int PickSeed();
  // Makes the local character, or takes `own` (this player's, made before a restart).
  void PlaceLocalCharacter(Actor* own);
  void TakeOwnCharacterWhenReplayed();

  NetworkView* netView_ = nullptr;
  float countDownTimer_ = 0.0f;
  int countDownInteger_ = 0;
  bool countingDown_ = false;
  bool awaitingOwnCharacter_ = false;
};

}  // namespace gb

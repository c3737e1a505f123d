#pragma once
// MainLogic: the main menu's controller, from the login button to the prepare room:
// validates nothing itself (MainUI does), connects with custom authentication, keeps the
// account's answer, and runs the menu's matchmaking (join a random room or create one;
// the master of the new room loads "PrepareRoom" for the room).
//
// The menu is also where the game comes back after a lost connection anywhere: a menu
// made after a disconnection shows "<Color=Red>Disconnected</Color>" and the cause
// (DisconnectReport). A server that does not answer, or a connection that timed out, is
// tried again by the ReconnectRule (said once, in the info panel and the log) before the
// menu gives up and is usable again with the cause shown.
#include <optional>
#include <string>

#include "common/Event.h"
#include "platform/engine/Ref.h"
#include "platform/net/DisconnectReport.h"
#include "platform/net/NetCallbacks.h"
#include "rules/SceneNames.h"

namespace gb {

class Client;
class MainUI;

class MainLogic : public NetCallbacks {
 public:
  static constexpr const char* kSceneName = SceneNames::kMain;

  // What outlives the menu scene, per client.
  struct Statics {
    // The audio configuration has been set up in this run.
    bool audioInit = false;
    // A connection was started in this run and has not been closed by the player: a
    // menu made while not connected then shows the disconnection.
    bool connectionStarted = false;
    // Tries of a connection that failed (ReconnectRule): since when (game time), how many
    // retries were made, when the next one is due.
    std::optional<double> retryingSince;
    int retries = 0;
    std::optional<double> nextRetryAt;
    std::string retryNickname;
    // The menu tried for as long as the rule allows and gave up: why. Cleared by the next
    // connection that logs in.
    std::optional<DisconnectReport> gaveUp;
  };
  static Statics& Shared(Client& client);

  Ref<MainUI> mainUI;

  void RegisterConnect(const std::string& nickname);
  void LoginConnect(int id, const std::string& token);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void OnCustomAuthenticationResponse(const AuthResponse& response) override;
  void OnCustomAuthenticationFailed(const std::string& message) override;
  void OnDisconnected(DisconnectCause cause) override;
  void OnConnectedToMaster() override;
  void OnJoinRandomFailed(int code, const std::string& message) override;
  void OnCreateRoomFailed(int code, const std::string& message) override;
  void OnJoinedRoom() override;

 private:
  void RegisterAction(const std::string& nickname);
  void LoginAction(int id, const std::string& token);
  void ZelvoAuthConnect(const std::string& nickname);
  void ShowDisconnected();
  // After a failed connection: tries again by the rule, or gives up. True while trying.
  bool RetryOrGiveUp();

  EventHandle loginHandle_ = 0;
  EventHandle registerHandle_ = 0;
};

}  // namespace gb

#include "lobby/MainLogic.h"

#include <fmt/format.h>

#include "common/ConstData.h"
#include "common/Log.h"
#include "data/CoreDataManager.h"
#include "lobby/Account.h"
#include "lobby/MainUI.h"
#include "lobby/PrepareLogic.h"
#include "match/CommonNetwork.h"
#include "platform/audio/IAudio.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlatformInfo.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetRoom.h"
#include "platform/net/ReconnectRule.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/TextInput.h"

namespace gb {

MainLogic::Statics& MainLogic::Shared(Client& client) { return client.Get<Statics>(); }

void MainLogic::Awake() {
  // Straight to matchmaking after login; every client of a room follows the master's scene.
  net().SetAutoJoinLobby(false);
  net().SetAutomaticallySyncScene(true);
  CoreDataManager::Init(client());
}

void MainLogic::Start() {
  const Account& account = Account::Of(client());
  if (account.id >= 0 && !account.nickname.empty() && mainUI) mainUI->ShowReturningPlayer(account.nickname);
  Statics& statics = Shared(client());
  if (!statics.audioInit) {
    // The audio manager of this client, made once per run, not on every return here.
    IAudio::Of(client());
    statics.audioInit = true;
  }
  if (mainUI) {
    Ref<MainLogic> self(this);
    loginHandle_ = mainUI->loginAction.Add([self](int id, const std::string& token) {
      if (self) self->LoginAction(id, token);
    });
    registerHandle_ = mainUI->registerAction.Add([self](const std::string& nickname) {
      if (self) self->RegisterAction(nickname);
    });
  }
  if (statics.connectionStarted && !net().IsConnected() && !statics.nextRetryAt && !RetryOrGiveUp()) {
    ShowDisconnected();
  }
}

void MainLogic::Update() {
  Statics& statics = Shared(client());
  if (!statics.nextRetryAt || client().time().GameTime() < *statics.nextRetryAt) return;
  statics.nextRetryAt.reset();
  ++statics.retries;
  if (mainUI) mainUI->ShowInfo(fmt::format("Connecting again to {}...", net().Address()));
  ZelvoAuthConnect(statics.retryNickname);
}

bool MainLogic::RetryOrGiveUp() {
  Statics& statics = Shared(client());
  const DisconnectReport& report = net().LastDisconnect();
  if (!ReconnectRule::Retries(report.cause)) {
    statics.retryingSince.reset();
    return false;
  }
  const double now = client().time().GameTime();
  const ReconnectRule rule = ReconnectRule::ForClients();
  const bool first = !statics.retryingSince;
  if (first) {
    // The connect that just failed waited this long already.
    statics.retryingSince = now - (report.cause == DisconnectCause::ConnectFailed ? report.seconds : 0.0);
    statics.retries = 0;
    statics.retryNickname = net().NickName();
  }
  const double elapsed = now - *statics.retryingSince;
  if (const auto wait = rule.WaitBefore(statics.retries, elapsed)) {
    statics.nextRetryAt = now + *wait;
    if (first) {
      // Said once for the whole series.
      const std::string line = fmt::format("{}; trying again for {:g} s", report.LogLine(), rule.budget);
      log::Warning("{}", line);
      if (mainUI) {
        mainUI->DisableUI();
        mainUI->ShowPanel(MainUI::LoadingPanel);
        mainUI->ShowInfo(fmt::format("{}; trying again for {:g} s", report.ScreenText(), rule.budget));
      }
    }
    return true;
  }
  DisconnectReport final_report = report;
  final_report.seconds = elapsed;
  statics.retryingSince.reset();
  statics.gaveUp = final_report;
  log::Error("{} (gave up after {} tries)", final_report.LogLine(), statics.retries + 1);
  return false;
}

void MainLogic::OnDestroy() {
  if (!mainUI) return;
  mainUI->loginAction.Remove(loginHandle_);
  mainUI->registerAction.Remove(registerHandle_);
}

void MainLogic::RegisterAction(const std::string& nickname) { RegisterConnect(nickname); }

void MainLogic::LoginAction(int id, const std::string& token) { LoginConnect(id, token); }

void MainLogic::RegisterConnect(const std::string& nickname) {
  // A press of login starts afresh: an earlier series of tries is over.
  Statics& statics = Shared(client());
  statics.gaveUp.reset();
  statics.retryingSince.reset();
  statics.nextRetryAt.reset();
  if (mainUI) {
    mainUI->DisableUI();
    mainUI->ShowPanel(MainUI::LoadingPanel | MainUI::InfoPanel);
  }
  net().SetNickName(nickname);
  if (net().IsConnected()) {
    if (mainUI) mainUI->ShowInfo("Joining Room...");
    CommonNetwork::JoinRandomRoom(net(), CommonNetwork::GroupOf(client()));
    return;
  }
  if (mainUI) mainUI->ShowInfo("Connecting...");
  Account& account = Account::Of(client());
  if (account.token.empty()) account.token = Preferences::Of(client()).DeviceUniqueIdentifier();
  ZelvoAuthConnect(nickname);
}

void MainLogic::LoginConnect(int id, const std::string& token) {
  // A login by stored account is not offered by the menu: it only shows the wait.
  if (!mainUI) return;
  mainUI->DisableUI();
  mainUI->ShowPanel(MainUI::LoadingPanel | MainUI::InfoPanel);
}

void MainLogic::ZelvoAuthConnect(const std::string& nickname) {
  AuthValues auth;
  auth.type = AuthValues::Type::Custom;
  auth.AddAuthParameter("user", nickname);
  auth.AddAuthParameter("pass", Account::Of(client()).token);
  auth.AddAuthParameter("version", ConstData::Version);
  auth.AddAuthParameter("platform", PlatformName());
  auth.AddAuthParameter("mode", "0");
  net().SetAuthValues(std::move(auth));
  Shared(client()).connectionStarted = true;
  if (!net().ConnectUsingSettings(ConstData::Version)) ShowDisconnected();
}

void MainLogic::OnCustomAuthenticationResponse(const AuthResponse& response) {
  Account& account = Account::Of(client());
  const std::optional<std::int32_t> user_id = NetValueAsInt(NetValue(response.userId));
  if (!user_id) {
    // Not an account this client can keep: nothing is stored, the login goes on.
    log::Warning("User id is not a number; the account is not stored");
  } else if (account.id < 0) {
    account.id = *user_id;
    Account::SaveAccount(client());
  } else if (account.id != *user_id) {
    log::Warning("Account ID doesn't match UserId: {0}, {1}", account.id, *user_id);
    account.id = *user_id;
  }
  const auto value = [&](const char* key, int& into) {
    auto it = response.data.find(key);
    if (it == response.data.end()) return;
    if (auto v = NetValueAsInt(NetValue(NetValueToString(it->second)))) into = *v;
  };
  value("gold", account.gold);
  value("gem", account.gem);
  value("exp", account.exp);
  value("level", account.level);
  if (mainUI) mainUI->ShowAccount(account.gold, account.gem, account.exp, account.level);
}

void MainLogic::OnCustomAuthenticationFailed(const std::string& message) {
  if (mainUI) mainUI->ShowInfo("<Color=Red>" + message + "</Color>");
  log::Warning("Auth failed: {}", message);
  if (mainUI) mainUI->ShowError(message);
}

void MainLogic::ShowDisconnected() {
  if (!mainUI) return;
  const Statics& statics = Shared(client());
  mainUI->ShowInfo(statics.gaveUp ? statics.gaveUp->ScreenText() : net().LastDisconnect().ScreenText());
  mainUI->EnableUI();
  mainUI->HidePanel(MainUI::LoadingPanel);
}

void MainLogic::OnDisconnected(DisconnectCause cause) {
  const bool retrying = Shared(client()).retryingSince.has_value();
  if (RetryOrGiveUp()) return;
  // A series of tries that ran out logs its end itself.
  const DisconnectReport& report = net().LastDisconnect();
  if (!retrying || !ReconnectRule::Retries(report.cause)) {
    if (report.IsFailure()) {
      log::Error("{}", report.LogLine());
    } else {
      log::Info("{}", report.LogLine());
    }
  }
  ShowDisconnected();
}

void MainLogic::OnConnectedToMaster() {
  Statics& statics = Shared(client());
  if (statics.retryingSince) log::Warning("Connected to {} again", net().Address());
  statics.retryingSince.reset();
  statics.nextRetryAt.reset();
  statics.gaveUp.reset();
  Account& account = Account::Of(client());
  account.nickname = net().NickName();
  // Kept with the account: a returning player's menu hides the nickname field and logs in
  // with the stored name, which must be the one the player chose, not the first default.
  if (account.id >= 0) Account::SaveAccount(client());
  if (mainUI) mainUI->ShowInfo("Connected: try to Join Random Room");
  CommonNetwork::JoinRandomRoom(net(), CommonNetwork::GroupOf(client()));
}

void MainLogic::OnJoinRandomFailed(int code, const std::string& message) {
  if (mainUI) mainUI->ShowInfo("<Color=Red>Join random room failed</Color>: Create a new Room");
  CommonNetwork::CreateRoom(net(), CommonNetwork::GroupOf(client()));
}

void MainLogic::OnCreateRoomFailed(int code, const std::string& message) {
  // Left open by the room service's contract; a player needs a way back: the menu is
  // usable again and says why (the connection stays up, so login joins again).
  if (!mainUI) return;
  mainUI->ShowInfo("<Color=Red>Create room failed</Color>: " + message);
  mainUI->EnableUI();
  mainUI->HidePanel(MainUI::LoadingPanel);
}

void MainLogic::OnJoinedRoom() {
  const NetRoom* room = net().CurrentRoom();
  if (mainUI)
    mainUI->ShowInfo(fmt::format("<Color=Green>Joined room</Color> with {} Player(s)", room ? room->PlayerCount() : 0));
  // A seat taken back after a restart comes with the room's scene: loading the prepare
  // room again would start the whole room's wait afresh.
  if (net().IsMasterClient() && !net().ResumedAfterRestart()) {
    log::Info("Master Client load room");
    net().LoadLevel(PrepareLogic::kSceneName);
  }
}

}  // namespace gb

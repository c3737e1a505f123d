/*
 * Builds a client in three stages: the constructor creates the Client with its preferences and
 * backends, UseLoopback() or UseServer() points its NetClient at a server, and Start() registers
 * content, loads data and enters the menu scene. SceneName() and Menu() then read the current
 * scene from that same Client.
 */
#include "app/client/GameClient.h"

#include <random>

#include "characters/GameInput.h"
#include "common/Log.h"
#include "content/GameContent.h"
#include "content/GameScenes.h"
#include "content/GameSounds.h"
#include "data/CoreDataManager.h"
#include "lobby/Account.h"
#include "lobby/GameSettings.h"
#include "lobby/MainLogic.h"
#include "lobby/MainUI.h"
#include "lobby/SettingsApplier.h"
#include "match/CommonNetwork.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/prefs/FilePreferences.h"
#include "platform/ui/Backends.h"

namespace gb {
namespace {

std::uint64_t DrawSeed() {
  std::random_device device;
  // Two draws fill the upper and lower 32 bits. The cast comes first because shifting a 32-bit
  // value by 32 is undefined.
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace

GameClient::GameClient(GameClientOptions options) : options_(std::move(options)) {
  // Before any audio backend opens: the window's synthesises the table's sounds then.
  GameSounds::Register();
  ClientOptions client_options;
  client_options.name = options_.name;
  client_options.seed = options_.seed != 0 ? options_.seed : DrawSeed();
  client_ = std::make_unique<Client>(client_options);
  if (!options_.prefsFolder.empty())
    client_->Install<Preferences>(std::make_unique<FilePreferences>(options_.prefsFolder));
  if (options_.headless) InstallHeadlessBackends(*client_);
}

GameClient::~GameClient() = default;

NetClient& GameClient::net() { return client_->Get<NetClient>(); }

void GameClient::UseLoopback(LoopbackNetwork& network) { net().UseLoopback(network); }

void GameClient::UseServer(const std::string& host, std::uint16_t port) {
  net().UseServer(host, port);
  // Set only on this path: a client on a loopback network never passes the option on, even when it
  // is true.
  net().SetKeepsResumeRecord(options_.keepResumeRecord);
}

bool GameClient::Start() {
  Client& c = *client_;
  GameContent::RegisterPrefabs(c);
  GameScenes::Register(c);
  if (!CoreDataManager::Init(c)) {
    log::Error("{}: the data tables could not be loaded", options_.name);
    return false;
  }
  Account::Init(c);
  CommonNetwork::GroupOf(c) = options_.roomGroup;
  GameInput::CreateInstance(c);
  GameSettings::Load(c);
  SettingsApplier::Attach(c);
  // Loaded last, so the scene starts with tables, account, room group and settings in place; a
  // failed load also makes Start() return false.
  return c.scenes().LoadSceneNow(MainLogic::kSceneName);
}

const std::string& GameClient::SceneName() { return client_->scene().Name(); }

MainUI* GameClient::Menu() {
  if (SceneName() != MainLogic::kSceneName) return nullptr;
  return client_->scene().FindComponent<MainUI>(true);
}

}  // namespace gb

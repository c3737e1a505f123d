/*
 * Plays a lobby in one process: a server and several game clients joined by its loopback network,
 * with time moving only when a test calls one of the Step functions. Add starts a client and runs
 * one frame, after which the login helpers can work its menu. A temporary folder lasts as long as
 * the room.
 */
#include "lobby/LobbyRoom.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "app/client/MenuPilot.h"
#include "content/GameScenes.h"
#include "lobby/MainUI.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextInput.h"

namespace gb::test {

LobbyRoom::LobbyRoom(float count_down) : countDown(count_down) {
  std::string pattern = (std::filesystem::temp_directory_path() / "gb-lobby-XXXXXX").string();
  // mkdtemp writes the chosen name over the XXXXXX in place, so pattern holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
  dir_ = pattern;
}

LobbyRoom::~LobbyRoom() {
  // Clients go first, so none is alive when the folder is deleted. The error_code overload keeps a
  // failed delete from throwing out of the destructor.
  clients_.clear();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

GameClient& LobbyRoom::Add(const std::string& name, const std::string& device) {
  GameClientOptions options;
  options.name = name;
  options.seed = static_cast<std::uint64_t>(++made_);
  // Clients added with the same device name get the same preferences folder; without one, the
  // client's own name is used.
  options.prefsFolder = DeviceFolder(device.empty() ? name : device);
  auto client = std::make_unique<GameClient>(options);
  client->UseLoopback(server_.Network());
  GameScenes::Of(client->client()).countDownDuration = countDown;
  EXPECT_TRUE(client->Start());
  clients_.push_back(std::move(client));
  // The menu as the player first sees it: after its first frame.
  Step();
  return *clients_.back();
}

// Matches by address and destroys the client, so the caller's reference is dead afterwards.
void LobbyRoom::Remove(GameClient& client) {
  std::erase_if(clients_, [&](const std::unique_ptr<GameClient>& c) { return c.get() == &client; });
}

void LobbyRoom::Step(float dt) {
  server_.Step(dt);
  for (auto& c : clients_) c->Step(dt);
  server_.Pump();
}

void LobbyRoom::StepFor(float seconds, float dt) {
  // The small slack absorbs rounding: five steps of 0.02 that sum to just under 0.1 would
  // otherwise earn a sixth.
  for (float t = 0.0f; t < seconds - 1e-4f; t += dt) Step(dt);
}

// Tests the condition before each step, so one already true costs no time, and once more after the
// last step.
bool LobbyRoom::StepUntil(const std::function<bool()>& done, float max_seconds, float dt) {
  for (float t = 0.0f; t < max_seconds; t += dt) {
    if (done()) return true;
    Step(dt);
  }
  return done();
}

MainUI& LobbyRoom::Menu(GameClient& client) {
  MainUI* menu = client.Menu();
  if (menu == nullptr) throw std::runtime_error(client.Name() + " is not in the menu");
  return *menu;
}

bool LobbyRoom::Login(GameClient& client, const std::string& nickname) {
  MainUI& menu = Menu(client);
  // When the nickname field isn't shown, the argument is ignored and login is simply pressed.
  if (menu.NicknameShown()) menu.loginNickname->SetText(nickname);
  return MenuPilot::Press(client.client(), menu.loginButton->gameObject());
}

bool LobbyRoom::LoginToPrepareRoom(GameClient& client, const std::string& nickname) {
  return Login(client, nickname) && StepUntil([&] { return client.SceneName() == "PrepareRoom"; });
}

}  // namespace gb::test

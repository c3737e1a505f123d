#pragma once
// LiveMatchFixture: `gasbound server` as its own process and whole game clients of this
// process logging in to it over ENet, stepped in real time (the game's clock keeps up with
// ENet's), with their menus driven by MenuPilots. For tests of a match across a real link.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/client/GameClient.h"
#include "app/client/MenuPilot.h"
#include "characters/Actor.h"
#include "content/GameScenes.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"

namespace gb::test {

class LiveMatchFixture : public ::testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;

  explicit LiveMatchFixture(const std::string& folder)
      : dir(std::filesystem::temp_directory_path() / (folder + "_" + std::to_string(getpid()))) {}

  // The server on a port of its own, with `extra` flags after the usual ones.
  void StartServer(const std::vector<std::string>& extra = {}) {
    std::filesystem::create_directories(dir);
    std::vector<std::string> args{GasboundBinary(), "server", "--port", "0", "--db", (dir / "accounts.db").string(),
                                  "--log-level",    "warning"};
    args.insert(args.end(), extra.begin(), extra.end());
    server = std::make_unique<Child>(args);
    ASSERT_TRUE(server->Started());
    port = server->ListeningPort();
    ASSERT_NE(port, 0);
  }
  // A client with a profile folder of its own named `name`, counting down 2 s as master.
  void AddClient(const std::string& name, bool keep_resume_record = false) {
    GameClientOptions o;
    o.name = name;
    o.prefsFolder = dir / name;
    o.keepResumeRecord = keep_resume_record;
    auto c = std::make_unique<GameClient>(o);
    c->UseServer("127.0.0.1", port);
    GameScenes::Of(c->client()).countDownDuration = 2.0f;
    ASSERT_TRUE(c->Start());
    clients.push_back(std::move(c));
    pilots.emplace_back(name).loginPause = 0.0f;
  }
  void TearDown() override {
    clients.clear();
    if (server) {
      server->Signal(SIGTERM);
      server->Wait();
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // Whether client i's menu may log in now (with pilots on); by default once the first
  // client has a room: two joins at once would each make a room.
  virtual bool MayLogIn(std::size_t i) { return i == 0 || clients[0]->SceneName() != "Main"; }

  // Steps every client in real time until `done` (false once `seconds` have passed).
  bool RunUntil(const std::function<bool()>& done, double seconds, bool pilots_on = false) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    while (!done()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const auto now = Clock::now();
      const float dt = std::min(0.05f, std::chrono::duration<float>(now - last).count());
      last = now;
      for (std::size_t i = 0; i < clients.size(); ++i) {
        clients[i]->Step(dt);
        if (pilots_on && MayLogIn(i)) pilots[i].Step(clients[i]->client(), dt);
      }
    }
    return true;
  }
  GameRoomLogic* Logic(GameClient& c) {
    return c.SceneName() == "GameRoom" ? c.client().scene().FindComponent<GameRoomLogic>() : nullptr;
  }
  // Every client drives a character in the game room.
  bool InMatch() {
    for (auto& c : clients) {
      GameRoomLogic* logic = Logic(*c);
      if (logic == nullptr || !logic->local.actor) return false;
    }
    return true;
  }
  // The character this client drives, if it is its own.
  Actor* OwnCharacter(GameClient& c) {
    GameRoomLogic* logic = Logic(c);
    if (logic == nullptr || !logic->local.actor) return nullptr;
    NetworkView* view = logic->local.actor->gameObject().GetComponent<NetworkView>();
    return view != nullptr && view->IsMine() ? logic->local.actor.get() : nullptr;
  }

  std::filesystem::path dir;
  std::unique_ptr<Child> server;
  std::uint16_t port = 0;
  std::vector<std::unique_ptr<GameClient>> clients;
  std::vector<MenuPilot> pilots;
};

}  // namespace gb::test

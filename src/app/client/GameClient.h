#pragma once
// GameClient: one whole game client as the program runs it: a Client with everything the
// game registers (prefabs, data tables, the three scenes by name), its account loaded from
// its own preferences store, its NetClient pointed at a server, started at "Main".
// The window client, the computer-controlled players of `gasbound play` and `gasbound
// match`, and the tests all make their clients here, so they run the same game.
//
//   GameClient c({.name = "Ann", .prefsFolder = dir});
//   c.UseLoopback(server.Network());         // or c.UseServer("127.0.0.1", 7350)
//   c.Start();                               // headless backends unless others are installed
//   every frame: c.Step(dt);                 // one frame of dt seconds
//
// Every client keeps its own preferences folder: two clients sharing one would share an
// account (and the file store allows one user of a folder at a time).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/Client.h"

namespace gb {

class LoopbackNetwork;
class MainUI;
class NetClient;
class Preferences;

struct GameClientOptions {
  std::string name = "client";
  // The client's generator seed; 0 draws one (nicknames and spawn points then differ
  // between runs).
  std::uint64_t seed = 0;
  // Where the account and settings are kept; empty: the user's config folder.
  std::filesystem::path prefsFolder;
  // No device: scripted input, headless audio, renderer and UI (bots, tests, `match`).
  // Off: the caller installs its backends (the window) before Start().
  bool headless = true;
  // The room group it is matched in ("": every player's); see CommonNetwork.
  std::string roomGroup;
  // On a server (UseServer), keep a resume record in the profile so that a process that
  // starts again takes its seat back (NetClient::SetKeepsResumeRecord). Only for a client
  // whose profile is its own: clients sharing one profile would take each other's seats.
  bool keepResumeRecord = false;
};

class GameClient {
 public:
  explicit GameClient(GameClientOptions options = {});
  ~GameClient();
  GameClient(const GameClient&) = delete;
  GameClient& operator=(const GameClient&) = delete;

  Client& client() { return *client_; }
  NetClient& net();
  const std::string& Name() const { return options_.name; }

  void UseLoopback(LoopbackNetwork& network);
  void UseServer(const std::string& host, std::uint16_t port);

  // Registers content, loads the data tables and the account, loads "Main" now. False
  // (the reason logged) when the data tables do not load: the game cannot run without.
  bool Start();
  void Step(float delta_time) { client_->Tick(delta_time); }

  // The scene the client is in ("Main", "PrepareRoom", "GameRoom").
  const std::string& SceneName();
  // The menu's UI while "Main" is loaded, else null.
  MainUI* Menu();

 private:
  GameClientOptions options_;
  std::unique_ptr<Client> client_;
};

}  // namespace gb

#pragma once
// LobbyRoom: whole game clients (GameClient: the real scenes from "Main" on) on an
// in-process room server, time stepped by the test. Each client keeps its preferences in
// a folder of its own under the test's temporary folder; adding a client again with the
// same folder is the same device's next run.
//
//   LobbyRoom room;
//   GameClient& ann = room.Add("ann");          // in "Main"
//   room.Login(ann, "Ann");                     // types the name, presses login
//   room.StepUntil([&] { return ann.SceneName() == "PrepareRoom"; });
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/client/GameClient.h"
#include "server/EmbeddedServer.h"

namespace gb {
class MainUI;
}

namespace gb::test {

class LobbyRoom {
 public:
  explicit LobbyRoom(float count_down = 30.0f);
  ~LobbyRoom();

  // A client started at "Main"; `device` names its preferences folder (default: name).
  GameClient& Add(const std::string& name, const std::string& device = "");
  // The client goes, as a closed program does (its connection drops).
  void Remove(GameClient& client);
  std::filesystem::path DeviceFolder(const std::string& device) const { return dir_ / device; }

  void Step(float dt = 0.02f);
  void StepFor(float seconds, float dt = 0.02f);
  bool StepUntil(const std::function<bool()>& done, float max_seconds = 10.0f, float dt = 0.02f);

  // Types `nickname` into the menu's field (when it is shown) and presses the login button
  // through the UI event system; false when the button could not be pressed.
  bool Login(GameClient& client, const std::string& nickname);
  // Logs in and returns once the client is in "PrepareRoom".
  bool LoginToPrepareRoom(GameClient& client, const std::string& nickname);
  static MainUI& Menu(GameClient& client);

  server::EmbeddedServer& Server() { return server_; }
  float countDown;

 private:
  std::filesystem::path dir_;
  server::EmbeddedServer server_;
  std::vector<std::unique_ptr<GameClient>> clients_;
  int made_ = 0;
};

}  // namespace gb::test

#pragma once
// RoomFixture: one in-process room server (with an in-memory account database) and any
// number of gb::Client objects on a loopback network, all stepped by the test.
//
//   test::RoomFixture room;                  // server up, no clients yet
//   room.RegisterEverywhere([](Client& c){ ...register scenes and prefabs... });
//   auto& a = room.AddClient("Alice");       // a Client with its NetClient on the loopback
//   room.ConnectAndJoin(a);                  // logs in, joins or creates the game room
//   room.Step(0.02f) / room.StepFor(1.0f);   // network time, server and every client
//
// Clients get custom authentication with the game's parameters ("user", "pass",
// "version", "platform", "mode"), a token of their own (the same on every connect, so a
// reconnect finds its account), and scene sync on.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/ConstData.h"
#include "platform/engine/Client.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetClient.h"
#include "server/EmbeddedServer.h"

namespace gb::test {

class RoomFixture {
 public:
  explicit RoomFixture(LoopbackOptions options = {}, server::ServerConfig config = {});
  ~RoomFixture();

  // Runs `setup` on every client made from now on (scenes, prefabs) and on those made.
  void RegisterEverywhere(std::function<void(Client&)> setup);
  // A new client named `nickname`, with an empty scene "Empty" loaded.
  Client& AddClient(const std::string& nickname);
  // Removes (destroys) the client: its connection goes as a real client's would.
  void RemoveClient(Client& client);
  NetClient& Net(Client& client) { return client.Get<NetClient>(); }
  std::vector<Client*> Clients();

  // One step of dt seconds: network time, server, every client's frame, server again.
  void Step(float dt = 0.02f);
  void StepFor(float seconds, float dt = 0.02f);
  // Steps until `done` holds (at most max_seconds); returns whether it did.
  bool StepUntil(const std::function<bool()>& done, float max_seconds = 5.0f, float dt = 0.02f);

  // Logs in and returns when on the master server (false on failure or time-out).
  bool Connect(Client& client, const std::string& version = ConstData::Version);
  // The game's road: random join with "ver" = version and 20 players, or create a room
  // with the game's options; true once in a room.
  bool ConnectAndJoin(Client& client, const std::string& version = ConstData::Version);
  static RoomOptions GameRoomOptions(const std::string& version = ConstData::Version);

  LoopbackNetwork& Network() { return server_->Network(); }
  server::ServerHost& Server() { return server_->Host(); }
  server::AccountService& Accounts() { return *server_->Accounts(); }

 private:
  std::unique_ptr<server::EmbeddedServer> server_;
  std::vector<std::unique_ptr<Client>> clients_;
  std::vector<std::function<void(Client&)>> setups_;
  int made_ = 0;
  std::string TokenOf(Client& client);
  std::map<Client*, std::string> tokens_;
  int tokenSerial_ = 0;
};

}  // namespace gb::test

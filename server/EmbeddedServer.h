#pragma once
// EmbeddedServer: the room server inside a game process (`gasbound play`, `gasbound
// match`, tests): a loopback network, the account database (in memory unless a file is
// given) and the server on it, stepped with the caller's frame time.
//
//   server::EmbeddedServer server;                  // or EmbeddedServer({.database = "accounts.db"})
//   client.Get<NetClient>().UseLoopback(server.Network());
//   every frame: server.Step(dt) before the clients' Tick(dt), and Pump() after them.
#include <memory>
#include <string>

#include "platform/net/LoopbackNetwork.h"
#include "server/AccountService.h"
#include "server/ServerConfig.h"
#include "server/ServerHost.h"

namespace gb::server {

struct EmbeddedOptions {
  std::string database = ":memory:";
  ServerConfig config;
  LoopbackOptions network;
};

class EmbeddedServer {
 public:
  explicit EmbeddedServer(EmbeddedOptions options = {});
  ~EmbeddedServer();
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  // False when the account database could not be opened (the server then runs without
  // accounts and hands out its own user ids).
  bool HasAccounts() const { return accounts_ != nullptr; }
  // Advances the network's time by dt and handles what has arrived.
  void Step(double dt);
  // Handles what has arrived, without advancing time.
  void Pump();

  LoopbackNetwork& Network() { return network_; }
  ServerHost& Host() { return *host_; }
  RoomServer& Core() { return host_->Core(); }
  AccountService* Accounts() { return accounts_.get(); }

 private:
  LoopbackNetwork network_;
  std::unique_ptr<AccountService> accounts_;
  std::unique_ptr<ServerHost> host_;
};

}  // namespace gb::server

#pragma once
// EmbeddedServer: the room server inside a game process (`gasbound play`, `gasbound
// match`, tests): a loopback network, the account database (in memory unless a file is
// given) and the server on it, stepped with the caller's frame time.
//
//   server::EmbeddedServer server;                  // or EmbeddedServer({.database = "accounts.db"})
//   client.Get<NetClient>().UseLoopback(server.Network());
//   every frame: server.Step(dt) before the clients' Tick(dt), and Pump() after them.
//
// With `listen` set it also opens a sealed network door (SealedListener) beside the
// loopback, so clients of other processes (a second window on this computer) join the
// same rooms; when the door cannot open, it serves the loopback alone and says why.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/LoopbackNetwork.h"
#include "server/AccountService.h"
#include "server/ServerConfig.h"
#include "server/ServerHost.h"

namespace gb::server {

struct EmbeddedListen {
  std::string bind = "127.0.0.1";
  std::uint16_t port = 0;
  // The door's identity key (made on first start, owner-only).
  std::string keyFile;
};

struct EmbeddedOptions {
  std::string database = ":memory:";
  ServerConfig config;
  LoopbackOptions network;
  std::optional<EmbeddedListen> listen;
};

class SealedListener;

class EmbeddedServer {
 public:
  explicit EmbeddedServer(const EmbeddedOptions& options = {});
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

  // The network door's port, when `listen` asked for one and it opened.
  std::optional<std::uint16_t> ListeningPort() const;
  // Why the door asked for did not open (empty when it did or none was asked for).
  const std::string& ListenError() const { return listenError_; }

  LoopbackNetwork& Network() { return network_; }
  ServerHost& Host() { return *host_; }
  RoomServer& Core() { return host_->Core(); }
  AccountService* Accounts() { return accounts_.get(); }

 private:
  std::unique_ptr<ServerTransport> Transports(const EmbeddedOptions& options);

  LoopbackNetwork network_;
  // Declared before the host: the door's identity outlives the sessions it signs.
  std::unique_ptr<SealedListener> door_;
  std::string listenError_;
  std::unique_ptr<AccountService> accounts_;
  std::unique_ptr<ServerHost> host_;
};

}  // namespace gb::server

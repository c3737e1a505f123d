#pragma once
// An in-process network between one server end and any number of client ends, with time
// stepped by its owner (tests, `gasbound match`, the embedded server of `gasbound play`).
// Packets arrive after `delay` (+ up to `jitter`) seconds of that time. Unreliable packets
// are dropped with probability `loss`; reliable ones always arrive, in order, as ENet
// delivers them. With delay 0 a packet is there at the receiver's next poll.
// Its ends may be used from several threads (one end by one thread at a time); each
// connection's two directions draw loss and jitter from generators of their own, so a run
// is the same whatever order the threads send in.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/Transport.h"

namespace gb {

struct LoopbackOptions {
  double delay = 0.0;
  double jitter = 0.0;
  double loss = 0.0;
  std::uint64_t seed = 7;
};

class LoopbackNetwork {
 public:
  explicit LoopbackNetwork(LoopbackOptions options = {});
  ~LoopbackNetwork();
  LoopbackNetwork(const LoopbackNetwork&) = delete;
  LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

  void Advance(double seconds);
  double Now() const;
  void SetOptions(const LoopbackOptions& options);

  // The one server end; a second call returns null.
  std::unique_ptr<ServerTransport> Listen();
  // The server sees the client come from `address` ("host:port"; empty: "loopback-<peer>",
  // a host of its own per connection, as separate devices would).
  std::unique_ptr<ClientTransport> CreateClient(const std::string& address = "");

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace gb

#pragma once
// NetCalls: NetClient's remote calls. A call on a view goes to its audience through the
// server (or runs only here, outside a room or on a view that is not networked); a call
// that arrives runs on its view with the sender the server stamped and whether that
// sender was master then. While a call runs, CurrentSender() names who sent it.
#include <string>

#include "platform/net/NetTypes.h"
#include "platform/net/wire/Messages.h"

namespace gb {

class NetClient;
class NetworkView;

class NetCalls {
 public:
  explicit NetCalls(NetClient& net) : net_(net) {}
  NetCalls(const NetCalls&) = delete;
  NetCalls& operator=(const NetCalls&) = delete;

  void Send(NetworkView& view, const std::string& name, RpcTarget target, NetValues args);
  // Player number of the sender of the remote call being run now (0 outside a call).
  int CurrentSender() const { return currentSender_; }

  void Handle(const wire::Rpc& m);

 private:
  // relay_time: seconds on the server's clock when it relayed the call; negative for a
  // call this client runs itself.
  void Run(NetworkView& view, const std::string& name, const NetValues& args, int sender, bool from_master,
           double relay_time = -1.0);

  NetClient& net_;
  int currentSender_ = 0;
};

}  // namespace gb

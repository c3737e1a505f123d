/*
 * Sends remote calls and runs them on the view they name. Send decides from the target whether the
 * call runs here, goes to the server, or both; Handle takes a received one, checks its scene and
 * view, and runs it. Both paths end in Run, which records the sender for as long as the call
 * lasts.
 */
#include "platform/net/NetCalls.h"

#include "common/Printable.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"

namespace gb {
namespace {

// All shares an audience with Others because Send runs the sender's own copy locally. The
// ViaServer targets keep their own audiences, as Send runs nothing here for them while networked.
wire::RpcAudience AudienceOf(RpcTarget target) {
  switch (target) {
    case RpcTarget::All:
    case RpcTarget::Others: return wire::RpcAudience::Others;
    case RpcTarget::AllBuffered:
    case RpcTarget::OthersBuffered: return wire::RpcAudience::OthersBuffered;
    case RpcTarget::MasterClient: return wire::RpcAudience::Master;
    case RpcTarget::AllViaServer: return wire::RpcAudience::AllViaServer;
    case RpcTarget::AllBufferedViaServer: return wire::RpcAudience::AllBufferedViaServer;
  }
  return wire::RpcAudience::Others;
}

}  // namespace

void NetCalls::Send(NetworkView& view, const std::string& name, RpcTarget target, NetValues args) {
  const bool networked = net_.InRoom() && view.IsNetworked();
  if (!networked) {
    // With nobody to send to, every target that includes this client runs at once, the ViaServer
    // ones too. Outside a room this client counts as the master.
    if (target != RpcTarget::Others && target != RpcTarget::OthersBuffered) {
      Run(view, name, args, net_.LocalNumber(), !net_.InRoom() || net_.IsMasterClient());
    }
    return;
  }
  const int local = net_.LocalNumber();
  const bool runNow = target == RpcTarget::All || target == RpcTarget::AllBuffered ||
                      (target == RpcTarget::MasterClient && net_.IsMasterClient());
  // The master's call to itself needs no message.
  if (target == RpcTarget::MasterClient && net_.IsMasterClient()) {
    Run(view, name, args, local, true);
    return;
  }
  wire::Rpc m;
  m.epoch = net_.Rooms().SendEpoch();
  m.viewId = view.ViewId();
  m.audience = static_cast<std::uint8_t>(AudienceOf(target));
  m.name = name;
  m.args = std::move(args);
  net_.Connection().Send(m);
  // The arguments were moved into m, so the local run has to read them from there.
  if (runNow) Run(view, name, m.args, local, net_.IsMasterClient());
}

void NetCalls::Run(NetworkView& view, const std::string& name, const NetValues& args, int sender, bool from_master,
                   double relay_time) {
  // A call may start another from inside its handler: if player 1 runs one while handling player
  // 3's, the sender goes from 3 to 1 and back to 3.
  const int previous = currentSender_;
  currentSender_ = sender;
  view.RunRpc(RpcCall{name, args, sender, from_master, relay_time});
  currentSender_ = previous;
}

void NetCalls::Handle(const wire::Rpc& m) {
  // A call sent for another scene is counted and dropped before the view lookup, so its view id is
  // not matched against this scene's views.
  if (!net_.Rooms().IsCurrentScene(m.epoch)) {
    net_.Connection().CountStale();
    return;
  }
  NetworkView* view = net_.FindView(m.viewId);
  if (view == nullptr) {
    net_.WarnAboutPeer(m.sender,
                       fmt::format("Remote call {} from player {} for view {} that is not on this client; ignored",
                                   Printable(m.name), m.sender, m.viewId));
    return;
  }
  // Relay time arrives in milliseconds and is passed on in seconds: 1500 becomes 1.5.
  Run(*view, m.name, m.args, m.sender, m.fromMaster, static_cast<double>(m.relayMs) / 1000.0);
}

}  // namespace gb

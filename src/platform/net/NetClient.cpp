/*
 * Runs the network inside the client's frame and routes decoded messages to the parts that handle
 * them. Before the update it receives packets into the connection's queue and dispatches from that
 * queue; after the frame it writes state streams and flushes the transport. Dispatch pauses while
 * a room scene is awaited, so messages can stay queued across frames and keep their order.
 */
#include "platform/net/NetClient.h"

#include "common/Log.h"
#include "platform/engine/Client.h"

namespace gb {

NetClient::NetClient(Client& client)
    : client_(client), connection_(*this, client), rooms_(*this, client), views_(*this, client), calls_(*this) {
  beforeHook_ = client_.AddFrameHook(Client::FramePhase::BeforeUpdate, [this] { OnBeforeUpdate(); });
  afterHook_ = client_.AddFrameHook(Client::FramePhase::AfterFrame, [this] { OnAfterFrame(); });
}

// Both hooks capture this, so they must be gone before the parts they call are destroyed.
NetClient::~NetClient() {
  client_.RemoveFrameHook(beforeHook_);
  client_.RemoveFrameHook(afterHook_);
}

// ---------------------------------------------------------------- frame

void NetClient::OnBeforeUpdate() {
  if (!connection_.BeginFrame()) return;
  rooms_.CheckSceneLoaded();
  connection_.Receive();
  // Runs even when nothing new arrived, since a scene wait may have left messages queued.
  Dispatch();
  peerLog_.Flush(client_.time().GameTime());
}

void NetClient::OnAfterFrame() {
  if (!connection_.HasTransport()) return;
  // Streams are written before the flush so that they leave in this same frame.
  if (InRoom()) views_.AfterFrame(client_.time().DeltaTime());
  connection_.Flush();
}

void NetClient::Dispatch() {
  auto& incoming = connection_.Incoming();
  while (!incoming.empty() && !rooms_.AwaitingScene()) {
    wire::Decoded d = std::move(incoming.front());
    // Taken off the queue before handling, because a handler may clear the queue, as a redirect or
    // a closing connection does.
    incoming.pop_front();
    if (!DispatchOne(d)) break;
    if (!connection_.HasTransport()) return;  // a callback disconnected
  }
}

// Each message kind a client receives has one handler, in the part it concerns; a
// kind with none here is one the server must not send to clients.
bool NetClient::DispatchOne(const wire::Decoded& d) {
  bool goOn = true;
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        // Tested first because this handler's result decides whether dispatch goes on.
        if constexpr (std::is_same_v<M, wire::LoadScene>) {
          goOn = rooms_.Handle(m);
        } else if constexpr (!wire::ClientReceives(M::kKind)) {
          log::Warning("Server sent a client-only message ({}); ignored", wire::KindName(d.kind));
        } else if constexpr (requires { connection_.Handle(m); }) {
          connection_.Handle(m);
        } else if constexpr (requires { rooms_.Handle(m); }) {
          rooms_.Handle(m);
        } else if constexpr (requires { views_.Handle(m); }) {
          views_.Handle(m);
        } else {
          // NetCalls handles only Rpc, so a receivable kind that no part handles fails to compile
          // here.
          calls_.Handle(m);
        }
      },
      d.message);
  return goOn && !rooms_.AwaitingScene();
}

// ---------------------------------------------------------------- players

NetPlayer NetClient::LocalPlayer() const {
  if (const NetPlayer* p = FindPlayer(rooms_.LocalNumber()); p != nullptr && InRoom()) return *p;
  return NetPlayer{-1, NickName(), true};
}

std::vector<NetPlayer> NetClient::PlayerList() const {
  std::vector<NetPlayer> out;
  if (!InRoom()) return out;
  for (const auto& [n, p] : rooms_.Room().Players()) out.push_back(p);
  return out;
}

std::vector<NetPlayer> NetClient::PlayerListOthers() const {
  std::vector<NetPlayer> out;
  for (const auto& p : PlayerList()) {
    if (!p.isLocal) out.push_back(p);
  }
  return out;
}

// ---------------------------------------------------------------- peer log

void NetClient::WarnAboutPeer(int sender, std::string_view line) {
  // This client's own calls carry its own number in a room, and 0 or less outside one.
  if (sender <= 0 || (InRoom() && sender == rooms_.LocalNumber())) {
    // Passed as an argument, so braces in the line are not read as format fields.
    log::Warning("{}", line);
    return;
  }
  peerLog_.Warn(sender, client_.time().GameTime(), line);
}

void NetClient::ResetPeerLog() { peerLog_.Reset(client_.time().GameTime()); }

}  // namespace gb

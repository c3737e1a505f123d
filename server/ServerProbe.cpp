/*
 * Checks a running server from outside by playing two real clients against it in one thread. After
 * a first contact, RunServerProbe takes both through login, a room, a scene, a buffered call and a
 * timed stream, each step waiting in the run lambda, which ticks both clients until a condition
 * holds. The steps are chained with && and the ok flag, so the first failure skips the rest and
 * goes on to the disconnects. ProbeLink is the scene object on both sides that answers the call
 * and the stream, and its public fields are what the steps wait on.
 */
#include "server/ServerProbe.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetObserver.h"
#include "platform/net/NetStream.h"
#include "platform/net/NetworkView.h"
#include "platform/net/ServerContact.h"

namespace gb::server {
namespace {

using Clock = std::chrono::steady_clock;

// The probe's scene object: the master streams a nonce; the other side answers each new
// nonce with a call to the master, which closes the round trip.
class ProbeLink : public Component, public NetObserver {
 public:
  int nonce = 0;
  int echoed = 0;
  int lastRead = 0;
  int calls = 0;
  Clock::time_point streamedAt;
  double roundTripMs = 0.0;

  void Awake() override {
    view_ = gameObject().GetComponent<NetworkView>();
    view_->RegisterRpc("RPCProbe", this, &ProbeLink::RPCProbe);
    view_->RegisterRpc("RPCProbeEcho", this, &ProbeLink::RPCProbeEcho);
  }
  void RPCProbe(int) { ++calls; }
  void RPCProbeEcho(int value) {
    // Only the first echo of the current nonce counts, so a late or repeated one cannot overwrite
    // the measured time.
    if (value == nonce && echoed != nonce) {
      echoed = value;
      roundTripMs = std::chrono::duration<double, std::milli>(Clock::now() - streamedAt).count();
    }
  }
  void OnNetSerialize(NetStream& stream) override {
    if (stream.IsWriting()) {
      // Stamped at the first write that carries a nonce, not when the nonce is set, so the wait
      // for the next send tick is left out of the round trip. Later writes repeat the nonce and
      // keep the first stamp.
      if (nonce != 0 && streamedAt == Clock::time_point{}) streamedAt = Clock::now();
      stream.SendNext(nonce);
      return;
    }
    const int value = stream.ReceiveNext<int>();
    // The stream may bring the same nonce many times, and 0 means none is set yet; each new value
    // is answered once.
    if (value != 0 && value != lastRead) {
      lastRead = value;
      view_->RPC("RPCProbeEcho", RpcTarget::MasterClient, value);
      // Sends the echo now instead of at the next send tick, which would add to the measured time.
      view_->net()->SendAllOutgoingCommands();
    }
  }

 private:
  NetworkView* view_ = nullptr;
};

// 16 random bytes written as 32 lowercase hex digits. It relies on sodium_init having succeeded,
// which RunServerProbe checks before it makes a client.
std::string RandomToken() {
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  std::string out;
  for (unsigned char b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

// net points into client, so it is valid only as long as client is.
struct ProbeClient {
  std::unique_ptr<Client> client;
  NetClient* net = nullptr;
};

// Both clients are set up alike, with the same scenes registered, because each builds its own copy
// of the room scene. The login gets a fresh random password on each run.
ProbeClient MakeClient(const std::string& name, const std::string& host, std::uint16_t port, const std::string& version,
                       bool trust_new_key) {
  ProbeClient p;
  ClientOptions o;
  o.name = name;
  p.client = std::make_unique<Client>(o);
  p.client->scenes().Register("Empty", [](Scene&) {});
  p.client->scenes().Register("ProbeRoom", [](Scene& scene) {
    GameObject* go = scene.CreateObject("ProbeLink");
    // The same fixed id on both clients is what makes their two ProbeLink objects one networked
    // object.
    go->AddComponent<NetworkView>()->sceneViewId = 1;
    go->AddComponent<ProbeLink>();
  });
  p.client->scenes().LoadSceneNow("Empty");
  p.net = &p.client->Get<NetClient>();
  p.net->UseServer(host, port);
  p.net->SetTrustNewKey(trust_new_key);
  p.net->SetNickName(name);
  // Lets the second client follow when the first one loads the room scene; only the first calls
  // LoadLevel.
  p.net->SetAutomaticallySyncScene(true);
  p.net->SetSendRate(50);
  AuthValues auth;
  auth.AddAuthParameter("user", name);
  auth.AddAuthParameter("pass", RandomToken());
  auth.AddAuthParameter("version", version);
  auth.AddAuthParameter("platform", "probe");  // nothing is stored for it
  auth.AddAuthParameter("mode", "0");
  p.net->SetAuthValues(auth);
  return p;
}

}  // namespace

ProbeResult RunServerProbe(const std::string& host, std::uint16_t port, const std::string& version,
                           double step_timeout_seconds, bool trust_new_key) {
  ProbeResult result;
  if (sodium_init() < 0) {
    result.failedStep = "start (libsodium)";
    return result;
  }
  // Reached first by the clients' rule, within the step's time: a server that is not
  // there is tried again as `play` and `match` do, but no longer than the operator allows.
  ReconnectRule rule = ReconnectRule::ForClients();
  // Only ever shortens the rule: with a step time of 5, a budget of 30 becomes 5 and one of 3
  // stays 3.
  rule.budget = std::min(rule.budget, step_timeout_seconds);
  rule.attemptTimeout = std::min(rule.attemptTimeout, step_timeout_seconds);
  if (const auto unreachable = ServerContact::Reach(host, port, {}, rule)) {
    result.failedStep = "log in";
    result.cause = unreachable->Reason();
    return result;
  }
  ProbeClient a = MakeClient("probe-a", host, port, version, trust_new_key);
  // The first connection has kept the key by the time the second one connects.
  ProbeClient b = MakeClient("probe-b", host, port, version, false);
  std::string authFailure;
  std::optional<DisconnectCause> lost;
  for (ProbeClient* p : {&a, &b}) {
    p->net->customAuthenticationFailed.Add([&](const std::string& m) { authFailure = m; });
    p->net->disconnected.Add([&](DisconnectCause cause) { lost = cause; });
  }
  const std::string where = fmt::format("{}:{}", host, port);
  // What most likely went wrong, from what the two connections saw.
  auto diagnose = [&](ProbeClient& p) -> std::string {
    if (!authFailure.empty()) return "login refused: " + authFailure;
    if (lost && *lost != DisconnectCause::ConnectFailed) return p.net->LastDisconnect().Reason();
    if (p.net->State() == NetState::Connecting || lost == DisconnectCause::ConnectFailed) {
      return fmt::format("no answer from {} in {:g} s: is the server running, is UDP open?", where,
                         step_timeout_seconds);
    }
    if (lost) return p.net->LastDisconnect().Reason();
    return fmt::format("the server at {} answered but did not finish the step in {:g} s", where, step_timeout_seconds);
  };
  // Runs both clients' frames in real time until `done` or the step's time-out.
  auto run = [&](const char* step, const std::function<bool()>& done, ProbeClient* watched = nullptr) {
    auto last = Clock::now();
    const auto deadline = last + std::chrono::duration<double>(step_timeout_seconds);
    while (!done()) {
      if (Clock::now() > deadline || (lost && *lost != DisconnectCause::ClientRequest)) {
        result.failedStep = step;
        result.cause = diagnose(watched != nullptr ? *watched : a);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const auto now = Clock::now();
      // The real time since the last pass, so the clients' own timers run at wall-clock speed even
      // when a tick takes longer than the 2 ms sleep.
      const float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      a.client->Tick(dt);
      b.client->Tick(dt);
    }
    return true;
  };
  auto link = [](ProbeClient& p) { return p.client->scene().FindComponent<ProbeLink>(); };

  // The 12 hex digits are 6 random bytes, so probes running at the same time do not meet in one
  // room.
  const std::string roomName = "probe-" + RandomToken().substr(0, 12);
  RoomOptions options;
  options.maxPlayers = 2;
  options.isVisible = false;  // players' random joins never land in it
  // clang-format 14 breaks `run(` before its arguments when a lambda is not the last one.
  // clang-format off
  bool ok =
      a.net->ConnectUsingSettings(version) &&
      run("log in", [&] { return a.net->State() == NetState::ConnectedToMaster || !authFailure.empty(); }) &&
      authFailure.empty() && a.net->CreateRoom(roomName, options) &&
      run("create room", [&] { return a.net->InRoom(); }) && b.net->ConnectUsingSettings(version) &&
      run("log in second connection", [&] { return b.net->State() == NetState::ConnectedToMaster; }, &b) &&
      b.net->JoinRoom(roomName) &&
      run("join with second connection",
          [&] { return b.net->InRoom() && a.net->CurrentRoom()->PlayerCount() == 2; });
  // clang-format on
  if (ok) {
    a.net->LoadLevel("ProbeRoom");
    ok = run("load the room scene",
             [&] { return link(a) != nullptr && link(b) != nullptr && b.net->PendingIncoming() == 0; }) &&
         run("settle", [&] { return true; });
  }
  if (ok) {
    link(a)->gameObject().GetComponent<NetworkView>()->RPC("RPCProbe", RpcTarget::AllBufferedViaServer, 1);
    // Exactly one call on each side: a call delivered twice would leave the count at 2 and the
    // step would time out.
    ok = run("buffered remote call", [&] { return link(a)->calls == 1 && link(b)->calls == 1; });
  }
  if (ok) {
    // Gives 1 to 1000000, never 0, which ProbeLink reads as no nonce.
    link(a)->nonce = static_cast<int>(randombytes_uniform(1000000)) + 1;
    ok = run("state-stream round trip", [&] { return link(a)->echoed == link(a)->nonce; });
    if (ok) result.roundTripMs = link(a)->roundTripMs;
  }
  if (ok) {
    b.net->LeaveRoom();
    a.net->LeaveRoom();
    // The first client must also be ready for another operation, not merely out of the room.
    ok = run("leave room", [&] { return !a.net->InRoom() && !b.net->InRoom() && a.net->IsConnectedAndReady(); });
  }
  a.net->Disconnect();
  b.net->Disconnect();
  a.client->Tick(0.0f);
  b.client->Tick(0.0f);
  result.ok = ok;
  return result;
}

}  // namespace gb::server

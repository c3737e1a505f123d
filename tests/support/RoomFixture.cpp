/*
 * Owns the server and the clients of a test and moves them forward together through Step. Set-ups
 * are kept in a list and run on each new client before its first scene loads. Connect and
 * ConnectAndJoin send a request, then step until the client's state shows the outcome, so they
 * also advance the other clients and the network time. Their limits count simulated seconds, not
 * wall time.
 */
#include "support/RoomFixture.h"

#include <algorithm>

#include "common/ConstData.h"
#include "platform/engine/Scene.h"

namespace gb::test {

RoomFixture::RoomFixture(LoopbackOptions options, server::ServerConfig config)
    : server_(std::make_unique<server::EmbeddedServer>(server::EmbeddedOptions{":memory:", config, options})) {}

RoomFixture::~RoomFixture() {
  // The clients were put on the server's loopback network in AddClient, so they go while that
  // network still exists.
  clients_.clear();
  server_.reset();
}

void RoomFixture::RegisterEverywhere(std::function<void(Client&)> setup) {
  for (auto& c : clients_) setup(*c);
  setups_.push_back(std::move(setup));
}

Client& RoomFixture::AddClient(const std::string& nickname) {
  ClientOptions options;
  options.name = nickname;
  // Seeds run 1, 2, 3 in order of creation. RemoveClient does not lower the counter, so a seed is
  // not handed out again.
  options.seed = static_cast<std::uint64_t>(++made_);
  clients_.push_back(std::make_unique<Client>(options));
  Client& c = *clients_.back();
  c.scenes().Register("Empty", [](Scene&) {});
  for (auto& setup : setups_) setup(c);
  c.scenes().LoadSceneNow("Empty");
  NetClient& net = c.Get<NetClient>();
  net.UseLoopback(server_->Network());
  net.SetNickName(nickname);
  net.SetAutomaticallySyncScene(true);
  return c;
}

std::string RoomFixture::TokenOf(Client& client) {
  auto [it, added] = tokens_.emplace(&client, "");
  // Only the first call for a client makes a token. The serial keeps equal nicknames apart: two
  // clients named "Ann" get "token-Ann-1" and "token-Ann-2".
  if (added) it->second = "token-" + client.Name() + "-" + std::to_string(++tokenSerial_);
  return it->second;
}

void RoomFixture::RemoveClient(Client& client) {
  // The map is keyed by address, so a stale entry could pass its token to a later client allocated
  // at the same place.
  tokens_.erase(&client);
  std::erase_if(clients_, [&](const std::unique_ptr<Client>& c) { return c.get() == &client; });
}

std::vector<Client*> RoomFixture::Clients() {
  std::vector<Client*> out;
  for (auto& c : clients_) out.push_back(c.get());
  return out;
}

void RoomFixture::Step(float dt) {
  server_->Step(dt);
  for (auto& c : clients_) c->Tick(dt);
  server_->Pump();
}

void RoomFixture::StepFor(float seconds, float dt) {
  // Steps are whole, so the time can overshoot: 0.05 s at 0.02 s takes three steps, 0.06 s.
  for (float t = 0.0f; t < seconds; t += dt) Step(dt);
}

bool RoomFixture::StepUntil(const std::function<bool()>& done, float max_seconds, float dt) {
  for (float t = 0.0f; t < max_seconds; t += dt) {
    if (done()) return true;
    Step(dt);
  }
  // The loop tests before each step, so the outcome of the last step still needs this check.
  return done();
}

bool RoomFixture::Connect(Client& client, const std::string& version) {
  NetClient& net = client.Get<NetClient>();
  AuthValues auth;
  auth.AddAuthParameter("user", net.NickName());
  auth.AddAuthParameter("pass", TokenOf(client));
  auth.AddAuthParameter("version", version);
  auth.AddAuthParameter("platform", "Linux");
  auth.AddAuthParameter("mode", "0");
  net.SetAuthValues(auth);
  if (!net.ConnectUsingSettings(version)) return false;
  // A disconnect ends the wait early, and the second test of the state tells it and a time-out
  // from success.
  return StepUntil(
             [&] { return net.State() == NetState::ConnectedToMaster || net.State() == NetState::Disconnected; }) &&
         net.State() == NetState::ConnectedToMaster;
}

RoomOptions RoomFixture::GameRoomOptions(const std::string& version) {
  RoomOptions o;
  o.maxPlayers = ConstData::MaxPlayer;
  o.customRoomProperties["ver"] = version;
  o.customRoomPropertiesForLobby = {"ver"};
  o.plugins = {ConstData::GameRoomPluginName};
  return o;
}

bool RoomFixture::ConnectAndJoin(Client& client, const std::string& version) {
  NetClient& net = client.Get<NetClient>();
  if (!net.IsConnected() && !Connect(client, version)) return false;
  bool failed = false;
  const EventHandle h = net.joinRandomFailed.Add([&](int, const std::string&) { failed = true; });
  net.JoinRandomRoom(NetProperties{{"ver", version}}, ConstData::MaxPlayer);
  StepUntil([&] { return failed || net.InRoom(); });
  // The handler refers to the local `failed`, so it must not outlive this call.
  net.joinRandomFailed.Remove(h);
  // A join that merely times out creates no room, and the result is then false.
  if (failed) {
    net.CreateRoom("", GameRoomOptions(version));
    StepUntil([&] { return net.InRoom() || net.State() == NetState::ConnectedToMaster; });
  }
  return net.InRoom();
}

}  // namespace gb::test

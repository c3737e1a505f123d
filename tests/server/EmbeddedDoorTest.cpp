// The server inside `gasbound play` opens a sealed network door beside its loopback, so a
// second window on this computer plays in the same rooms as the first window's own
// clients; a door that cannot open leaves the loopback serving alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/ConstData.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetRoom.h"
#include "platform/net/NetValue.h"
#include "server/EmbeddedServer.h"

namespace gb::test {
namespace {

namespace fs = std::filesystem;

// Runs an embedded server and whole game clients in one process, some over its loopback and some
// over a real port on 127.0.0.1. A test builds a server from Listening(), makes clients with
// Player(), points each at the loopback or at the port, connects it, and lets IntoARoom find or
// make its room. The tests advance the server and the clients through Until, so a client that has
// to make progress must be in the list given to it. The fixture's own state is one folder, which
// holds the server's key file.
class EmbeddedDoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's key files.
    dir_ = fs::temp_directory_path() / ("gb_door_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Port 0 has the system pick a free port, which a test then reads back from ListeningPort(). A
  // fixed port is passed to provoke a clash. The key lies in dir_, so it goes with TearDown.
  server::EmbeddedOptions Listening(std::uint16_t port = 0) const {
    server::EmbeddedOptions o;
    o.listen = server::EmbeddedListen{"127.0.0.1", port, (dir_ / "server.key").string()};
    return o;
  }

  // A client that logs in as `name` and takes the game's road into a room.
  std::unique_ptr<Client> Player(const std::string& name) {
    auto c = std::make_unique<Client>(ClientOptions{name, 7});
    c->scenes().Register("Empty", [](Scene&) {});
    c->scenes().LoadSceneNow("Empty");
    NetClient& net = c->Get<NetClient>();
    net.SetNickName(name);
    AuthValues auth;
    auth.AddAuthParameter("user", name);
    // The token follows from the name ("Ann" gives "door-token-Ann"), so players of different
    // names never present the same one.
    auth.AddAuthParameter("pass", "door-token-" + name);
    auth.AddAuthParameter("version", ConstData::Version);
    auth.AddAuthParameter("platform", "Linux");
    auth.AddAuthParameter("mode", "0");
    // The client is returned unconnected: the caller first chooses UseLoopback or UseServer and
    // then calls ConnectUsingSettings.
    net.SetAuthValues(auth);
    return c;
  }

  // Steps the server and the clients in real time (the network door's ENet is real).
  bool Until(server::EmbeddedServer& server, std::initializer_list<Client*> clients, const std::function<bool()>& done,
             double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is asked before the first step, so one that already holds costs no time.
    while (!done() && std::chrono::steady_clock::now() < end) {
      server.Step(0.01);
      for (Client* c : clients) c->Tick(0.01f);
      server.Pump();
      // The sleep is as long as the 0.01 s step, so the stepped time keeps close to real time, a
      // little behind it. Ten seconds allow at most about 1000 rounds.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked once more, so a condition met in the last round before the deadline still counts.
    return done();
  }

  // Random join, else a room of its own, as the menu does.
  bool IntoARoom(server::EmbeddedServer& server, Client& c, std::initializer_list<Client*> all) {
    NetClient& net = c.Get<NetClient>();
    // The caller must already have started the connection; without it this wait runs out and the
    // answer is false.
    if (!Until(server, all, [&] { return net.State() == NetState::ConnectedToMaster; })) return false;
    bool failed = false;
    net.joinRandomFailed.Add([&](int, const std::string&) { failed = true; });
    net.JoinRandomRoom(NetProperties{{"ver", std::string(ConstData::Version)}}, ConstData::MaxPlayer);
    // The result can be ignored: after a time-out `failed` is still false, no room is created, and
    // the final InRoom() reports the failure.
    Until(server, all, [&] { return failed || net.InRoom(); });
    if (failed) {
      RoomOptions o;
      o.maxPlayers = ConstData::MaxPlayer;
      // The random join above filters on "ver", so a created room carries the same value and lists
      // it for the lobby, where the next player's random join can match it.
      o.customRoomProperties["ver"] = std::string(ConstData::Version);
      o.customRoomPropertiesForLobby = {"ver"};
      net.CreateRoom("", o);
      Until(server, all, [&] { return net.InRoom(); });
    }
    return net.InRoom();
  }

  fs::path dir_;
};

TEST_F(EmbeddedDoorTest, AClientOfAnotherProcessMeetsTheLoopbackClientsInTheirRoom) {
  server::EmbeddedServer server(Listening());
  ASSERT_TRUE(server.ListeningPort().has_value()) << server.ListenError();
  EXPECT_TRUE(fs::exists(dir_ / "server.key")) << "the door has an identity of its own";

  auto ann = Player("Ann");
  ann->Get<NetClient>().UseLoopback(server.Network());
  ASSERT_TRUE(ann->Get<NetClient>().ConnectUsingSettings(ConstData::Version));
  // Ann goes first, while the server has no rooms: her random join fails and she creates the room
  // that Ben's random join then finds.
  ASSERT_TRUE(IntoARoom(server, *ann, {ann.get()}));

  auto ben = Player("Ben");
  ben->Get<NetClient>().UseServer("127.0.0.1", *server.ListeningPort());
  ASSERT_TRUE(ben->Get<NetClient>().ConnectUsingSettings(ConstData::Version));
  // Ann stays in the list so that her client keeps running while Ben joins.
  ASSERT_TRUE(IntoARoom(server, *ben, {ann.get(), ben.get()}));

  EXPECT_EQ(ben->Get<NetClient>().CurrentRoom()->Name(), ann->Get<NetClient>().CurrentRoom()->Name());
  // Ben being in the room does not mean that Ann has heard of it yet, so her count is waited for.
  ASSERT_TRUE(Until(server, {ann.get(), ben.get()}, [&] {
    return ann->Get<NetClient>().CurrentRoom()->PlayerCount() == 2;
  })) << "the loopback client sees the network one join";
  // The master's word crosses from the loopback to the network client.
  ASSERT_TRUE(ann->Get<NetClient>().CurrentRoom()->SetCustomProperties(NetProperties{{"note", std::string("hi")}}));
  // The property is null at Ben's client until the change arrives, hence the null check on each
  // round.
  EXPECT_TRUE(Until(server, {ann.get(), ben.get()}, [&] {
    const NetValue* v = ben->Get<NetClient>().CurrentRoom()->Property("note");
    return v != nullptr && FromNetValue<std::string>(*v) == std::optional<std::string>("hi");
  }));
}

TEST_F(EmbeddedDoorTest, ADoorThatCannotOpenLeavesTheLoopbackServingAlone) {
  // Stays alive to the end of the test, so its port remains taken while the second server tries
  // it.
  server::EmbeddedServer first(Listening());
  ASSERT_TRUE(first.ListeningPort().has_value()) << first.ListenError();
  const std::uint16_t taken = *first.ListeningPort();

  // A failed listen does not stop the construction: it shows as an empty ListeningPort() and a
  // text in ListenError(), and Network() still serves the loopback.
  server::EmbeddedServer second(Listening(taken));
  EXPECT_FALSE(second.ListeningPort().has_value());
  EXPECT_NE(second.ListenError().find("cannot listen on 127.0.0.1:" + std::to_string(taken)), std::string::npos)
      << second.ListenError();
  auto ann = Player("Ann");
  ann->Get<NetClient>().UseLoopback(second.Network());
  ASSERT_TRUE(ann->Get<NetClient>().ConnectUsingSettings(ConstData::Version));
  EXPECT_TRUE(IntoARoom(second, *ann, {ann.get()})) << "its own window still plays";
}

}  // namespace
}  // namespace gb::test

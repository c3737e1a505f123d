/*
 * Follows a client's connection to an in-process server from login to disconnect and checks the
 * events it raises and the report it leaves behind. Handlers collect events as text or as causes
 * while the room is stepped, and the tests then compare the lists, so order and repeats count as
 * much as presence. Further tests cover who may change a room's properties and when component
 * hooks run.
 */
#include <gtest/gtest.h>

#include "net/NetProbe.h"
#include "platform/net/NetCallbacks.h"
#include "support/LogCapture.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

// Turns a message into the bytes that go on the wire, for sending through the transport directly.
// A failed encoding is recorded as a test failure, but the bytes are returned all the same.
template <class M>
std::vector<std::uint8_t> Encoded(const M& m) {
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(wire::Encode(m, bytes));
  return bytes;
}

// Writes down a client's events in the order they are raised. The handlers hold a pointer to the
// journal, so it must stay in place once Watch has run.
struct Journal {
  std::vector<std::string> events;
  void Watch(NetClient& net) {
    net.customAuthenticationResponse.Add([this](const AuthResponse&) { events.push_back("auth"); });
    net.customAuthenticationFailed.Add([this](const std::string& m) { events.push_back("auth failed: " + m); });
    net.connectedToMaster.Add([this] { events.push_back("master"); });
    net.joinedRoom.Add([this] { events.push_back("joined"); });
    net.leftRoom.Add([this] { events.push_back("left"); });
    net.disconnected.Add(
        [this](DisconnectCause c) { events.push_back(std::string("disconnected: ") + DisconnectCauseName(c)); });
  }
};

TEST(ConnectionTest, TheRoadInOrder) {
  RoomFixture room;
  Client& a = room.AddClient("Alice");
  Journal j;
  j.Watch(room.Net(a));
  ASSERT_TRUE(room.ConnectAndJoin(a));
  room.Net(a).LeaveRoom();
  // Both conditions are needed: the wait ends only when the client is out of the room and ready
  // again.
  ASSERT_TRUE(room.StepUntil([&] { return room.Net(a).IsConnectedAndReady() && !room.Net(a).InRoom(); }));
  EXPECT_EQ(room.Server().Core().RoomCount(), 0u) << "an empty room closes";
  room.Net(a).Disconnect();
  room.StepFor(0.1f);
  // "master" comes twice because leaving a room brings the client back to the master stage, from
  // which it could join another.
  const std::vector<std::string> expected{"auth", "master", "joined", "left", "master", "disconnected: client request"};
  EXPECT_EQ(j.events, expected);
  EXPECT_FALSE(room.Net(a).IsConnected());
}

// Every close names its cause, in the report the menu and the log read.
TEST(ConnectionTest, RefusedLoginAndLostServer) {
  // act brings the connection down; the other fields are what the client must report afterwards.
  struct Case {
    const char* what;
    std::function<void(RoomFixture&, Client&)> act;
    std::string lastEvent;
    bool authFailure;
    std::string reason;
  };
  const Case cases[] = {
      {"other version", [](RoomFixture& f, Client& c) { f.Connect(c, "1.09"); }, "disconnected: wrong version", true,
       "refused by loopback: wrong version (client 1.09, server 1.10)"},
      {"server goes away",
       [](RoomFixture& f, Client& c) {
         // An ASSERT in a lambda leaves only the lambda; the checks in the loop below still run.
         ASSERT_TRUE(f.ConnectAndJoin(c));
         f.Server().Shutdown();
         f.StepFor(0.1f);
       },
       "disconnected: server shut down", false, "the server at loopback shut down"},
      {"server closes one client",
       [](RoomFixture& f, Client& c) {
         ASSERT_TRUE(f.ConnectAndJoin(c));
         // Peer 1 is Alice, the only client of a server made for this case.
         ASSERT_TRUE(f.Server().Core().ClosePeer(1, wire::CloseReason::NotReading, "slow"));
         f.StepFor(0.1f);
       },
       "disconnected: not reading", false, "refused by loopback: this client stopped reading"},
      {"server says a reason this client does not know",
       [](RoomFixture& f, Client& c) {
         ASSERT_TRUE(f.ConnectAndJoin(c));
         // Goes through the transport, not the server's core, so that it can carry a reason code
         // the client has no name for. The expected text has quotes in place of the angle
         // brackets, so the server's words cannot act as markup on a screen that uses tags itself.
         f.Server().Transport().Send(1, wire::Channel::Reliable,
                                     Encoded(wire::Refused{0, 200, 0, "<b>maintenance</b>"}));
         // The message goes out before the link is cut, so its text can reach the report.
         f.Server().Transport().Disconnect(1);
         f.StepFor(0.1f);
       },
       "disconnected: closed by the server", false,
       "the server at loopback closed the connection ('b'maintenance'/b')"},
  };
  for (const Case& c : cases) {
    // A room of its own for each case: one of them shuts its server down.
    RoomFixture room;
    Client& a = room.AddClient("Alice");
    Journal j;
    j.Watch(room.Net(a));
    // Capturing starts before the login, so the token check at the end covers that stage too.
    LogCapture log;
    c.act(room, a);
    room.StepFor(0.1f);
    ASSERT_FALSE(j.events.empty()) << c.what;
    EXPECT_EQ(j.events.back(), c.lastEvent) << c.what;
    EXPECT_EQ(room.Net(a).State(), NetState::Disconnected) << c.what;
    // find() == 0 means that the event begins with this text; what follows is left open.
    const bool sawFailure = std::any_of(j.events.begin(), j.events.end(), [](const std::string& e) {
      return e.find("auth failed: Version 1.09 is not supported") == 0;
    });
    // Compared both ways: a client whose login was accepted must not hear of an authentication
    // failure.
    EXPECT_EQ(sawFailure, c.authFailure) << c.what;
    const DisconnectReport& report = room.Net(a).LastDisconnect();
    EXPECT_EQ(report.Reason(), c.reason) << c.what;
    EXPECT_EQ(report.ScreenText(), "<Color=Red>Disconnected</Color>: " + c.reason) << c.what;
    EXPECT_EQ(report.LogLine(), "Disconnected: " + c.reason) << c.what;
    // Holds for each case, the refused login included: no captured line may contain such a token.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("token-"), std::string::npos) << line.text;
  }
}

TEST(ConnectionTest, NoServerListening) {
  // A network on which no server was started.
  LoopbackNetwork empty;
  Client c;
  NetClient& net = c.Get<NetClient>();
  net.UseLoopback(empty);
  std::vector<DisconnectCause> causes;
  net.disconnected.Add([&](DisconnectCause cause) { causes.push_back(cause); });
  // True means only that the attempt began; its failure arrives later through the event.
  ASSERT_TRUE(net.ConnectUsingSettings("1.10"));
  c.Tick(0.02f);
  c.Tick(0.02f);
  // The whole list is compared, so a second report of the same failure would show.
  EXPECT_EQ(causes, std::vector<DisconnectCause>{DisconnectCause::ConnectFailed});
  EXPECT_EQ(net.LastDisconnect().LogLine(),
            "Disconnected: no answer from loopback in 0 s (is the server running, is UDP open?)");
}

TEST(ConnectionTest, RoomPropertiesAreTheMastersAndEveryoneHearsOfChanges) {
  RoomFixture room;
  Client& a = room.AddClient("Alice");
  Client& b = room.AddClient("Bob");
  ASSERT_TRUE(room.ConnectAndJoin(a));
  ASSERT_TRUE(room.ConnectAndJoin(b));
  std::vector<std::string> heard;
  for (Client* c : {&a, &b}) {
    // The client pointer is captured by value because the loop variable changes; the list is
    // shared, which records the order across both clients.
    room.Net(*c).roomPropertiesChanged.Add([&heard, c](const NetProperties& changed) {
      for (const auto& [k, v] : changed) heard.push_back(c->Name() + ":" + k + "=" + NetValueToString(v));
    });
  }
  // Bob joined second and is not the master, so both of his changes are refused at the call.
  EXPECT_FALSE(room.Net(b).CurrentRoom()->SetCustomProperties({{"mode", 2}}));
  EXPECT_FALSE(room.Net(b).CurrentRoom()->SetIsOpen(false));
  EXPECT_TRUE(room.Net(a).CurrentRoom()->SetCustomProperties({{"mode", 1}}));
  EXPECT_TRUE(room.Net(a).CurrentRoom()->SetIsOpen(false));
  room.StepFor(0.1f);
  // One entry for each client: Bob's mode=2 went nowhere, and closing the room is not announced as
  // a custom property.
  EXPECT_EQ(heard, (std::vector<std::string>{"Alice:mode=1", "Bob:mode=1"}));
  EXPECT_FALSE(room.Net(b).CurrentRoom()->IsOpen());
  EXPECT_EQ(NetValueAsInt(*room.Net(b).CurrentRoom()->Property("mode")), 1);
  // Compares the variant's index, so the property must be present and hold a string, whatever its
  // text.
  EXPECT_EQ(room.Net(b).CurrentRoom()->Property("ver")->index(), NetValue(std::string()).index());
}

}  // namespace
}  // namespace gb::test

namespace gb::test {
namespace {

// Hears the room service while it is enabled.
class Listener : public NetCallbacks {
 public:
  std::vector<std::string> heard;
  void OnJoinedRoom() override { heard.push_back("joined"); }
  void OnPlayerEnteredRoom(const NetPlayer& p) override { heard.push_back("entered " + p.nickname); }
  void OnPlayerLeftRoom(const NetPlayer& p) override { heard.push_back("left " + p.nickname); }
};

TEST(NetCallbacksTest, HooksRunWhileEnabledOnly) {
  RoomFixture room;
  Client& a = room.AddClient("Alice");
  Client& b = room.AddClient("Bob");
  // Made before Alice connects, so that it hears her own joining as well.
  Listener* listener = a.scene().CreateObject("Listener")->AddComponent<Listener>();
  ASSERT_TRUE(room.ConnectAndJoin(a));
  ASSERT_TRUE(room.ConnectAndJoin(b));
  // Gives Bob's arrival time to reach Alice while the listener is still enabled.
  room.StepFor(0.1f);
  listener->SetEnabled(false);
  room.Net(b).LeaveRoom();
  room.StepFor(0.1f);
  // Bob's leaving is missing because the listener was disabled before he left.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"joined", "entered Bob"}));
}

}  // namespace
}  // namespace gb::test

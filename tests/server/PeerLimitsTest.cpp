// Limits per server and per address: connections beyond the server's limit are told at
// once and counted; one address makes only so many new accounts.
#include <gtest/gtest.h>

#include <optional>

#include "server/RawPeer.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

using server::Refusal;

TEST(PeerLimitsTest, AClientBeyondTheLimitLearnsAtOnceThatTheServerIsFull) {
  server::ServerConfig config;
  config.maxPeers = 2;
  RoomFixture room({}, config);
  Client& a = room.AddClient("Alice");
  Client& b = room.AddClient("Bob");
  Client& c = room.AddClient("Carol");
  ASSERT_TRUE(room.Connect(a));
  ASSERT_TRUE(room.Connect(b));
  // Stays empty unless the handler runs, so a missing disconnect is told apart from a wrong cause.
  std::optional<DisconnectCause> cause;
  double at = 0.0;
  // Added before Connect so that the refusal cannot slip by unseen. It notes the time on the
  // fixture's network clock, the same clock that start is read from.
  room.Net(c).disconnected.Add([&](DisconnectCause why) {
    cause = why;
    at = room.Network().Now();
  });
  const double start = room.Network().Now();
  EXPECT_FALSE(room.Connect(c));
  ASSERT_TRUE(cause.has_value());
  EXPECT_EQ(*cause, DisconnectCause::ServerFull);
  EXPECT_LT(at - start, 0.2) << "no waiting for a time-out";
  EXPECT_EQ(room.Net(c).State(), NetState::Disconnected);
  EXPECT_EQ(room.Server().Core().Counters().Refused(Refusal::ServerFull), 1u);
  // The refused connection takes no place among the two.
  EXPECT_EQ(room.Server().Core().PeerCount(), 2u);
  EXPECT_TRUE(room.Net(a).IsConnectedAndReady());
}

TEST(PeerLimitsTest, OneAddressMakesOnlySoManyNewAccounts) {
  server::ServerConfig config;
  config.newAccountsBurst = 2;
  config.newAccountsPerHour = 2;
  RoomFixture room({}, config);
  // Each call is a new connection that ends on return, so logins from one address do not pile up
  // as peers. The message is copied into the returned string because failed points into the peer.
  // No AuthFailed counts as "ok".
  auto login = [&](const std::string& address, const std::string& token) {
    RawPeer peer(room.Network(), address);
    peer.Login("1.10", token);
    room.StepFor(0.1f);
    peer.Poll();
    const wire::AuthFailed* failed = peer.Last<wire::AuthFailed>();
    return failed == nullptr ? std::string("ok") : failed->message;
  };
  // The port changes with each connection but the allowance is shared, so it is counted by the
  // address without its port.
  EXPECT_EQ(login("10.0.0.7:1000", "t1"), "ok");
  EXPECT_EQ(login("10.0.0.7:1001", "t2"), "ok");
  EXPECT_NE(login("10.0.0.7:1002", "t3").find("Too many new accounts"), std::string::npos);
  EXPECT_EQ(login("10.0.0.7:1003", "t1"), "ok") << "a known account still logs in";
  EXPECT_EQ(login("10.0.0.8:1000", "t4"), "ok") << "another address has its own allowance";
  // t1, t2 and t4. The refused t3 adds none, nor does the second login with t1.
  EXPECT_EQ(room.Accounts().AccountCount(), 3);
  EXPECT_EQ(room.Server().Core().Counters().Refused(Refusal::TooManyAccounts), 1u);
  // The allowance comes back with time (two an hour: one every half hour).
  room.Network().Advance(1800.0);
  // t1 and t2 used up the burst of two; 1800 s at two an hour gives back one, which t5 takes.
  EXPECT_EQ(login("10.0.0.7:1004", "t5"), "ok");
}

}  // namespace
}  // namespace gb::test

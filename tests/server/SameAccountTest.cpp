// One account plays in a room once. A second connection with the same token (a second
// window on the same preferences, or a player doubling his seat) is seated elsewhere by
// the matchmaker, and refused a room by name where the account already plays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/RawPeer.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

constexpr int kCodeNoMatch = 32760;
constexpr int kCodeAlreadyJoined = 32750;

class SameAccountTest : public ::testing::Test {
 protected:
  // A peer logged in with `token` on `platform`.
  RawPeer& LoggedIn(const std::string& token, const std::string& platform = "Linux") {
    peers_.push_back(std::make_unique<RawPeer>(room.Network()));
    RawPeer& p = *peers_.back();
    wire::Hello h;
    h.gameVersion = "1.10";
    h.nickname = token;
    h.authType = 1;
    h.authParams = {{"user", token}, {"pass", token}, {"version", "1.10"}, {"platform", platform}, {"mode", "0"}};
    p.Send(h);
    Step();
    EXPECT_NE(p.Last<wire::AuthOk>(), nullptr) << token;
    return p;
  }
  void Step() {
    room.StepFor(0.1f);
    for (auto& p : peers_) p->Poll();
  }
  void Create(RawPeer& p, const std::string& name) {
    p.Send(wire::CreateRoom{name, 0, true, true, {{"ver", std::string("1.10")}}, {"ver"}, {}});
    Step();
  }
  std::size_t Players(const std::string& name) {
    const server::Room* r = room.Server().Core().FindRoom(name);
    return r == nullptr ? 0 : r->Players().size();
  }

  RoomFixture room;

 private:
  std::vector<std::unique_ptr<RawPeer>> peers_;
};

TEST_F(SameAccountTest, TheMatchmakerSeatsASecondConnectionInAnotherRoom) {
  RawPeer& first = LoggedIn("twin");
  RawPeer& second = LoggedIn("twin");
  ASSERT_EQ(first.Last<wire::AuthOk>()->userId, second.Last<wire::AuthOk>()->userId) << "one account";
  Create(first, "older");
  ASSERT_EQ(Players("older"), 1u);

  second.Send(wire::JoinRandom{{{"ver", std::string("1.10")}}, 0});
  Step();
  EXPECT_EQ(second.Count<wire::Joined>(), 0) << "the only open room holds the account already";
  ASSERT_NE(second.Last<wire::OperationFailed>(), nullptr);
  EXPECT_EQ(second.Last<wire::OperationFailed>()->code, kCodeNoMatch) << "so the client makes a room of its own";

  // Another player still gets the older room; the twin gets the next one.
  RawPeer& other = LoggedIn("other");
  other.Send(wire::JoinRandom{{{"ver", std::string("1.10")}}, 0});
  RawPeer& third = LoggedIn("third");
  Create(third, "newer");
  second.Send(wire::JoinRandom{{{"ver", std::string("1.10")}}, 0});
  Step();
  EXPECT_EQ(other.Last<wire::Joined>()->room, "older");
  ASSERT_EQ(second.Count<wire::Joined>(), 1);
  EXPECT_EQ(second.Last<wire::Joined>()->room, "newer");
  EXPECT_EQ(Players("older"), 2u);
  EXPECT_EQ(Players("newer"), 2u);
}

TEST_F(SameAccountTest, JoiningByNameWhereTheAccountPlaysIsRefusedUntilItLeaves) {
  RawPeer& first = LoggedIn("twin");
  RawPeer& second = LoggedIn("twin");
  RawPeer& other = LoggedIn("other");
  Create(first, "room");
  other.Send(wire::JoinRoom{"room"});
  second.Send(wire::JoinRoom{"room"});
  Step();
  ASSERT_EQ(other.Last<wire::Joined>()->room, "room");
  const wire::OperationFailed* failed = second.Last<wire::OperationFailed>();
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->operation, static_cast<std::uint8_t>(wire::Operation::JoinRoom));
  EXPECT_EQ(failed->code, kCodeAlreadyJoined);
  EXPECT_EQ(failed->message, "This account already plays in that room (from another connection)");
  EXPECT_EQ(second.Count<wire::Joined>(), 0);
  EXPECT_EQ(Players("room"), 2u);

  // Once the first connection has gone (closed, or timed out as a ghost), the seat is free.
  first.Send(wire::LeaveRoom{});
  Step();
  second.Send(wire::JoinRoom{"room"});
  Step();
  ASSERT_NE(second.Last<wire::Joined>(), nullptr);
  EXPECT_EQ(second.Last<wire::Joined>()->room, "room");
}

// The operator's health check logs in twice without stored accounts (both get the passing
// user id): they are two players, not one account, and meet in the probe's room.
TEST_F(SameAccountTest, LoginsWithoutAStoredAccountNeverCollide) {
  RawPeer& a = LoggedIn("probe-token-a", "probe");
  RawPeer& b = LoggedIn("probe-token-b", "probe");
  ASSERT_EQ(a.Last<wire::AuthOk>()->userId, b.Last<wire::AuthOk>()->userId);
  Create(a, "probe-room");
  b.Send(wire::JoinRoom{"probe-room"});
  Step();
  ASSERT_NE(b.Last<wire::Joined>(), nullptr);
  EXPECT_EQ(Players("probe-room"), 2u);
}

}  // namespace
}  // namespace gb::test

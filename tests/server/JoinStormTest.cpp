// One peer that joins and leaves over and over costs only itself: the server does not
// queue the room's cache for it again while it has not read the last one, a player fills
// one share of what a room keeps however often it comes back, the master's announcements
// keep a reserve of their own, and a room's player numbers cannot be used up by one
// player or one machine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rules/RemoteCalls.h"
#include "server/RawPeer.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

using server::Refusal;

constexpr int kCodeNoMatch = 32760;
constexpr int kCodeLimitReached = 32743;

class JoinStormTest : public ::testing::Test {
 protected:
  explicit JoinStormTest(server::ServerConfig config = {}) : room({}, config) {}

  // A peer logged in with `token` (its account), coming from `address`.
  RawPeer& LoggedIn(const std::string& token, const std::string& address = "") {
    peers_.push_back(std::make_unique<RawPeer>(room.Network(), address));
    RawPeer& p = *peers_.back();
    p.Login("1.10", token);
    Step();
    EXPECT_NE(p.Last<wire::AuthOk>(), nullptr) << token;
    return p;
  }
  // Steps the server; every peer but `deaf` reads what it got.
  void Step(float seconds = 0.1f, const RawPeer* deaf = nullptr) {
    for (float t = 0; t < seconds; t += 0.02f) {
      room.Step(0.02f);
      for (auto& p : peers_) {
        if (p.get() != deaf) p->Poll();
      }
    }
  }
  bool Joins(RawPeer& p, const std::string& name) {
    const int before = p.Count<wire::Joined>();
    p.Send(wire::JoinRoom{name});
    Step();
    return p.Count<wire::Joined>() > before;
  }
  void Leaves(RawPeer& p) {
    p.Send(wire::LeaveRoom{});
    Step();
  }
  void Creates(RawPeer& p, const std::string& name) {
    p.Send(wire::CreateRoom{name, 0, true, true, {{"ver", std::string("1.10")}}, {"ver"}, {}});
    Step();
    ASSERT_NE(p.Last<wire::Joined>(), nullptr) << name;
  }
  // A kept call on `view` of about `bytes` bytes.
  static wire::Rpc Kept(const RawPeer& p, std::uint32_t view, std::size_t bytes = 0,
                        wire::RpcAudience audience = wire::RpcAudience::OthersBuffered) {
    wire::Rpc call{0, p.epoch, view, static_cast<std::uint8_t>(audience), "RPCNote", {std::int32_t{1}}};
    for (std::size_t left = bytes; left > 0;) {
      const std::size_t n = std::min<std::size_t>(left, wire::kMaxText);
      call.args.push_back(std::string(n, 'x'));
      left -= n;
    }
    return call;
  }
  std::uint32_t CreatesObject(RawPeer& p) {
    const std::uint32_t id = wire::MakeViewId(p.number, 1);
    p.Send(wire::Instantiate{0, p.epoch, id, 0, false, 0, "Probe", Vec3(0), Quat(1, 0, 0, 0), {}});
    Step();
    return id;
  }
  std::uint64_t Refused(Refusal r) { return room.Server().Core().Counters().Refused(r); }
  const server::Room& Room(const std::string& name) { return *room.Server().Core().FindRoom(name); }
  static int Failed(const RawPeer& p, int code) {
    int n = 0;
    for (const auto& d : p.received) {
      const auto* f = std::get_if<wire::OperationFailed>(&d.message);
      if (f != nullptr && f->code == code) ++n;
    }
    return n;
  }

  RoomFixture room;

 private:
  std::vector<std::unique_ptr<RawPeer>> peers_;
};

server::ServerConfig SmallBacklog() {
  server::ServerConfig c;
  c.joinBacklogBytes = 32 * 1024;
  return c;
}

class JoinBacklogTest : public JoinStormTest {
 protected:
  JoinBacklogTest() : JoinStormTest(SmallBacklog()) {}
};

// Each join sends the room's whole cache. A peer that joins and leaves in a burst and
// reads nothing gets it once; the rest are refused until it has read it.
TEST_F(JoinBacklogTest, AJoinStormGetsTheRoomsCacheOnceUntilThePeerHasReadIt) {
  RawPeer& filler = LoggedIn("filler");
  Creates(filler, "cached");
  const std::uint32_t object = CreatesObject(filler);
  for (int i = 0; i < 30; ++i) filler.Send(Kept(filler, object, 7000));
  Step();
  const std::size_t cache = Room("cached").KeptBytes();
  ASSERT_GT(cache, 200u * 1024u);

  RawPeer& mallory = LoggedIn("mallory");
  const std::uint64_t sentBefore = room.Server().Core().Counters().bytesOut;
  for (int i = 0; i < 40; ++i) {
    mallory.Send(wire::JoinRoom{"cached"});
    mallory.Send(wire::LeaveRoom{});
  }
  Step(0.3f, &mallory);
  const std::uint64_t sent = room.Server().Core().Counters().bytesOut - sentBefore;
  EXPECT_LT(sent, 2 * cache) << "the cache was queued for a peer that read none of it";
  EXPECT_EQ(Refused(Refusal::StillSending), 39u);

  mallory.Poll();
  EXPECT_EQ(mallory.Count<wire::Joined>(), 1);
  ASSERT_EQ(Failed(mallory, kCodeLimitReached), 39);
  EXPECT_NE(mallory.Last<wire::OperationFailed>()->message.find("still sending you the last room"), std::string::npos)
      << mallory.Last<wire::OperationFailed>()->message;
  // Once it has read it, it may join again; the room never noticed.
  EXPECT_TRUE(Joins(mallory, "cached"));
  EXPECT_EQ(Room("cached").Players().size(), 2u);
  EXPECT_FALSE(filler.disconnected);
}

server::ServerConfig SmallShares() {
  server::ServerConfig c;
  // Room: 16 messages, 64 KiB, of which 4 and 16 KiB are the master's reserve; one
  // player: 8 messages, 32 KiB.
  c.kept = {16, 64 * 1024, 8, 32 * 1024, 4, 16 * 1024};
  return c;
}

class KeptShareTest : public JoinStormTest {
 protected:
  KeptShareTest() : JoinStormTest(SmallShares()) {}
};

// A leaver's calls on another player's object stay kept; when it comes back, with a new
// number or over a new connection of its account, they still count as its own.
TEST_F(KeptShareTest, APlayerFillsOneShareHoweverOftenItComesBack) {
  RawPeer& alice = LoggedIn("alice");
  Creates(alice, "kept");
  const std::uint32_t alicesObject = CreatesObject(alice);
  RawPeer& mallory = LoggedIn("mallory");
  ASSERT_TRUE(Joins(mallory, "kept"));
  for (int i = 0; i < 8; ++i) mallory.Send(Kept(mallory, alicesObject));
  Step();
  EXPECT_EQ(mallory.Count<wire::Refused>(), 0);
  Leaves(mallory);

  ASSERT_TRUE(Joins(mallory, "kept"));
  EXPECT_EQ(mallory.number, 3) << "a new number";
  mallory.Send(Kept(mallory, alicesObject));
  Step();
  ASSERT_EQ(mallory.Count<wire::Refused>(), 1) << "a rejoin is no fresh share";
  EXPECT_NE(mallory.Last<wire::Refused>()->message.find("one player may have at most 8"), std::string::npos);
  Leaves(mallory);

  // Her account over another connection is the same player.
  RawPeer& again = LoggedIn("mallory");
  ASSERT_TRUE(Joins(again, "kept"));
  again.Send(Kept(again, alicesObject));
  Step();
  EXPECT_EQ(again.Count<wire::Refused>(), 1);
  EXPECT_EQ(Room("kept").Cache().size(), 9u) << "Alice's object and Mallory's eight calls";
  EXPECT_EQ(Refused(Refusal::KeptTooMuch), 2u);
}

// However many players fill their shares, the master's calls on the room's own objects
// (the start of the match on the prepare room's controller) are still kept.
TEST_F(KeptShareTest, TheMastersAnnouncementsKeepAReserveNobodyElseFills) {
  RawPeer& alice = LoggedIn("alice");
  Creates(alice, "reserve");
  alice.Send(wire::LoadScene{0, "PrepareRoom", 0});
  Step();
  ASSERT_EQ(alice.epoch, 1u);
  const std::uint32_t alicesObject = CreatesObject(alice);
  RawPeer& bob = LoggedIn("bob");
  RawPeer& carol = LoggedIn("carol");
  ASSERT_TRUE(Joins(bob, "reserve"));
  ASSERT_TRUE(Joins(carol, "reserve"));
  for (int i = 0; i < 8; ++i) {
    bob.Send(Kept(bob, alicesObject));
    carol.Send(Kept(carol, alicesObject));
  }
  Step();
  // Alice 1 and Bob 8 leave Carol 3 of the 12 that are not reserved.
  EXPECT_EQ(bob.Count<wire::Refused>(), 0);
  ASSERT_EQ(carol.Count<wire::Refused>(), 5);
  EXPECT_NE(carol.Last<wire::Refused>()->message.find("the room keeps at most 16"), std::string::npos);

  constexpr std::uint32_t kController = 1;
  wire::Rpc start = Kept(alice, kController, 0, wire::RpcAudience::AllBufferedViaServer);
  start.name = std::string(calls::prepare::StartGame::kName);
  alice.Send(start);
  Step();
  EXPECT_EQ(alice.Count<wire::Refused>(), 0) << "the master's start of the match was refused";
  ASSERT_NE(carol.Last<wire::Rpc>(), nullptr);
  EXPECT_EQ(carol.Last<wire::Rpc>()->name, calls::prepare::StartGame::kName);
  EXPECT_EQ(Room("reserve").Cache().size(), 13u);
  // The master's calls on its own objects fill its share, not the reserve.
  alice.Send(Kept(alice, alicesObject));
  Step();
  EXPECT_EQ(alice.Count<wire::Refused>(), 1);
}

// Player numbers are never reused and run out; one player's join/leave loop at full
// speed (under the rate limit) must leave a room open to the others.
TEST_F(JoinStormTest, AJoinAndLeaveLoopCannotUseUpARoomsPlayerNumbers) {
  RawPeer& alice = LoggedIn("alice");
  Creates(alice, "lobby");
  RawPeer& mallory = LoggedIn("mallory");
  for (int i = 0; i < 4100; ++i) {
    mallory.Send(wire::JoinRoom{"lobby"});
    mallory.Send(wire::LeaveRoom{});
    if (i % 20 == 19) {
      Step(0.1f);
      mallory.received.clear();
      alice.received.clear();
    }
  }
  Step(0.2f);
  const server::JoinLimits limits;
  EXPECT_EQ(Refused(Refusal::TooManyJoins), 4100u - limits.perPlayer);
  EXPECT_EQ(Refused(Refusal::RateLimited), 0u) << "the loop was paced under the rate limit";
  RawPeer& bob = LoggedIn("bob");
  EXPECT_TRUE(Joins(bob, "lobby")) << "the room takes nobody new after one player's loop";
  EXPECT_EQ(bob.number, limits.perPlayer + 2);
}

server::ServerConfig FewJoins() {
  server::ServerConfig c;
  c.joins = {3, 5};
  return c;
}

class JoinLimitTest : public JoinStormTest {
 protected:
  JoinLimitTest() : JoinStormTest(FewJoins()) {}
};

TEST_F(JoinLimitTest, JoinsAreCountedPerAccountAndPerAddressAndTheMatchmakerLooksElsewhere) {
  RawPeer& alice = LoggedIn("alice", "10.0.0.1:1");
  Creates(alice, "lobby");
  RawPeer& mallory = LoggedIn("mallory", "10.0.0.9:1");
  int joined = 0;
  for (int i = 0; i < 5; ++i) {
    joined += Joins(mallory, "lobby") ? 1 : 0;
    Leaves(mallory);
  }
  EXPECT_EQ(joined, 3);
  ASSERT_EQ(Failed(mallory, kCodeLimitReached), 2);
  EXPECT_EQ(mallory.Last<wire::OperationFailed>()->message, "You have joined this room too often; find another room");
  // The matchmaker does not offer the room again.
  mallory.Send(wire::JoinRandom{{{"ver", std::string("1.10")}}, 0});
  Step();
  EXPECT_EQ(Failed(mallory, kCodeNoMatch), 1);

  // A new connection of her account is the same player; a new account from her address
  // gets what is left of the address's five.
  RawPeer& again = LoggedIn("mallory", "10.0.0.9:2");
  EXPECT_FALSE(Joins(again, "lobby"));
  RawPeer& eve = LoggedIn("eve", "10.0.0.9:3");
  EXPECT_TRUE(Joins(eve, "lobby"));
  Leaves(eve);
  EXPECT_TRUE(Joins(eve, "lobby"));
  Leaves(eve);
  EXPECT_FALSE(Joins(eve, "lobby"));
  EXPECT_EQ(eve.Last<wire::OperationFailed>()->message,
            "This room has been joined too often from your address; find another room");
  EXPECT_EQ(Refused(Refusal::TooManyJoins), 4u);
  // Everybody else still gets in.
  RawPeer& bob = LoggedIn("bob", "10.0.0.2:1");
  EXPECT_TRUE(Joins(bob, "lobby"));
}

}  // namespace
}  // namespace gb::test

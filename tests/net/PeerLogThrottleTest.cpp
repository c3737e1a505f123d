// One peer's bogus messages cost every other client of the room a few log lines, not one
// line each: the first ones in full, then a count once a period. Counting stays exact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/NetProbe.h"
#include "platform/net/PeerLogThrottle.h"
#include "server/RawPeer.h"
#include "support/LogCapture.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

int Warnings(const LogCapture& log, const std::string& fragment) {
  return log.CountContaining(LogLevel::Warning, fragment);
}

TEST(PeerLogThrottleTest, AFloodCostsTheFirstLinesAndACountOnceAPeriod) {
  LogCapture log;
  PeerLogThrottle throttle({3, 10.0});
  // Player 7 sends 50 bogus messages within 5 s.
  for (int i = 0; i < 50; ++i) throttle.Warn(7, i * 0.1, "bad call from player 7 #" + std::to_string(i));
  EXPECT_EQ(Warnings(log, "from player 7 #"), 3) << "the first lines in full";
  EXPECT_EQ(Warnings(log, "player 7 keeps sending such messages"), 1) << "the last full one says what follows";
  EXPECT_EQ(log.CountContaining(LogLevel::Debug, "from player 7 #"), 47) << "the rest at debug level";
  // Another sender is not held back by player 7's flood.
  throttle.Warn(8, 5.0, "bad call from player 8");
  EXPECT_EQ(Warnings(log, "from player 8"), 1);

  throttle.Flush(9.0);
  EXPECT_EQ(Warnings(log, "more refused messages"), 0) << "no summary before the period is over";
  throttle.Flush(10.3);
  EXPECT_EQ(Warnings(log, "more refused messages"), 1);
  EXPECT_EQ(Warnings(log, "Player 7: 47 more refused messages in the last 10 s"), 1);
  throttle.Flush(30.0);
  EXPECT_EQ(Warnings(log, "more refused messages"), 1) << "nothing held back since: no summary";

  // Still on debug level later; a new period starts with the next held message.
  for (int i = 0; i < 5; ++i) throttle.Warn(7, 40.0 + i, "late call from player 7");
  EXPECT_EQ(Warnings(log, "late call"), 0);
  throttle.Warn(7, 50.0, "late call from player 7");
  EXPECT_EQ(Warnings(log, "Player 7: 6 more refused messages in the last 10 s"), 1)
      << "a summary written by the message that ends the period";

  EXPECT_EQ(throttle.Count(7), 56u);
  EXPECT_EQ(throttle.Count(8), 1u);
  EXPECT_EQ(throttle.Count(9), 0u);
  EXPECT_EQ(throttle.Total(), 57u);
}

TEST(PeerLogThrottleTest, LeavingTheRoomTellsWhatWasHeldAndStartsAfresh) {
  LogCapture log;
  PeerLogThrottle throttle({2, 10.0});
  for (int i = 0; i < 6; ++i) throttle.Warn(4, 1.0, "refused from player 4");
  throttle.Reset(3.0);
  EXPECT_EQ(Warnings(log, "Player 4: 4 more refused messages in the last 2 s"), 1) << "not lost with the room";
  EXPECT_EQ(throttle.Count(4), 0u) << "player 4 of the next room is somebody else";
  log.Clear();
  throttle.Warn(4, 4.0, "refused from player 4");
  EXPECT_EQ(Warnings(log, "refused from player 4"), 1) << "in full again";
  EXPECT_EQ(throttle.Total(), 7u);
}

// A hand-made peer in Alice's room sends what a client could not take, of every kind;
// Alice logs a few lines about it, counts all of it, and still hears Bob's first one.
TEST(PeerLogThrottleTest, OnePeersBogusMessagesDoNotFloodAnotherClientsLog) {
  RoomFixture room;
  room.RegisterEverywhere(RegisterProbeContent);
  Client& alice = room.AddClient("Alice");
  ASSERT_TRUE(room.ConnectAndJoin(alice));
  room.Net(alice).LoadLevel("Lobby");
  room.StepFor(0.1f);
  RawPeer mallory(room.Network());
  mallory.Login();
  room.StepFor(0.1f);
  mallory.Send(wire::JoinRoom{room.Net(alice).CurrentRoom()->Name()});
  room.StepFor(0.1f);
  mallory.Poll();
  ASSERT_GT(mallory.number, 0);
  const std::string who = "player " + std::to_string(mallory.number);
  const std::uint32_t probe = wire::MakeViewId(mallory.number, 1);
  const std::uint32_t ghost = wire::MakeViewId(mallory.number, 2);
  auto create = [&](std::uint32_t id, const char* prefab) {
    mallory.Send(
        wire::Instantiate{0, mallory.epoch, id, mallory.number, false, 0, prefab, Vec3(0), Quat(1, 0, 0, 0), {}});
  };
  auto call = [&](std::uint32_t id, const char* name, NetValues args) {
    mallory.Send(wire::Rpc{0, mallory.epoch, id, static_cast<std::uint8_t>(wire::RpcAudience::Others), name, args});
  };
  create(probe, "Probe");
  create(ghost, "Ghost");  // a prefab Alice does not have: its view is known to the server only
  room.StepFor(0.1f);
  ASSERT_NE(room.Net(alice).FindView(probe), nullptr);

  struct Bogus {
    const char* what;
    std::function<void(int)> send;
  };
  std::uint32_t sequence = 0;
  const std::vector<Bogus> table{
      {"a call to a view Alice does not have", [&](int) { call(ghost, "RPCNote", {1}); }},
      {"a call nobody receives", [&](int) { call(probe, "RPCNope", {}); }},
      {"a call with too few arguments", [&](int) { call(probe, "RPCNote", {}); }},
      {"a call with arguments of the wrong type", [&](int) { call(probe, "RPCNote", {std::string("x")}); }},
      {"a creation of an unknown prefab", [&](int i) { create(wire::MakeViewId(mallory.number, 10 + i), "Ghost"); }},
      {"a stream its reader cannot read",
       [&](int) {
         mallory.Send(wire::Streams{0, mallory.epoch, ++sequence, {wire::StreamEntry{probe, {std::string("x")}}}},
                      wire::Channel::Unreliable);
       }},
  };
  constexpr int kEach = 12;
  LogCapture log;
  const std::uint64_t loggedBefore = room.Net(alice).PeerLog().Count(mallory.number);
  for (int i = 0; i < kEach; ++i) {
    for (const Bogus& b : table) b.send(i);
    room.Step();
  }
  room.StepFor(0.2f);
  const int sent = kEach * static_cast<int>(table.size());
  EXPECT_EQ(room.Server().Core().Counters().TotalRefused(), 0u) << "the server relayed all of it";
  EXPECT_EQ(room.Net(alice).PeerLog().Count(mallory.number) - loggedBefore, static_cast<std::uint64_t>(sent))
      << "every one counted";
  const std::uint64_t limit = room.Net(alice).PeerLog().GetLimits().fullLines;
  EXPECT_EQ(Warnings(log, who), static_cast<int>(limit - loggedBefore)) << "only the first lines in full";
  const std::vector<std::string> fragments{"that is not on this client", "has no receiver",
                                           "takes 1 arguments",          "argument types do not match",
                                           "Resource not found: Ghost",  "did not match its reader"};
  for (const std::string& f : fragments) {
    EXPECT_GT(Warnings(log, f) + log.CountContaining(LogLevel::Debug, f), 0) << f << ": reached Alice";
  }

  // Bob's first bogus call is logged in full, whatever Mallory sent.
  Client& bob = room.AddClient("Bob");
  ASSERT_TRUE(room.ConnectAndJoin(bob));
  room.StepUntil([&] { return room.Net(bob).FindView(probe) != nullptr; });
  ASSERT_NE(room.Net(bob).FindView(probe), nullptr);
  room.Net(bob).FindView(probe)->RPC("RPCNope", RpcTarget::Others);
  room.StepFor(0.1f);
  EXPECT_EQ(Warnings(log, "RPCNope from player " + std::to_string(room.Net(bob).LocalNumber())), 1);

  // Once the period is over, a warning says how many of Mallory's were held back.
  room.StepFor(static_cast<float>(room.Net(alice).PeerLog().GetLimits().period));
  const std::string summary =
      fmt::format("Player {}: {} more refused messages in the last", mallory.number, loggedBefore + sent - limit);
  EXPECT_EQ(Warnings(log, summary), 1) << "one summary, with the exact count";
  EXPECT_EQ(Warnings(log, "more refused messages"), 1);
}

}  // namespace
}  // namespace gb::test

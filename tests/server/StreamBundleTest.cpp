// State streams a room relays between two flushes reach each listener as one datagram (or
// as few as fit), in the order they were sent, and never reach a peer that left meanwhile.
// With a flush tick they wait for it; a server that fell behind sheds superseded and the
// oldest streams, never reliable messages, and counts what it shed.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

#include "platform/net/wire/Codec.h"
#include "server/RoomServer.h"
#include "server/ServerStatus.h"

namespace gb::test {
namespace {

// Keeps every unreliable datagram the core hands over, per peer.
class DatagramLog final : public server::ServerOutput {
 public:
  void Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) override {
    auto& log = channel == wire::Channel::Unreliable ? datagrams : reliable;
    log[peer].emplace_back(packet.begin(), packet.end());
  }
  void Disconnect(PeerId) override {}
  std::map<PeerId, std::vector<std::vector<std::uint8_t>>> datagrams;
  std::map<PeerId, std::vector<std::vector<std::uint8_t>>> reliable;
};

template <class M>
std::vector<std::uint8_t> Bytes(const M& m) {
  std::vector<std::uint8_t> out;
  wire::Encode(m, out);
  return out;
}

// Players 1..4 (peers 1..4) in one room, each streaming its own view.
class StreamBundleTest : public ::testing::Test {
 protected:
  static constexpr PeerId kPlayers = 4;
  explicit StreamBundleTest(server::ServerConfig config = {}) : core(config, nullptr, out) {
    for (PeerId p = 1; p <= kPlayers; ++p) {
      core.OnConnect(p, 0);
      core.OnPacket(p, Bytes(wire::Hello{"1.10", "p", 0, {}}), 0);
      if (p == 1) {
        core.OnPacket(p, Bytes(wire::CreateRoom{"r", 20, true, true, {}, {}, {}}), 0);
      } else {
        core.OnPacket(p, Bytes(wire::JoinRoom{"r"}), 0);
      }
      core.OnPacket(
          p,
          Bytes(wire::Instantiate{
              0, 0, View(p), static_cast<std::int32_t>(p), false, 0, "Players/Player", Vec3(0), Quat(1, 0, 0, 0), {}}),
          0);
    }
    core.FlushBundles();
    out.datagrams.clear();
    out.reliable.clear();
  }
  static std::uint32_t View(PeerId p, std::uint32_t n = 1) { return (static_cast<std::uint32_t>(p) << 20) | n; }
  // A stream whose sequence tells the messages apart; `padding` makes it bigger.
  void Stream(PeerId from, std::uint32_t sequence, std::size_t padding = 0, double at = 0.0, std::uint32_t view = 1) {
    NetValues values{Vec3(1, 2, 3), std::int32_t{7}};
    if (padding > 0) values.push_back(std::string(padding, 'x'));
    core.OnPacket(from, Bytes(wire::Streams{0, 0, sequence, {{View(from, view), values}}}), at);
  }
  // What `peer` received, as (sender, sequence) in arrival order, and how many datagrams.
  std::vector<std::pair<int, std::uint32_t>> Received(PeerId peer, std::size_t* datagrams = nullptr) {
    std::vector<std::pair<int, std::uint32_t>> seen;
    const auto& list = out.datagrams[peer];
    if (datagrams != nullptr) *datagrams = list.size();
    for (const auto& d : list) {
      EXPECT_LE(d.size(), 1200u) << "a datagram ENet would have to fragment";
      std::vector<std::span<const std::uint8_t>> parts;
      if (wire::IsBundle(d)) {
        EXPECT_TRUE(wire::SplitBundle(d, parts));
      } else {
        parts.push_back(d);
      }
      for (auto part : parts) {
        wire::Decoded m = wire::Decode(part);
        auto* s = std::get_if<wire::Streams>(&m.message);
        if (s == nullptr) {
          ADD_FAILURE() << "not a state stream";
          continue;
        }
        seen.emplace_back(s->sender, s->sequence);
      }
    }
    return seen;
  }

  DatagramLog out;
  server::RoomServer core;
};

using Seen = std::vector<std::pair<int, std::uint32_t>>;

TEST_F(StreamBundleTest, OnePumpOfStreamsReachesEachListenerAsOneDatagramInOrder) {
  Stream(1, 10);
  Stream(2, 20);
  Stream(1, 11);
  core.FlushBundles();
  const std::vector<std::pair<int, std::uint32_t>> all{{1, 10}, {2, 20}, {1, 11}};
  struct Case {
    PeerId peer;
    std::vector<std::pair<int, std::uint32_t>> expected;
    std::size_t datagrams;
  };
  const Case cases[] = {
      {1, {{2, 20}}, 1},  // a bundle of one goes out as the bare packet
      {2, {{1, 10}, {1, 11}}, 1},
      {3, all, 1},
      {4, all, 1},
  };
  for (const auto& c : cases) {
    std::size_t datagrams = 0;
    EXPECT_EQ(Received(c.peer, &datagrams), c.expected) << "peer " << c.peer;
    EXPECT_EQ(datagrams, c.datagrams) << "peer " << c.peer;
  }
  EXPECT_FALSE(wire::IsBundle(out.datagrams[1].front()));

  // Nothing is left over for the next pump, and the next pump's streams go out again.
  out.datagrams.clear();
  core.FlushBundles();
  EXPECT_TRUE(out.datagrams.empty());
  Stream(4, 40);
  core.FlushBundles();
  for (PeerId p = 1; p <= 3; ++p) EXPECT_EQ(Received(p), (std::vector<std::pair<int, std::uint32_t>>{{4, 40}}));
  EXPECT_TRUE(out.datagrams[4].empty());
}

TEST_F(StreamBundleTest, AStreamIsRelayedWithItsRealSenderAndOtherwiseAsItCame) {
  // A claimed sender that takes more bytes than the real one on the wire.
  wire::Streams forged{300, 0, 77, {{View(2), {Vec3(1, 2, 3), std::int32_t{-5}, std::string("x")}}}};
  core.OnPacket(2, Bytes(forged), 0);
  core.FlushBundles();
  wire::Streams stamped = forged;
  stamped.sender = 2;
  ASSERT_EQ(out.datagrams[1].size(), 1u);
  EXPECT_EQ(out.datagrams[1][0], Bytes(stamped));
  // One entry about a view the sender does not control is dropped; the rest still goes.
  out.datagrams.clear();
  forged.entries.push_back({View(3), {std::int32_t{1}}});
  core.OnPacket(2, Bytes(forged), 0);
  core.FlushBundles();
  ASSERT_EQ(out.datagrams[1].size(), 1u);
  EXPECT_EQ(out.datagrams[1][0], Bytes(stamped));
}

TEST_F(StreamBundleTest, RefusedEntriesLeaveTheOthersAsTheyCameInTheirOrder) {
  const std::uint32_t second = View(2, 2);
  core.OnPacket(2, Bytes(wire::Instantiate{0, 0, second, 2, false, 0, "Players/Player", Vec3(0), Quat(1, 0, 0, 0), {}}),
                0);
  const wire::StreamEntry mine{View(2), {Vec3(1, 2, 3), std::int32_t{-5}}};
  const wire::StreamEntry partial{second, {std::int32_t{4}, std::string("x")}, 0b110, 3};
  const wire::StreamEntry others{View(3), {std::int32_t{1}}};
  const wire::StreamEntry unknown{View(2, 9), {false}};
  struct Case {
    const char* what;
    std::vector<wire::StreamEntry> sent;
    std::vector<wire::StreamEntry> relayed;
    std::uint64_t refused;
  };
  const Case cases[] = {
      {"one between two of its own", {mine, others, partial}, {mine, partial}, 1},
      {"the first", {unknown, partial, mine}, {partial, mine}, 1},
      {"all but one", {others, unknown, mine, others}, {mine}, 3},
      {"all", {others, unknown}, {}, 2},
  };
  std::uint32_t sequence = 0;
  for (const Case& c : cases) {
    out.datagrams.clear();
    const std::uint64_t before = core.Counters().TotalRefused();
    core.OnPacket(2, Bytes(wire::Streams{7, 0, ++sequence, c.sent}), 0);
    core.FlushBundles();
    EXPECT_EQ(core.Counters().TotalRefused() - before, c.refused) << c.what;
    if (c.relayed.empty()) {
      EXPECT_TRUE(out.datagrams[1].empty()) << c.what;
      continue;
    }
    ASSERT_EQ(out.datagrams[1].size(), 1u) << c.what;
    EXPECT_EQ(out.datagrams[1][0], Bytes(wire::Streams{2, 0, sequence, c.relayed})) << c.what;
  }
}

TEST_F(StreamBundleTest, StreamsBeyondOneDatagramSplitWithoutLossOrReordering) {
  std::vector<std::pair<int, std::uint32_t>> sent;
  for (std::uint32_t i = 0; i < 12; ++i) {
    Stream(1 + i % 2, 100 + i, 300);
    sent.emplace_back(static_cast<int>(1 + i % 2), 100 + i);
  }
  core.FlushBundles();
  std::size_t datagrams = 0;
  EXPECT_EQ(Received(3, &datagrams), sent);
  EXPECT_GE(datagrams, 4u);  // 12 streams of over 300 bytes cannot share fewer
}

TEST_F(StreamBundleTest, APeerThatLeavesBeforeTheFlushGetsNothingAndTheOthersLoseNothing) {
  Stream(1, 10);
  Stream(2, 20);
  core.OnDisconnect(3, 0);
  Stream(1, 11);
  core.FlushBundles();
  EXPECT_TRUE(out.datagrams[3].empty());
  EXPECT_EQ(Received(4), (std::vector<std::pair<int, std::uint32_t>>{{1, 10}, {2, 20}, {1, 11}}));
  EXPECT_EQ(Received(2), (std::vector<std::pair<int, std::uint32_t>>{{1, 10}, {1, 11}}));
}

// Streams wait 20 ms for their room's flush; a flush more than 10 ms late sheds.
server::ServerConfig Ticked() {
  server::ServerConfig c;
  c.flushInterval = 0.020;
  c.shedAfter = 0.010;
  return c;
}

class StreamTickTest : public StreamBundleTest {
 protected:
  StreamTickTest() : StreamBundleTest(Ticked()) {}
};

// Pumps every 2 ms from `from` to `to`; every `behind_every`-th one is behind (0: none).
void PumpFor(server::RoomServer& core, double from, double to, int behind_every) {
  int n = 0;
  for (double t = from; t < to - 1e-9; t += 0.002) core.FlushDue(t, behind_every > 0 && ++n % behind_every == 0);
}

TEST_F(StreamTickTest, StreamsWaitForTheTickThenAllGoInOneDatagramInOrder) {
  Stream(1, 10, 0, 1.000);
  Stream(2, 20, 0, 1.005);
  Stream(1, 11, 0, 1.015);
  EXPECT_DOUBLE_EQ(core.NextFlushAt(), 1.020);  // the first one's wait sets the room's tick
  core.FlushDue(1.019);
  EXPECT_TRUE(out.datagrams.empty());
  core.FlushDue(1.020);
  std::size_t datagrams = 0;
  EXPECT_EQ(Received(3, &datagrams), (Seen{{1, 10}, {2, 20}, {1, 11}}));  // a newer one from 1 does not replace
  EXPECT_EQ(datagrams, 1u);
  EXPECT_EQ(Received(2), (Seen{{1, 10}, {1, 11}}));
  EXPECT_EQ(Received(1), (Seen{{2, 20}}));
  EXPECT_EQ(core.Counters().StreamsDropped(), 0u);
  EXPECT_EQ(core.Counters().streamDatagrams, 4u);
  EXPECT_EQ(core.NextFlushAt(), std::numeric_limits<double>::infinity());

  // The next stream starts the next tick.
  out.datagrams.clear();
  Stream(4, 40, 0, 1.030);
  EXPECT_DOUBLE_EQ(core.NextFlushAt(), 1.050);
  core.FlushDue(1.050);
  EXPECT_EQ(Received(1), (Seen{{4, 40}}));
}

TEST_F(StreamTickTest, ALateFlushDropsSupersededStreamsAndKeepsTheNewest) {
  server::ServerStatus status;
  status.Line(core, 0.0);
  // Peer 1 also streams a second view: a stream about other views replaces nothing.
  core.OnPacket(
      1, Bytes(wire::Instantiate{0, 0, View(1, 2), 1, false, 0, "Players/Player", Vec3(0), Quat(1, 0, 0, 0), {}}), 1.0);
  Stream(1, 10, 0, 1.000);
  Stream(1, 11, 0, 1.001);
  Stream(2, 20, 0, 1.002);
  Stream(1, 30, 0, 1.003, 2);
  Stream(1, 12, 0, 1.004);
  core.FlushDue(1.031);  // 11 ms late
  const Seen newest{{2, 20}, {1, 30}, {1, 12}};
  EXPECT_EQ(Received(3), newest);
  EXPECT_EQ(Received(4), newest);
  EXPECT_EQ(Received(2), (Seen{{1, 30}, {1, 12}}));
  EXPECT_EQ(Received(1), (Seen{{2, 20}}));
  // 10 and 11, each kept from three listeners.
  EXPECT_EQ(core.Counters().streamsSuperseded, 6u);
  EXPECT_EQ(core.Counters().streamsShed, 0u);
  const std::string line = status.Line(core, 1.0);
  EXPECT_NE(line.find("streams shed (server behind): 6/s"), std::string::npos) << line;
}

TEST_F(StreamTickTest, BehindEachListenerGetsTheNewestThatFitOneDatagram) {
  Stream(1, 10, 500, 1.000);
  Stream(2, 20, 500, 1.001);
  Stream(3, 30, 500, 1.002);
  core.FlushDue(1.020, true);  // on time, but the transport has more than it could read
  std::size_t datagrams = 0;
  EXPECT_EQ(Received(4, &datagrams), (Seen{{2, 20}, {3, 30}}));  // three do not fit
  EXPECT_EQ(datagrams, 1u);
  EXPECT_EQ(Received(1), (Seen{{2, 20}, {3, 30}}));
  EXPECT_EQ(Received(2), (Seen{{1, 10}, {3, 30}}));
  EXPECT_EQ(Received(3), (Seen{{1, 10}, {2, 20}}));
  EXPECT_EQ(core.Counters().streamsShed, 1u);
  EXPECT_EQ(core.Counters().streamsSuperseded, 0u);

  // Once the server has kept up a while, on time and not behind, the same streams all
  // arrive (in two datagrams).
  PumpFor(core, 1.022, 1.900, 0);
  out.datagrams.clear();
  Stream(1, 11, 500, 2.000);
  Stream(2, 21, 500, 2.001);
  Stream(3, 31, 500, 2.002);
  core.FlushDue(2.020);
  EXPECT_EQ(Received(4, &datagrams), (Seen{{1, 11}, {2, 21}, {3, 31}}));
  EXPECT_EQ(datagrams, 2u);
  EXPECT_EQ(core.Counters().streamsShed, 1u);
}

TEST_F(StreamTickTest, BehindStreamsWaitLongerUntilTheServerKeepsUpAgain) {
  PumpFor(core, 1.000, 1.110, 10);  // one pump in ten behind: not enough
  EXPECT_DOUBLE_EQ(core.FlushStretch(), 1.0);
  PumpFor(core, 1.110, 1.220, 3);  // one in three
  EXPECT_DOUBLE_EQ(core.FlushStretch(), 2.0);
  Stream(1, 10, 0, 1.221);
  EXPECT_DOUBLE_EQ(core.NextFlushAt(), 1.261);
  PumpFor(core, 1.222, 1.332, 1);
  EXPECT_DOUBLE_EQ(core.FlushStretch(), 4.0);
  EXPECT_EQ(Received(2), (Seen{{1, 10}}));
  PumpFor(core, 1.332, 2.000, 1);
  EXPECT_DOUBLE_EQ(core.FlushStretch(), 8.0);  // and no more
  // It keeps up: the wait halves window by window.
  PumpFor(core, 2.000, 2.110, 0);
  EXPECT_DOUBLE_EQ(core.FlushStretch(), 4.0);
  PumpFor(core, 2.110, 2.500, 0);
  EXPECT_DOUBLE_EQ(core.FlushStretch(), 1.0);
  Stream(1, 11, 0, 2.5);
  EXPECT_DOUBLE_EQ(core.NextFlushAt(), 2.52);
}

TEST_F(StreamTickTest, ReliableMessagesAreNeitherHeldForTheTickNorShed) {
  Stream(1, 10, 0, 1.000);
  core.OnPacket(2, Bytes(wire::Rpc{0, 0, View(2), 0, "Hit", {std::int32_t{5}}}), 1.001);
  Stream(1, 11, 0, 1.002);
  // Sent at once, before the streams' tick.
  for (PeerId p : {1u, 3u, 4u}) ASSERT_EQ(out.reliable[p].size(), 1u) << "peer " << p;
  EXPECT_TRUE(out.datagrams.empty());
  core.FlushDue(2.0, true);
  for (PeerId p : {1u, 3u, 4u}) {
    ASSERT_EQ(out.reliable[p].size(), 1u) << "peer " << p;
    const wire::Decoded d = wire::Decode(out.reliable[p][0]);
    const auto* call = std::get_if<wire::Rpc>(&d.message);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->name, "Hit");
    EXPECT_EQ(call->sender, 2);
  }
  EXPECT_EQ(Received(3), (Seen{{1, 11}}));
  EXPECT_EQ(core.Counters().streamsSuperseded, 3u);
}

TEST_F(StreamTickTest, ARoomThatClosesWhileItsStreamsWaitIsForgotten) {
  Stream(1, 10, 0, 1.000);
  Stream(2, 20, 0, 1.001);
  for (PeerId p = 1; p <= kPlayers; ++p) core.OnDisconnect(p, 1.002);
  EXPECT_EQ(core.RoomCount(), 0u);
  EXPECT_EQ(core.NextFlushAt(), std::numeric_limits<double>::infinity());
  core.FlushDue(2.0);
  EXPECT_TRUE(out.datagrams.empty());
}

}  // namespace
}  // namespace gb::test

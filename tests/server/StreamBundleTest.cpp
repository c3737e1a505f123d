// State streams a room relays within one pump reach each listener as one datagram (or as
// few as fit), in the order they were sent, and never reach a peer that left meanwhile.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/net/wire/Codec.h"
#include "server/RoomServer.h"

namespace gb::test {
namespace {

// Keeps every unreliable datagram the core hands over, per peer.
class DatagramLog final : public server::ServerOutput {
 public:
  void Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) override {
    if (channel == wire::Channel::Unreliable) datagrams[peer].emplace_back(packet.begin(), packet.end());
  }
  void Disconnect(PeerId) override {}
  std::map<PeerId, std::vector<std::vector<std::uint8_t>>> datagrams;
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
  StreamBundleTest() {
    for (PeerId p = 1; p <= kPlayers; ++p) {
      core.OnConnect(p, 0);
      core.OnPacket(p, Bytes(wire::Hello{"1.10", "p", 0, {}}), 0);
      if (p == 1) {
        core.OnPacket(p, Bytes(wire::CreateRoom{"r", 20, true, true, {}, {}, {}}), 0);
      } else {
        core.OnPacket(p, Bytes(wire::JoinRoom{"r"}), 0);
      }
      core.OnPacket(p, Bytes(wire::Instantiate{0, 0, View(p), static_cast<std::int32_t>(p), false, 0, "Players/Player",
                                               Vec3(0), Quat(1, 0, 0, 0), {}}),
                    0);
    }
    core.FlushBundles();
    out.datagrams.clear();
  }
  static std::uint32_t View(PeerId p) { return (static_cast<std::uint32_t>(p) << 20) | 1; }
  // A stream whose sequence tells the messages apart; `padding` makes it bigger.
  void Stream(PeerId from, std::uint32_t sequence, std::size_t padding = 0) {
    NetValues values{Vec3(1, 2, 3), std::int32_t{7}};
    if (padding > 0) values.push_back(std::string(padding, 'x'));
    core.OnPacket(from, Bytes(wire::Streams{0, 0, sequence, {{View(from), values}}}), 0);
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
  server::RoomServer core{server::ServerConfig{}, nullptr, out};
};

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

}  // namespace
}  // namespace gb::test

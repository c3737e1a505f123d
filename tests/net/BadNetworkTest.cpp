#include <gtest/gtest.h>

#include "net/NetProbe.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

// The room over a bad network: 60 ms delay, 40 ms jitter, a quarter of the unreliable
// packets lost. Reliable traffic must still arrive complete and in order; streams in order.
TEST(BadNetworkTest, CallsArriveInOrderAndStreamsNeverGoBackwards) {
  LoopbackOptions bad;
  bad.delay = 0.06;
  bad.jitter = 0.04;
  bad.loss = 0.25;
  RoomFixture room(bad);
  room.RegisterEverywhere(RegisterProbeContent);
  Client& a = room.AddClient("Alice");
  Client& b = room.AddClient("Bob");
  ASSERT_TRUE(room.ConnectAndJoin(a));
  room.Net(a).LoadLevel("Lobby");
  ASSERT_TRUE(room.ConnectAndJoin(b));
  ASSERT_TRUE(room.StepUntil([&] { return b.scene().Name() == "Lobby"; }));
  NetProbe* sender = a.scene().FindComponent<NetProbe>();
  for (int i = 1; i <= 50; ++i) {
    sender->view->RPC("RPCNote", i % 2 ? RpcTarget::All : RpcTarget::AllViaServer, i);
    room.Step(0.02f);
  }
  room.StepFor(2.0f);
  NetProbe* reader = b.scene().FindComponent<NetProbe>();
  ASSERT_EQ(reader->calls.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(reader->calls[static_cast<std::size_t>(i)].value, i + 1);
  ASSERT_GT(reader->streamed.size(), 20u) << "most of 60 writes, less the lost and the overtaken";
  EXPECT_LT(reader->streamed.size(), 60u) << "some were lost";
  for (std::size_t i = 1; i < reader->streamed.size(); ++i) EXPECT_GT(reader->streamed[i], reader->streamed[i - 1]);
  EXPECT_GT(room.Net(b).GetStats().droppedStale, 0u) << "jitter reordered some; the older ones were dropped";
}

}  // namespace
}  // namespace gb::test

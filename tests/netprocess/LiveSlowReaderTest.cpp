// A live `gasbound server` against peers that take a slot or the server's memory without
// playing: a listener that reads nothing of what its room relays, and connections that
// never log in.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "netprocess/LiveServer.h"

namespace gb::test {
namespace {

using LiveSlowReaderTest = LiveServerTest;

bool SawLeave(const WirePeer& peer, int number) {
  for (const auto& d : peer.received) {
    if (const auto* l = std::get_if<wire::PlayerLeft>(&d.message); l && l->number == number) return true;
  }
  return false;
}

// Mallory sends 450 calls of 7 KB a second to all (under the message rate; calls to all are
// not kept, so no allowance applies). Bob reads nothing: what waits for him must not grow
// the server until the transport times him out (at 5 s at the soonest), nor for ever on a
// link slow enough never to time out. He is disconnected once 4 MiB wait for him.
TEST_F(LiveSlowReaderTest, AListenerThatReadsNothingIsDisconnectedBeforeTheTransportWouldTimeItOut) {
  Start();
  auto alice = Peer("alice");
  ASSERT_TRUE(alice->CreateRoom("relay"));
  alice->Send(Creation(*alice, 1));
  auto bob = Peer("bob");
  ASSERT_TRUE(bob->JoinRoom("relay"));
  auto mallory = Peer("mallory");
  ASSERT_TRUE(mallory->JoinRoom("relay"));
  const long before = ResidentKiB(db);
  ASSERT_GT(before, 0);

  wire::Rpc call = BigCall(alice->OwnViewId(1), mallory->epoch, 0);
  call.audience = static_cast<std::uint8_t>(wire::RpcAudience::Others);
  const auto start = std::chrono::steady_clock::now();
  double cutAfter = -1.0;
  // 3 s at 450 a second, in steps of 10 calls; Bob is never polled again.
  for (int step = 0; step < 135 && cutAfter < 0.0; ++step) {
    for (int i = 0; i < 10; ++i) mallory->Send(call);
    alice->Poll();
    mallory->Poll();
    alice->received.erase(
        std::remove_if(alice->received.begin(), alice->received.end(),
                       [](const wire::Decoded& d) { return std::holds_alternative<wire::Rpc>(d.message); }),
        alice->received.end());
    if (SawLeave(*alice, bob->number)) {
      cutAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::this_thread::sleep_until(start + std::chrono::milliseconds(22 * (step + 1)));
  }
  const long after = ResidentKiB(db);
  ASSERT_GE(cutAfter, 0.0) << "Bob, who reads nothing, was still in the room after 3 s of relay";
  EXPECT_LT(cutAfter, 3.0);
  EXPECT_LT(after - before, 64 * 1024) << "server memory grew from " << before << " KiB to " << after << " KiB";
  // Alice, who reads, stays in and still gets the calls.
  const int calls = alice->Count<wire::Rpc>();
  mallory->Send(call);
  EXPECT_TRUE(alice->PollUntil([&] { return alice->Count<wire::Rpc>() > calls; }, 2.0));
  EXPECT_FALSE(alice->disconnected);
  // Bob, reading again, learns why from the close itself: what waited for him was dropped.
  EXPECT_TRUE(bob->PollUntil([&] { return bob->disconnected; }, 5.0));
  EXPECT_EQ(bob->closeReason, static_cast<std::uint32_t>(wire::CloseReason::NotReading));
}

// Two connections that never log in hold both slots of a two-slot server; once the login
// time-out (10 s) has passed, a player gets in.
TEST_F(LiveSlowReaderTest, ConnectionsThatNeverLogInGiveTheirSlotsBack) {
  Start({"--max-peers", "2"});
  WirePeer idle1(port);
  WirePeer idle2(port);
  ASSERT_TRUE(idle1.PollUntil([&] { return idle1.connected; }));
  ASSERT_TRUE(idle2.PollUntil([&] { return idle2.connected; }));
  {
    WirePeer early(port);
    EXPECT_FALSE(early.Login("early", "early")) << "a third connection got in while two slots were held";
  }
  // Both keep their connection alive (they answer the transport) but send nothing.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(10500);
  while (std::chrono::steady_clock::now() < end && !(idle1.disconnected && idle2.disconnected)) {
    idle1.Poll();
    idle2.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(idle1.disconnected);
  EXPECT_TRUE(idle2.disconnected);
  WirePeer player(port);
  EXPECT_TRUE(player.Login("player", "player"));
}

}  // namespace
}  // namespace gb::test

// A live `gasbound server` against hand-driven peers that misbehave: each case is
// something one peer can send that must cost only that peer.
#include <gtest/gtest.h>

#include "netprocess/LiveServer.h"

namespace gb::test {
namespace {

using LiveAttackTest = LiveServerTest;

// The scene's own objects (the match controller, the prepare room) take announcements to
// everybody from the master only. Taking the object over first must not open that door.
TEST_F(LiveAttackTest, TakingOverTheRoomsSceneObjectDoesNotLetANonMasterSpeakForTheMaster) {
  Start();
  auto alice = Peer("alice");
  ASSERT_TRUE(alice->CreateRoom("scene"));
  alice->Send(wire::LoadScene{0, "PrepareRoom", 0});
  ASSERT_TRUE(alice->PollUntil([&] { return alice->epoch == 1; }));
  auto mallory = Peer("mallory");
  ASSERT_TRUE(mallory->JoinRoom("scene"));
  constexpr std::uint32_t kController = 1;
  wire::Rpc start;
  start.viewId = kController;
  start.audience = static_cast<std::uint8_t>(wire::RpcAudience::AllBufferedViaServer);
  start.name = "RPCStartGame";
  start.args = {std::int32_t{666}};
  start.epoch = mallory->epoch;
  mallory->Send(start);  // refused: only the master announces on it
  mallory->Send(wire::Ownership{0, mallory->epoch, kController, mallory->number});
  mallory->Send(start);
  alice->PollFor(0.5);
  mallory->PollFor(0.1);
  int fromMallory = 0;
  for (const auto& d : alice->received) {
    if (const auto* call = std::get_if<wire::Rpc>(&d.message); call && call->sender == mallory->number) ++fromMallory;
  }
  EXPECT_EQ(fromMallory, 0) << "Mallory's RPCStartGame on the prepare room's controller reached the master";
  // The master still controls its scene's object: its state stream is relayed.
  wire::Streams stream;
  stream.epoch = alice->epoch;
  stream.sequence = 1;
  stream.entries.push_back(wire::StreamEntry{kController, {std::int32_t{1}}});
  const int before = mallory->Count<wire::Streams>();
  alice->Send(stream, wire::Channel::Unreliable);
  EXPECT_TRUE(mallory->PollUntil([&] { return mallory->Count<wire::Streams>() > before; }, 1.0))
      << "the master's stream of its own scene object is refused";
}

}  // namespace
}  // namespace gb::test

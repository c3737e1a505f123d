// A live `gasbound server` against hand-driven peers that misbehave: each case is
// something one peer can send that must cost only that peer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "netprocess/LiveServer.h"
#include "rules/RemoteCalls.h"

namespace gb::test {
namespace {

using LiveAttackTest = LiveServerTest;

// A room holds up to 1 MiB for later joiners; a peer that joins and leaves it in a burst
// (and reads nothing) must not make the server queue a copy per join.
TEST_F(LiveAttackTest, AJoinAndLeaveStormDoesNotQueueTheRoomsCacheOverAndOver) {
  Start();
  std::vector<std::unique_ptr<WirePeer>> fillers;
  for (int i = 0; i < 4; ++i) {
    fillers.push_back(Peer("filler-" + std::to_string(i)));
    if (i == 0) {
      ASSERT_TRUE(fillers[0]->CreateRoom("cached"));
    } else {
      ASSERT_TRUE(fillers[i]->JoinRoom("cached"));
    }
    EXPECT_GE(SendBigCalls(*fillers[i], 1, 40), 30);
  }
  auto mallory = Peer("mallory");
  const long before = ResidentKiB(db);
  ASSERT_GT(before, 0);
  for (int i = 0; i < 300; ++i) {
    mallory->Send(wire::JoinRoom{"cached"});
    mallory->Send(wire::LeaveRoom{});
  }
  // Mallory reads nothing now; the others keep reading.
  for (int t = 0; t < 100; ++t) {
    for (auto& f : fillers) {
      f->Poll();
      f->received.clear();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const long after = ResidentKiB(db);
  EXPECT_LT(after - before, 64 * 1024) << "server memory grew from " << before << " KiB to " << after << " KiB";
}

// Each player may fill only its share of what a room keeps. A peer that leaves and comes
// back gets a new player number, and its calls on another player's object stay kept:
// it must not be able to fill the room's whole allowance so that the master's own
// buffered calls (the start of the match) are refused.
TEST_F(LiveAttackTest, OnePeerRejoiningCannotFillWhatTheRoomKeepsForEverybody) {
  Start();
  auto alice = Peer("alice");
  ASSERT_TRUE(alice->CreateRoom("kept"));
  alice->Send(Creation(*alice, 1));
  const std::uint32_t alicesObject = alice->OwnViewId(1);
  auto mallory = Peer("mallory");
  int kept = 0;
  for (int round = 0; round < 6; ++round) {
    ASSERT_TRUE(mallory->JoinRoom("kept")) << round;
    const int refusedBefore = mallory->Count<wire::Refused>();
    for (int i = 0; i < 40; ++i) mallory->Send(BigCall(alicesObject, mallory->epoch, i));
    mallory->PollFor(0.3);
    kept += 40 - (mallory->Count<wire::Refused>() - refusedBefore);
    // Small calls fill what the big ones leave.
    for (int i = 0; i < 100; ++i) {
      wire::Rpc small = BigCall(alicesObject, mallory->epoch, i);
      small.args.resize(1);
      mallory->Send(small);
    }
    mallory->PollFor(0.2);
    mallory->Send(wire::LeaveRoom{});
    ASSERT_TRUE(mallory->PollUntil([&] { return mallory->Count<wire::Left>() > round; }));
    alice->Poll();
    alice->received.clear();
  }
  // Alice, the master, still has room for a call of her own.
  const int refusedBefore = alice->Count<wire::Refused>();
  wire::Rpc start;
  start.epoch = alice->epoch;
  start.viewId = alicesObject;
  start.audience = static_cast<std::uint8_t>(wire::RpcAudience::AllBufferedViaServer);
  start.name = std::string(calls::prepare::StartGame::kName);
  start.args = {std::int32_t{7}};
  alice->Send(start);
  ASSERT_TRUE(alice->PollUntil([&] {
    return alice->Count<wire::Refused>() > refusedBefore ||
           (alice->Last<wire::Rpc>() && alice->Last<wire::Rpc>()->name == calls::prepare::StartGame::kName);
  }));
  EXPECT_EQ(alice->Count<wire::Refused>(), refusedBefore)
      << "the master's own buffered call was refused after Mallory had " << kept << " calls of 7 KB kept";
}

// Player numbers are never reused in a room; a peer joining and leaving must not use
// them all up so that nobody else can ever join the room.
TEST_F(LiveAttackTest, AJoinAndLeaveLoopCannotUseUpARoomsPlayerNumbers) {
  Start();
  auto alice = Peer("alice");
  ASSERT_TRUE(alice->CreateRoom("lobby"));
  auto mallory = Peer("mallory");
  // Under the rate limit (500 a second): every message is taken.
  for (int i = 0; i < 4100; ++i) {
    mallory->Send(wire::JoinRoom{"lobby"});
    mallory->Send(wire::LeaveRoom{});
    if (i % 20 == 19) {
      mallory->PollFor(0.09);
      mallory->received.clear();
      alice->Poll();
      alice->received.clear();
    }
  }
  mallory->PollFor(0.5);
  auto bob = Peer("bob");
  EXPECT_TRUE(bob->JoinRoom("lobby")) << "the room takes nobody new after one peer's loop";
}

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
  start.name = std::string(calls::prepare::StartGame::kName);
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
  EXPECT_EQ(fromMallory, 0) << "Mallory's start of the match on the prepare room's controller reached the master";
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

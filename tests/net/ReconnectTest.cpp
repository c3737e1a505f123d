// A lost link in a room: the seat, the master's handoff, and what the client missed,
// delivered in the room's order, on the in-process server over the loopback network
// (which notices a cut link after a second of silence).
#include <gtest/gtest.h>

#include "net/NetProbe.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

class ReconnectTest : public ::testing::Test {
 protected:
  ReconnectTest() {
    room.RegisterEverywhere(RegisterProbeContent);
    for (Client* c : {&a, &b, &c}) {
      room.Net(*c).playerLeftRoom.Add([this, c](const NetPlayer& p) { left[c].push_back(p.number); });
      room.Net(*c).playerAwayChanged.Add([this, c](int number, bool away) {
        awayChanges[c].push_back({number, away});
      });
      room.Net(*c).disconnected.Add([this, c](DisconnectCause cause) { causes[c].push_back(cause); });
    }
  }

  // Three in "Lobby", Alice the master; each owns a probe object, and Alice's is the
  // one everybody calls on.
  void ThreeInLobby() {
    ASSERT_TRUE(room.ConnectAndJoin(a));
    room.Net(a).LoadLevel("Lobby");
    ASSERT_TRUE(room.ConnectAndJoin(b));
    ASSERT_TRUE(room.ConnectAndJoin(c));
    ASSERT_TRUE(room.StepUntil([&] { return b.scene().Name() == "Lobby" && c.scene().Name() == "Lobby"; }));
    room.StepFor(0.1f);
    for (Client* x : {&a, &b, &c}) {
      GameObject* own = room.Net(*x).Instantiate("Probe", Vec3(0), kIdentityRotation);
      ASSERT_NE(own, nullptr);
      owned[x] = own->GetComponent<NetworkView>()->ViewId();
    }
    room.StepFor(0.2f);
  }
  NetProbe* ProbeOf(Client& on, std::uint32_t view_id) {
    NetworkView* v = room.Net(on).FindView(view_id);
    return v == nullptr ? nullptr : v->gameObject().GetComponent<NetProbe>();
  }
  std::vector<int> Notes(Client& on, std::uint32_t view_id) {
    std::vector<int> out;
    if (NetProbe* p = ProbeOf(on, view_id)) {
      for (const auto& call : p->calls) out.push_back(call.value);
    }
    return out;
  }

  RoomFixture room;
  Client& a = room.AddClient("Alice");
  Client& b = room.AddClient("Bob");
  Client& c = room.AddClient("Carol");
  std::map<Client*, std::uint32_t> owned;
  std::map<Client*, std::vector<int>> left;
  std::map<Client*, std::vector<std::pair<int, bool>>> awayChanges;
  std::map<Client*, std::vector<DisconnectCause>> causes;
};

TEST_F(ReconnectTest, SeatAndObjectsAreKeptAndTheOthersAreNotToldOfALeave) {
  ThreeInLobby();
  const int carol = room.Net(c).LocalNumber();
  ASSERT_TRUE(room.Net(c).DropLink(3.0));
  EXPECT_TRUE(room.Net(c).Reconnecting());
  EXPECT_TRUE(room.Net(c).InRoom()) << "the client stays in its room while it takes its seat back";
  ASSERT_TRUE(room.StepUntil([&] { return room.Net(a).IsAway(carol); }, 2.0f));
  // While the seat is kept: still a player, its object still there, nobody told of a leave.
  for (Client* x : {&a, &b}) {
    EXPECT_NE(room.Net(*x).FindPlayer(carol), nullptr);
    EXPECT_NE(room.Net(*x).FindView(owned[&c]), nullptr);
    EXPECT_TRUE(room.Net(*x).IsAway(carol));
  }
  ASSERT_TRUE(room.StepUntil([&] { return !room.Net(c).Reconnecting(); }, 5.0f));
  room.StepFor(0.2f);
  EXPECT_EQ(room.Net(c).LocalNumber(), carol);
  EXPECT_NE(room.Net(c).FindView(owned[&c]), nullptr);
  ASSERT_NE(room.Net(c).FindView(owned[&c]), nullptr);
  EXPECT_TRUE(room.Net(c).FindView(owned[&c])->IsMine());
  for (Client* x : {&a, &b}) {
    EXPECT_FALSE(room.Net(*x).IsAway(carol));
    EXPECT_TRUE(left[x].empty());
    EXPECT_EQ(awayChanges[x], (std::vector<std::pair<int, bool>>{{carol, true}, {carol, false}}));
  }
  EXPECT_TRUE(causes[&c].empty());
  EXPECT_EQ(room.Server().Core().Counters().resumes, 1u);
  // It plays on: its calls reach the others again.
  ASSERT_NE(ProbeOf(c, owned[&a]), nullptr);
  ProbeOf(c, owned[&a])->view->RPC("RPCNote", RpcTarget::AllViaServer, 77);
  room.StepFor(0.2f);
  for (Client* x : {&a, &b, &c}) EXPECT_EQ(Notes(*x, owned[&a]).back(), 77);
}

TEST_F(ReconnectTest, ADroppedMasterHandsTheRoleOnAtOnce) {
  ThreeInLobby();
  const int alice = room.Net(a).LocalNumber();
  const int bob = room.Net(b).LocalNumber();
  ASSERT_TRUE(room.Net(a).IsMasterClient());
  ASSERT_TRUE(room.Net(a).DropLink(4.0));
  EXPECT_FALSE(room.Net(a).IsMasterClient()) << "a client whose link is down does not decide for the room";
  ASSERT_TRUE(room.StepUntil([&] { return room.Net(b).IsMasterClient(); }, 2.0f));
  EXPECT_EQ(room.Net(c).MasterClient()->number, bob);
  EXPECT_EQ(room.Server().Core().FindRoom(room.Net(b).CurrentRoom()->Name())->Master(), bob);
  // The new master's announcements on the room's controller go through while Alice is away.
  NetProbe* controller = b.scene().FindComponent<NetProbe>();
  ASSERT_NE(controller, nullptr);
  controller->view->RPC("RPCNote", RpcTarget::AllBufferedViaServer, 5);
  ASSERT_TRUE(room.StepUntil([&] { return !room.Net(a).Reconnecting(); }, 6.0f));
  room.StepFor(0.2f);
  EXPECT_EQ(room.Net(a).MasterClient()->number, bob) << "the role stays with the new master";
  EXPECT_FALSE(room.Net(a).IsMasterClient());
  NetProbe* aliceController = a.scene().FindComponent<NetProbe>();
  ASSERT_FALSE(aliceController->calls.empty());
  EXPECT_EQ(aliceController->calls.back().value, 5);
  EXPECT_TRUE(aliceController->calls.back().fromMaster);
  EXPECT_TRUE(left[&b].empty());
  EXPECT_TRUE(room.Net(b).IsAway(alice) == false);
}

// Cut shorter than the server takes to notice (the old connection is still open when the
// client comes back) and longer (the seat was away): either way every call reaches the
// dropped client once, in the order the others saw.
TEST_F(ReconnectTest, WhatWasMissedArrivesOnceInTheRoomsOrder) {
  ThreeInLobby();
  int note = 0;
  auto callRound = [&] {
    // Each of the two others calls on Alice's object through the server, twice a step.
    ProbeOf(a, owned[&a])->view->RPC("RPCNote", RpcTarget::AllViaServer, ++note);
    ProbeOf(b, owned[&a])->view->RPC("RPCNote", RpcTarget::AllBufferedViaServer, ++note);
    ProbeOf(b, owned[&b])->view->RPC("RPCNote", RpcTarget::Others, ++note);
  };
  for (double cut : {0.5, 3.0}) {
    SCOPED_TRACE(cut);
    // Calls in flight when the link goes, during the cut, and after the seat is back.
    for (int i = 0; i < 5; ++i) {
      callRound();
      room.Step();
    }
    callRound();
    ASSERT_TRUE(room.Net(c).DropLink(cut));
    for (float t = 0.0f; t < cut + 0.5f; t += 0.02f) {
      callRound();
      room.Step();
    }
    ASSERT_TRUE(room.StepUntil([&] { return !room.Net(c).Reconnecting(); }, 4.0f));
    for (int i = 0; i < 5; ++i) {
      callRound();
      room.Step();
    }
    room.StepFor(0.3f);
    EXPECT_EQ(Notes(c, owned[&a]), Notes(b, owned[&a]));
    EXPECT_EQ(Notes(c, owned[&a]), Notes(a, owned[&a]));
    EXPECT_EQ(Notes(c, owned[&b]), Notes(a, owned[&b]));
  }
  EXPECT_EQ(room.Server().Core().Counters().resumes, 2u);
}

TEST_F(ReconnectTest, AfterTheGraceTheSeatGoesAsADisconnectAndTheClientSaysWhy) {
  ThreeInLobby();
  const int carol = room.Net(c).LocalNumber();
  ASSERT_TRUE(room.Net(c).DropLink(60.0));
  // The client gives up first (its grace starts at the cut, the server's when it notices).
  ASSERT_TRUE(room.StepUntil([&] { return !causes[&c].empty(); }, 21.0f));
  EXPECT_EQ(causes[&c], std::vector<DisconnectCause>{DisconnectCause::LinkLost});
  EXPECT_NE(room.Net(c).LastDisconnect().detail.find("20 s"), std::string::npos) << room.Net(c).LastDisconnect().detail;
  EXPECT_FALSE(room.Net(c).InRoom());
  EXPECT_TRUE(left[&a].empty()) << "the seat is still kept on the server";
  ASSERT_TRUE(room.StepUntil([&] { return !left[&a].empty(); }, 2.0f));
  for (Client* x : {&a, &b}) {
    EXPECT_EQ(left[x], std::vector<int>{carol});
    EXPECT_EQ(room.Net(*x).FindView(owned[&c]), nullptr) << "its objects go with it";
    EXPECT_FALSE(room.Net(*x).IsAway(carol));
  }
  EXPECT_EQ(room.Server().Core().Counters().seatsGivenUp, 1u);
}

TEST_F(ReconnectTest, AClientThatClosesOrLeavesKeepsNoSeat) {
  ThreeInLobby();
  const int carol = room.Net(c).LocalNumber();
  const int bob = room.Net(b).LocalNumber();
  room.Net(c).LeaveRoom();
  room.RemoveClient(b);
  ASSERT_TRUE(room.StepUntil([&] { return left[&a].size() == 2; }, 1.0f));
  std::sort(left[&a].begin(), left[&a].end());
  EXPECT_EQ(left[&a], (std::vector<int>{bob, carol}));
  EXPECT_TRUE(awayChanges[&a].empty());
  EXPECT_EQ(room.Server().Core().Counters().seatsKept, 0u);
}

}  // namespace
}  // namespace gb::test

/*
 * Runs two clients in one room on the fixture's server and checks the basics that room play rests
 * on: login data and player numbering, who runs a remote call and when, argument matching, and
 * ordered state streams. Each test first brings both clients into the same scene, then acts
 * through one client's probe and steps the room. What arrived is read from the calls and streamed
 * values the probes record. Nothing crosses between clients until the room is stepped, so a check
 * made before a step sees local effects only.
 */
#include <gtest/gtest.h>

#include "common/ConstData.h"
#include "net/NetProbe.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

class RoomBasicsTest : public ::testing::Test {
 protected:
  RoomBasicsTest() { room.RegisterEverywhere(RegisterProbeContent); }

  // Two clients in one room, the first the master, both in scene "Lobby".
  void TwoInLobby() {
    // The order of joining fixes the roles: Alice gets number 1 and is master, Bob gets 2. She
    // loads the scene before he joins, so he has to be brought into it on arrival.
    ASSERT_TRUE(room.ConnectAndJoin(a));
    room.Net(a).LoadLevel("Lobby");
    ASSERT_TRUE(room.ConnectAndJoin(b));
    ASSERT_TRUE(room.StepUntil([&] { return b.scene().Name() == "Lobby" && Probe(b) != nullptr; }));
    room.StepFor(0.1f);
  }
  NetProbe* Probe(Client& c) { return c.scene().FindComponent<NetProbe>(); }

  RoomFixture room;
  Client& a = room.AddClient("Alice");
  Client& b = room.AddClient("Bob");
};

TEST_F(RoomBasicsTest, LoginJoinAndPlayerList) {
  bool authed = false;
  std::string userId;
  // Added before anyone connects, because the response comes during login. The checks inside run
  // only if it arrives, which is why the flag is tested afterwards.
  room.Net(a).customAuthenticationResponse.Add([&](const AuthResponse& r) {
    authed = true;
    userId = r.userId;
    EXPECT_EQ(NetValueAsInt(r.data.at("gold")), 100);
    EXPECT_EQ(NetValueAsInt(r.data.at("level")), 1);
  });
  TwoInLobby();
  EXPECT_TRUE(authed);
  EXPECT_FALSE(userId.empty());
  NetClient& na = room.Net(a);
  NetClient& nb = room.Net(b);
  EXPECT_TRUE(na.IsMasterClient());
  EXPECT_FALSE(nb.IsMasterClient());
  EXPECT_EQ(na.LocalNumber(), 1);
  EXPECT_EQ(nb.LocalNumber(), 2);
  ASSERT_EQ(nb.PlayerList().size(), 2u);
  EXPECT_EQ(nb.PlayerList()[0].nickname, "Alice");
  EXPECT_EQ(na.CurrentRoom()->PlayerCount(), 2);
  ASSERT_NE(nb.CurrentRoom()->Property(ConstData::MapSeedProperty), nullptr) << "the game room plug-in sets the seed";
  EXPECT_EQ(na.CurrentRoom()->CustomProperties(), nb.CurrentRoom()->CustomProperties());
}

TEST_F(RoomBasicsTest, RemoteCallAudiences) {
  TwoInLobby();
  // A room object both may call on to everybody (the scene's own controller speaks for
  // the master only).
  GameObject* shared = room.Net(a).InstantiateRoomObject("Probe", Vec3(0), kIdentityRotation);
  ASSERT_NE(shared, nullptr);
  room.StepFor(0.1f);
  NetProbe* pa = shared->GetComponent<NetProbe>();
  NetworkView* copy = room.Net(b).FindView(pa->view->ViewId());
  ASSERT_NE(copy, nullptr);
  NetProbe* pb = copy->gameObject().GetComponent<NetProbe>();
  // The first count is taken before any step, the later ones after it, and they include the
  // immediate run. All from Alice gives 1 and then still 1, so her call is not echoed back to her;
  // AllViaServer gives 0 and then 1, because she waits for the server like everybody else.
  struct Case {
    RpcTarget target;
    Client* sender;
    int atOnceOnSender;
    int laterOnA;
    int laterOnB;
  };
  const Case cases[] = {
      // One case a line (clang-format would pack two to a line).
      // clang-format off
      {RpcTarget::All, &a, 1, 1, 1},
      {RpcTarget::AllBuffered, &b, 1, 1, 1},
      {RpcTarget::MasterClient, &b, 0, 1, 0},
      {RpcTarget::MasterClient, &a, 1, 1, 0},
      {RpcTarget::AllViaServer, &a, 0, 1, 1},
      {RpcTarget::AllBufferedViaServer, &b, 0, 1, 1},
      {RpcTarget::Others, &a, 0, 0, 1},
      // clang-format on
  };
  int value = 0;
  for (const Case& c : cases) {
    // Counts are per case. The value also rises with each case, so a late call from an earlier one
    // would fail the value check below.
    pa->calls.clear();
    pb->calls.clear();
    NetProbe* sender = c.sender == &a ? pa : pb;
    sender->view->RPC("RPCNote", c.target, ++value);
    EXPECT_EQ(sender->CountCalls("RPCNote"), c.atOnceOnSender) << "case " << value;
    room.StepFor(0.1f);
    EXPECT_EQ(pa->CountCalls("RPCNote"), c.laterOnA) << "case " << value;
    EXPECT_EQ(pb->CountCalls("RPCNote"), c.laterOnB) << "case " << value;
    const int senderNumber = room.Net(*c.sender).LocalNumber();
    for (auto* p : {pa, pb}) {
      for (const auto& call : p->calls) {
        EXPECT_EQ(call.value, value);
        EXPECT_EQ(call.sender, senderNumber) << "stamped with the sender's number";
      }
    }
  }
}

TEST_F(RoomBasicsTest, TypedArgumentsArriveAndMismatchesAreSkipped) {
  TwoInLobby();
  Probe(a)->view->RPC("RPCVector", RpcTarget::Others, 1.5f, true, Vec3(1, 2, 3));
  Probe(a)->view->RPC("RPCVector", RpcTarget::Others, 7, true, Vec3(1, 2, 3));  // int for a float
  Probe(a)->view->RPC("RPCNote", RpcTarget::Others);                            // missing argument
  room.StepFor(0.1f);
  // One entry for three calls: the int 7 is not converted to a float, and the call without
  // arguments does not run with defaults.
  ASSERT_EQ(Probe(b)->calls.size(), 1u);
  EXPECT_EQ(Probe(b)->calls[0].value, 1007);  // 1.5 + 1000 + 6, truncated
}

TEST_F(RoomBasicsTest, StateStreamsFromTheControllerArriveInOrder) {
  TwoInLobby();
  // About 20 writes are expected in this second; the threshold of 15 leaves some slack and also
  // keeps the loop below from passing on an empty list.
  room.StepFor(1.0f);
  NetProbe* reader = Probe(b);
  ASSERT_GE(reader->streamed.size(), 15u) << "about 20 writes a second";
  for (std::size_t i = 1; i < reader->streamed.size(); ++i) {
    // Each value must be one more than the last, so a lost, repeated or swapped write fails here.
    // The first value is left open, since streaming may have begun before Bob was listening.
    EXPECT_EQ(reader->streamed[i], reader->streamed[i - 1] + 1);
  }
  EXPECT_TRUE(Probe(a)->streamed.empty()) << "the controller (master, room object) only writes";
}

}  // namespace
}  // namespace gb::test

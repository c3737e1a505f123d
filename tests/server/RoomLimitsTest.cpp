// What a room holds is bounded: kept calls and creations (a later joiner is sent all of
// them), room properties (a joiner is sent all of them in one message). Whatever is over
// is refused, counted and told to its sender; the room goes on for everybody else.
#include <gtest/gtest.h>

#include "net/NetProbe.h"
#include "server/RawPeer.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

using server::Refusal;

server::ServerConfig SmallAllowance() {
  server::ServerConfig c;
  // Room: 8 messages, 64 KiB; one player: 4, 20 KiB; no reserve for the master (see
  // RoomReserveTest).
  c.kept = {8, 64 * 1024, 4, 20 * 1024, 0, 0};
  return c;
}

// Alice (master, a real client) in "Lobby" with her probe object; Mallory (hand-driven)
// in the same room.
class RoomLimitsTest : public ::testing::Test {
 protected:
  explicit RoomLimitsTest(server::ServerConfig config = SmallAllowance()) : room({}, config) {
    room.RegisterEverywhere(RegisterProbeContent);
    EXPECT_TRUE(room.ConnectAndJoin(a));
    room.Net(a).LoadLevel("Lobby");
    room.StepFor(0.1f);
    alicesObject = room.Net(a).Instantiate("Probe", Vec3(0), kIdentityRotation)->GetComponent<NetworkView>()->ViewId();
    MalloryJoins();
  }
  void MalloryJoins() { JoinRandomRoom(room, mallory); }
  void Step(float seconds = 0.1f) { StepWith(room, mallory, seconds); }
  wire::Rpc KeptCall(int value, std::size_t padding = 0) {
    // clang-format off
    wire::Rpc call{0, mallory.epoch, alicesObject, static_cast<std::uint8_t>(wire::RpcAudience::OthersBuffered),
                   "RPCNote", {std::int32_t{value}}};
    // clang-format on
    for (std::size_t left = padding; left > 0;) {
      const std::size_t n = std::min<std::size_t>(left, wire::kMaxText);
      call.args.push_back(std::string(n, 'x'));
      left -= n;
    }
    return call;
  }
  std::uint64_t Refused(Refusal r) { return room.Server().Core().Counters().Refused(r); }
  NetProbe* OnAlice() { return room.Net(a).FindView(alicesObject)->gameObject().GetComponent<NetProbe>(); }

  RoomFixture room;
  Client& a = room.AddClient("Alice");
  RawPeer mallory{room.Network()};
  std::uint32_t alicesObject = 0;
};

TEST_F(RoomLimitsTest, KeptCallsPastAPlayersShareAreRefusedToldAndNeverRelayed) {
  ASSERT_EQ(mallory.number, 2);
  for (int i = 1; i <= 6; ++i) mallory.Send(KeptCall(i));
  Step();
  EXPECT_EQ(Refused(Refusal::KeptTooMuch), 2u);
  ASSERT_EQ(mallory.Count<wire::Refused>(), 2);
  const wire::Refused* told = mallory.Last<wire::Refused>();
  EXPECT_EQ(told->refusedKind, static_cast<std::uint8_t>(wire::Kind::Rpc));
  EXPECT_EQ(told->viewId, alicesObject);
  EXPECT_NE(told->message.find("one player may have at most 4"), std::string::npos) << told->message;
  ASSERT_EQ(OnAlice()->calls.size(), 4u) << "what was refused is not relayed either";
  EXPECT_EQ(OnAlice()->calls.back().value, 4);
  EXPECT_FALSE(mallory.disconnected);

  // Alice's share is her own: her object, one more and two calls on it.
  GameObject* item = room.Net(a).Instantiate("Probe", Vec3(0), kIdentityRotation);
  for (int i = 0; i < 2; ++i) item->GetComponent<NetworkView>()->RPC("RPCNote", RpcTarget::AllBuffered, 100 + i);
  Step();
  EXPECT_EQ(Refused(Refusal::KeptTooMuch), 2u);
  // A later joiner gets exactly what was kept.
  Client& late = room.AddClient("Late");
  ASSERT_TRUE(room.ConnectAndJoin(late));
  ASSERT_TRUE(room.StepUntil([&] { return late.scene().Name() == "Lobby" && room.Net(late).FindView(alicesObject); }));
  room.StepFor(0.2f);
  auto* lateCopy = room.Net(late).FindView(alicesObject)->gameObject().GetComponent<NetProbe>();
  EXPECT_EQ(lateCopy->calls.size(), 4u);
  EXPECT_EQ(room.Net(late)
                .FindView(item->GetComponent<NetworkView>()->ViewId())
                ->gameObject()
                .GetComponent<NetProbe>()
                ->calls.size(),
            2u);
}

TEST_F(RoomLimitsTest, BigKeptCallsAreBoundedInBytesAndTheRoomInTotal) {
  const server::Room& kept = *room.Server().Core().FindRoom(room.Net(a).CurrentRoom()->Name());
  // 7 KB calls: Mallory's 20 KiB share takes two.
  for (int i = 1; i <= 4; ++i) mallory.Send(KeptCall(i, 7000));
  Step();
  EXPECT_EQ(Refused(Refusal::KeptTooMuch), 2u);
  EXPECT_EQ(kept.Cache().size(), 3u) << "Alice's creation and two calls";
  EXPECT_LT(kept.KeptBytes(), 16u * 1024u);
  // Second and third players fill the room's eight messages.
  RawPeer trudy(room.Network());
  trudy.Login("1.10", "trudy");
  Step();
  trudy.Send(wire::JoinRandom{{{"ver", std::string("1.10")}}, 20});
  Step(0.2f);
  trudy.Poll();
  for (int i = 0; i < 4; ++i) {
    wire::Rpc call = KeptCall(10 + i);
    call.epoch = trudy.epoch;
    trudy.Send(call);
  }
  Step();
  trudy.Poll();
  // Kept: Alice 1, Mallory 2, Trudy 4, then the room's eight are reached.
  EXPECT_EQ(trudy.Count<wire::Refused>(), 0);
  GameObject* item = room.Net(a).Instantiate("Probe", Vec3(0), kIdentityRotation);
  item->GetComponent<NetworkView>()->RPC("RPCNote", RpcTarget::AllBuffered, 1);
  Step();
  EXPECT_EQ(Refused(Refusal::KeptTooMuch), 3u) << "the room is full: Alice's call is refused";
  EXPECT_EQ(kept.Cache().size(), 8u);
}

TEST_F(RoomLimitsTest, CreationsCountTowardsTheShareAndARefusedOneIsNotMade) {
  for (std::uint32_t i = 1; i <= 5; ++i) {
    mallory.Send(wire::Instantiate{
        0, mallory.epoch, wire::MakeViewId(mallory.number, i), 0, false, 0, "Probe", Vec3(0), Quat(1, 0, 0, 0), {}});
  }
  Step();
  EXPECT_EQ(Refused(Refusal::KeptTooMuch), 1u);
  EXPECT_NE(room.Net(a).FindView(wire::MakeViewId(mallory.number, 4)), nullptr);
  EXPECT_EQ(room.Net(a).FindView(wire::MakeViewId(mallory.number, 5)), nullptr);
  // Destroying one frees its place in the share.
  mallory.Send(wire::Destroy{0, mallory.epoch, wire::MakeViewId(mallory.number, 4)});
  mallory.Send(wire::Instantiate{
      0, mallory.epoch, wire::MakeViewId(mallory.number, 6), 0, false, 0, "Probe", Vec3(0), Quat(1, 0, 0, 0), {}});
  Step();
  EXPECT_EQ(Refused(Refusal::KeptTooMuch), 1u);
  EXPECT_NE(room.Net(a).FindView(wire::MakeViewId(mallory.number, 6)), nullptr);
}

// A room's properties must fit in the "joined" message of every later joiner.
TEST(RoomPropertiesLimitTest, AChangeThatWouldOutgrowTheJoinedMessageIsRefused) {
  struct Case {
    const char* what;
    int changes;
    int keysPerChange;
    std::size_t valueBytes;
  };
  // Each legal on its own; together beyond what one message can carry to a joiner.
  const Case cases[] = {
      {"80 properties from two changes of 40", 2, 40, 4},
      {"three changes of 7 KB", 3, 7, 1000},
  };
  for (const Case& c : cases) {
    RoomFixture room;
    room.RegisterEverywhere(RegisterProbeContent);
    RawPeer master(room.Network());
    master.Login();
    room.StepFor(0.1f);
    master.Send(wire::CreateRoom{"props", 20, true, true, {{"ver", std::string("1.10")}}, {"ver"}, {}});
    room.StepFor(0.1f);
    for (int change = 0; change < c.changes; ++change) {
      wire::SetRoomProps m;
      for (int k = 0; k < c.keysPerChange; ++k)
        m.props[fmt::format("c{}k{}", change, k)] = std::string(c.valueBytes, 'v');
      master.Send(m);
      room.StepFor(0.1f);
    }
    master.Poll();
    EXPECT_EQ(room.Server().Core().Counters().Refused(Refusal::RoomPropsTooLarge), 1u) << c.what;
    ASSERT_EQ(master.Count<wire::Refused>(), 1) << c.what;
    EXPECT_EQ(master.Last<wire::Refused>()->refusedKind, static_cast<std::uint8_t>(wire::Kind::SetRoomProps));
    EXPECT_EQ(master.Count<wire::RoomProps>(), c.changes - 1) << "the refused change went nowhere: " << c.what;

    Client& late = room.AddClient("Late");
    ASSERT_TRUE(room.Connect(late));
    room.Net(late).JoinRoom("props");
    ASSERT_TRUE(room.StepUntil([&] { return room.Net(late).InRoom(); })) << "a joiner is told it joined: " << c.what;
    EXPECT_EQ(room.Net(late).CurrentRoom()->PlayerCount(), 2);
    EXPECT_EQ(room.Server().Core().Counters().notSent, 0u) << c.what;
  }
}

// The master's own client refuses the change before sending it, so its picture of the
// room stays the server's.
TEST(RoomPropertiesLimitTest, TheMastersClientKeepsItsPictureOfTheRoomTrue) {
  RoomFixture room;
  room.RegisterEverywhere(RegisterProbeContent);
  Client& a = room.AddClient("Alice");
  ASSERT_TRUE(room.ConnectAndJoin(a));
  NetRoom& r = *room.Net(a).CurrentRoom();
  NetProperties big;
  for (int k = 0; k < 40; ++k) big["k" + std::to_string(k)] = std::int32_t{k};
  EXPECT_TRUE(r.SetCustomProperties(big));
  NetProperties more;
  for (int k = 40; k < 80; ++k) more["k" + std::to_string(k)] = std::int32_t{k};
  EXPECT_FALSE(r.SetCustomProperties(more));
  EXPECT_EQ(r.Property("k79"), nullptr);
  room.StepFor(0.1f);
  EXPECT_EQ(room.Server().Core().Counters().Refused(Refusal::RoomPropsTooLarge), 0u);
}

TEST(RoomPropertiesLimitTest, ARoomCreatedWithAllItsPropertiesHasNoPlaceForThePluginsSeed) {
  RoomFixture room;
  RawPeer creator(room.Network());
  creator.Login("1.10", "creator");
  room.StepFor(0.1f);
  wire::CreateRoom create;
  create.name = "crowded";
  for (std::uint32_t k = 0; k < wire::kMaxValues; ++k) create.props["k" + std::to_string(k)] = std::int32_t{1};
  create.plugins = {ConstData::GameRoomPluginName};
  creator.Send(create);
  room.StepFor(0.1f);
  creator.Poll();
  EXPECT_EQ(creator.Count<wire::Joined>(), 0);
  ASSERT_EQ(creator.Count<wire::OperationFailed>(), 1);
  EXPECT_NE(creator.Last<wire::OperationFailed>()->message.find("over the limit"), std::string::npos);
  EXPECT_EQ(room.Server().Core().FindRoom("crowded"), nullptr);
}

}  // namespace
}  // namespace gb::test

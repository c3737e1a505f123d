// State streams carry whole numbers and only what changed: a changed value travels in
// the next few sends, everything in a complete send now and then and for a newcomer, and
// a reader keeps the rest; views ask for their own send rate.
#include <gtest/gtest.h>

#include "net/NetProbe.h"
#include "platform/net/TransformSync.h"
#include "platform/net/wire/Codec.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

TEST(StreamCompactionTest, VarintsAndPartialEntriesSurviveTheWireAndLiesDoNot) {
  wire::Streams s{3, 7, 300, {{(5u << 20) | 9, {std::int32_t{-70000}, true}, 0b101, 3}, {12, {false, 2.5f}}}};
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(wire::Encode(s, bytes));
  const wire::Decoded d = wire::Decode(bytes);
  ASSERT_EQ(d.status, wire::DecodeStatus::Ok);
  const auto& back = std::get<wire::Streams>(d.message);
  EXPECT_EQ(back.sequence, 300u);
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[0].present, 0b101u);
  EXPECT_EQ(back.entries[0].total, 3u);
  EXPECT_EQ(back.entries[0].values, s.entries[0].values);
  EXPECT_TRUE(back.entries[1].Complete());
  EXPECT_EQ(back.entries[1].values, s.entries[1].values);
  EXPECT_LT(bytes.size(), 40u) << "a stream message is small";

  std::vector<std::uint8_t> out;
  wire::Streams wrongCount{0, 0, 1, {{12, {std::int32_t{1}}, 0b11, 2}}};
  EXPECT_FALSE(wire::Encode(wrongCount, out)) << "the mask names two values, one is there";
  // A mask naming a value beyond the total, as a foreign writer could send it.
  // clang-format off
  std::vector<std::uint8_t> forged{'G', 'B', wire::kProtocolVersion, static_cast<std::uint8_t>(wire::Kind::Streams),
                                   0, 0, 1, 1, 0, 12, (2 << 1) | 1, 0b100, 0, 2};
  // clang-format on
  EXPECT_EQ(wire::Decode(forged).status, wire::DecodeStatus::Malformed);
  std::vector<std::uint8_t> overlong{'G', 'B', wire::kProtocolVersion, static_cast<std::uint8_t>(wire::Kind::Ping)};
  EXPECT_EQ(wire::Decode(overlong).status, wire::DecodeStatus::Malformed);
  std::vector<std::uint8_t> padded{
      'G', 'B', wire::kProtocolVersion, static_cast<std::uint8_t>(wire::Kind::Streams), 0x80, 0x00, 0, 1, 0, 0};
  EXPECT_EQ(wire::Decode(padded).status, wire::DecodeStatus::Malformed) << "a varint not in its shortest form";
}

class StreamCompactionRoomTest : public ::testing::Test {
 protected:
  StreamCompactionRoomTest() {
    room.RegisterEverywhere([](Client& c) {
      RegisterProbeContent(c);
      c.resources().RegisterPrefab("Mover", [](GameObject& root) {
        root.AddComponent<NetworkView>();
        root.AddComponent<TransformSync>();
      });
    });
    EXPECT_TRUE(room.ConnectAndJoin(a));
    room.Net(a).LoadLevel("Lobby");
    EXPECT_TRUE(room.ConnectAndJoin(b));
    EXPECT_TRUE(room.StepUntil([&] { return b.scene().Name() == "Lobby"; }));
    mover =
        room.Net(a).Instantiate("Mover", Vec3(1.234f, 0.5f, -2.0f), glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0)));
    id = mover->GetComponent<NetworkView>()->ViewId();
    room.StepFor(0.3f);
  }
  TransformSync* Copy(Client& c) { return room.Net(c).FindView(id)->gameObject().GetComponent<TransformSync>(); }
  std::uint64_t BytesTo(Client& c) { return room.Net(c).GetStats().bytesReceived; }

  RoomFixture room;
  Client& a = room.AddClient("Alice");
  Client& b = room.AddClient("Bob");
  GameObject* mover = nullptr;
  std::uint32_t id = 0;
};

TEST_F(StreamCompactionRoomTest, TransformsTravelToACentimetreAndATenthOfADegree) {
  ASSERT_TRUE(Copy(b)->HasReceived());
  EXPECT_NEAR(Copy(b)->NetworkPosition().x, 1.23f, 1e-4f);
  EXPECT_NEAR(Copy(b)->NetworkPosition().y, 0.5f, 1e-4f);
  EXPECT_NEAR(Copy(b)->NetworkPosition().z, -2.0f, 1e-4f);
  const Quat expected = glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0));
  EXPECT_NEAR(std::abs(glm::dot(Copy(b)->NetworkRotation(), expected)), 1.0f, 1e-5f);
  // A rotation that is not about Y alone travels whole.
  const Quat tilted = glm::normalize(Quat(0.9f, 0.3f, 0.2f, 0.1f));
  mover->transform().SetRotation(tilted);
  room.StepFor(0.3f);
  EXPECT_NEAR(std::abs(glm::dot(Copy(b)->NetworkRotation(), tilted)), 1.0f, 1e-5f);
}

TEST_F(StreamCompactionRoomTest, AStillObjectCostsLittleAndANewcomerStillGetsItsState) {
  const std::uint64_t before = BytesTo(b);
  room.StepFor(2.0f);
  const double stillPerSecond = static_cast<double>(BytesTo(b) - before) / 2.0;
  mover->GetComponent<TransformSync>()->SetSynchronizedValues(Vec3(1, 0, 0), 0.0f);
  const std::uint64_t moving = BytesTo(b);
  for (int i = 0; i < 100; ++i) {
    mover->transform().Translate(Vec3(0.02f, 0, 0));
    room.Step(0.02f);
  }
  const double movingPerSecond = static_cast<double>(BytesTo(b) - moving) / 2.0;
  EXPECT_LT(stillPerSecond, movingPerSecond);
  EXPECT_NEAR(Copy(b)->NetworkPosition().x, mover->transform().Position().x, 0.25f);

  // A newcomer never saw the complete state: it is sent again when it joins.
  Client& c = room.AddClient("Carol");
  ASSERT_TRUE(room.ConnectAndJoin(c));
  ASSERT_TRUE(room.StepUntil([&] { return room.Net(c).FindView(id) != nullptr && Copy(c)->HasReceived(); }, 1.0f));
  EXPECT_NEAR(Copy(c)->NetworkPosition().x, mover->transform().Position().x, 0.01f);
}

TEST_F(StreamCompactionRoomTest, AViewIsWrittenAtTheRateItsObserversAskFor) {
  NetworkView* view = mover->GetComponent<NetworkView>();
  EXPECT_EQ(view->SendRate(), 10.0f) << "a transform asks for 10 a second";
  auto sendsIn = [&](float seconds) {
    const std::uint64_t before = room.Net(a).GetStats().messagesSent;
    for (float t = 0; t < seconds; t += 0.02f) {
      mover->transform().Translate(Vec3(0.01f, 0, 0));  // changes every frame
      room.Step(0.02f);
    }
    return room.Net(a).GetStats().messagesSent - before;
  };
  // Asked for 20, it goes with every one of the client's 20 sends a second.
  view->sendRate = 20.0f;
  const auto at20 = sendsIn(1.0f);
  view->sendRate = 0.0f;
  EXPECT_GE(at20, 19u);
  // Counted on the reader: how many states of the mover arrive in a second.
  int read = 0;
  Vec3 last = Copy(b)->NetworkPosition();
  for (float t = 0; t < 1.0f; t += 0.02f) {
    mover->transform().Translate(Vec3(0.01f, 0, 0));
    room.Step(0.02f);
    if (Copy(b)->NetworkPosition() != last) {
      ++read;
      last = Copy(b)->NetworkPosition();
    }
  }
  EXPECT_GE(read, 9);
  EXPECT_LE(read, 11);
}

}  // namespace
}  // namespace gb::test

// A value the wire cannot carry (a float that is not finite) stays with its sender: the
// sender logs it and is not disconnected; what else it sends still arrives.
#include <gtest/gtest.h>

#include <limits>

#include "net/NetProbe.h"
#include "support/LogCapture.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

// Streams a position that may turn into NaN, as a broken simulation would.
class BrokenMover : public Component, public NetObserver {
 public:
  float x = 1.0f;
  int read = 0;
  // The same method writes on the controller and reads on the copies, so both branches must handle
  // the same types in the same order. The reader drops the value and only counts arrivals.
  void OnNetSerialize(NetStream& stream) override {
    if (stream.IsWriting()) {
      stream.SendNext(Vec3(x, 0, 0));
    } else {
      stream.ReceiveNext<Vec3>();
      ++read;
    }
  }
};

TEST(UnsendableValueTest, ANotANumberPositionIsNotSentAndCostsNothingElse) {
  RoomFixture room;
  room.RegisterEverywhere([](Client& c) {
    RegisterProbeContent(c);
    c.resources().RegisterPrefab("Mover", [](GameObject& root) {
      root.AddComponent<NetworkView>();
      root.AddComponent<BrokenMover>();
    });
  });
  Client& a = room.AddClient("Alice");
  Client& b = room.AddClient("Bob");
  ASSERT_TRUE(room.ConnectAndJoin(a));
  room.Net(a).LoadLevel("Lobby");
  ASSERT_TRUE(room.ConnectAndJoin(b));
  ASSERT_TRUE(room.StepUntil([&] { return b.scene().Name() == "Lobby"; }));
  auto* mover = room.Net(a).Instantiate("Mover", Vec3(0), kIdentityRotation)->GetComponent<BrokenMover>();
  const std::uint32_t moverId = mover->gameObject().GetComponent<NetworkView>()->ViewId();
  room.StepFor(0.3f);
  BrokenMover* copy = room.Net(b).FindView(moverId)->gameObject().GetComponent<BrokenMover>();
  // Shows that the stream works while x is finite; without this, an unchanged count later would
  // prove nothing.
  ASSERT_GT(copy->read, 0);

  LogCapture log;
  mover->x = std::numeric_limits<float>::quiet_NaN();
  // The scene's own probe is also streamed by a, so it tells whether one bad view holds up the
  // others.
  NetProbe* controllerOnB = b.scene().FindComponent<NetProbe>();
  const std::size_t streamedBefore = controllerOnB->streamed.size();
  const int readBefore = copy->read;
  // Infinity in a call takes another path than NaN in a stream: the call is dropped with an error,
  // the stream with a warning.
  mover->gameObject().GetComponent<NetworkView>()->RPC("RPCNote", RpcTarget::Others,
                                                       std::numeric_limits<float>::infinity());
  // Long enough for several sends of the mover, so the single warning expected below shows that
  // repeats are suppressed.
  room.StepFor(0.5f);
  EXPECT_TRUE(room.Net(a).InRoom()) << "the sender is not disconnected";
  EXPECT_EQ(room.Server().Core().Counters().Refused(server::Refusal::Malformed), 0u);
  EXPECT_EQ(copy->read, readBefore) << "the broken state is not sent";
  EXPECT_GT(controllerOnB->streamed.size(), streamedBefore) << "the master's other stream still arrives";
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "holds a value the wire refuses"), 1) << "logged once, not per tick";
  EXPECT_EQ(log.CountContaining(LogLevel::Error, "not finite; not sent"), 1) << "the call";

  // The view must recover by itself once its value is finite, with no rejoin or new object.
  mover->x = 2.0f;
  room.StepFor(0.3f);
  EXPECT_GT(copy->read, readBefore) << "sent again once it is sendable";
}

}  // namespace
}  // namespace gb::test

// A seat kept over a lost link keeps what its room sends meanwhile, up to a limit: past it
// the seat is given up at the next pump, long before its grace runs out (the others hear
// that the player left), and the session's secret no longer takes it back.
#include <gtest/gtest.h>

#include <string>

#include "server/RawPeer.h"

namespace gb::test {
namespace {

TEST(KeptSeatLimitTest, ASeatThatMissesMoreThanItMayKeepIsGivenUpAtTheNextPump) {
  server::ServerConfig config;
  config.missedBytes = 2048;
  RoomFixture room({}, config);
  RawPeer victim{room.Network()};
  RawPeer other{room.Network()};
  victim.Login();
  other.Login("1.10", "other-token");
  StepWith(room, victim, 0.1f);
  victim.Send(wire::CreateRoom{"kept", 20, true, true, {}, {}, {}});
  StepWith(room, victim, 0.1f);
  other.Send(wire::JoinRoom{"kept"});
  StepWith(room, other, 0.1f);
  ASSERT_NE(victim.number, 0);
  ASSERT_NE(other.number, 0);
  const std::string secret = victim.Last<wire::AuthOk>()->resumeSecret;
  const std::uint64_t received = victim.reliableReceived;
  victim.Cut();
  StepWith(room, other, 1.5f);
  ASSERT_EQ(room.Server().Core().Counters().seatsKept, 1u);

  // Each rename reaches the away seat as a kept packet of about 80 bytes: 30 of them are
  // more than 2 KiB. The grace (20 s) is far off.
  for (int i = 0; i < 30; ++i) {
    other.Send(wire::SetNickname{std::string(60, 'a') + std::to_string(i)});
    StepWith(room, other, 0.02f);
  }
  StepWith(room, other, 0.1f);
  EXPECT_EQ(room.Server().Core().Counters().seatsGivenUp, 1u);
  const wire::PlayerLeft* left = other.Last<wire::PlayerLeft>();
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->number, victim.number);

  RawPeer back{room.Network()};
  back.Send(wire::Resume{"1.10", secret, received});
  StepWith(room, back, 0.2f);
  EXPECT_EQ(back.Count<wire::Resumed>(), 0);
  EXPECT_TRUE(back.disconnected);
}

}  // namespace
}  // namespace gb::test

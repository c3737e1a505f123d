/*
 * Runs two real clients and one raw peer against a room, then checks the text of the status line.
 * Each call reports rates and counts since the call before it, so the order of calls matters.
 */
#include "server/ServerStatus.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "server/RawPeer.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

TEST(ServerStatusTest, TheLineGivesRoomsPlayersRatesAndRefusalsOfItsPeriod) {
  RoomFixture room;
  Client& a = room.AddClient("Alice");
  Client& b = room.AddClient("Bob");
  server::ServerStatus status;
  // The result is dropped: this call only starts the period that the next one reports.
  status.Line(room.Server().Core(), room.Network().Now());
  ASSERT_TRUE(room.ConnectAndJoin(a));
  ASSERT_TRUE(room.ConnectAndJoin(b));
  RawPeer stranger(room.Network());
  room.StepFor(0.1f);
  // No Hello was sent, so both requests are refused, yet the peer counts as the third connection.
  stranger.Send(wire::JoinRandom{});
  stranger.Send(wire::JoinRandom{});
  room.StepFor(0.1f);
  room.Network().Advance(10.0);
  const auto& c = room.Server().Core().Counters();
  const std::string line = status.Line(room.Server().Core(), room.Network().Now());
  EXPECT_NE(line.find("1 rooms, 2 players, 3 connections"), std::string::npos) << line;
  // Dividing by the whole clock works only if the period began at time zero.
  EXPECT_NE(line.find(fmt::format("{:.0f} messages in/s", static_cast<double>(c.messagesIn) / room.Network().Now())),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("2 logins"), std::string::npos) << line;
  EXPECT_NE(line.find("refused: not logged in 2"), std::string::npos) << line;
  // The next line counts only its own period.
  room.Network().Advance(10.0);
  const std::string quiet = status.Line(room.Server().Core(), room.Network().Now());
  EXPECT_NE(quiet.find("0 logins; refused: none"), std::string::npos) << quiet;
}

}  // namespace
}  // namespace gb::test

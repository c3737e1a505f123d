// End to end over a bad network: a real `gasbound server`, a lossy and slow relay of our
// own in between (2 % loss each way, 50 ms plus up to 10 ms), and `gasbound match` as its
// own process with its bot clients. Every client goes through one hit-point history and
// sees one winner, and no hit of the game's own clients is refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "netprocess/UdpRelay.h"
#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"

namespace gb::test {
namespace {

TEST(RelayMatchProcessTest, BotsBehindALossySlowRelayAgreeOnEveryHitAndOneWinner) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gb_relay_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Child server(
      {GasboundBinary(), "server", "--port", "0", "--db", (dir / "accounts.db").string(), "--log-level", "warning"});
  ASSERT_TRUE(server.Started());
  const std::uint16_t port = server.ListeningPort();
  ASSERT_NE(port, 0);
  UdpRelay relay(port, 0.02, 50.0, 10.0, 1668);
  ASSERT_NE(relay.Port(), 0);

  Child match({GasboundBinary(), "match", "--server", "127.0.0.1:" + std::to_string(relay.Port()), "--room",
               "relay-test", "--players", "3", "--seed", "1684", "--countdown", "3", "--zone-delay", "2",
               "--zone-speed", "10", "--bound", "120"});
  const std::string line = match.ReadLine();
  EXPECT_EQ(match.Wait(240.0), 0) << line;
  EXPECT_NE(line.find("\"agree\":true"), std::string::npos) << line;
  EXPECT_NE(line.find("\"refusedHits\":0"), std::string::npos) << line;
  EXPECT_NE(line.find("\"foreignPlayers\":0"), std::string::npos) << line;
  EXPECT_EQ(line.find("\"winner\":0"), std::string::npos) << "one winner: " << line;
  EXPECT_EQ(line.find("\"fault\""), std::string::npos) << line;

  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace gb::test

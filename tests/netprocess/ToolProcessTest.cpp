// The tools that talk to a server, run as their own processes the way a newcomer runs
// them: a wrong address is named at once, not after minutes of retries.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"

namespace gb::test {
namespace {

TEST(ToolProcessTest, MatchAgainstAServerThatIsNotThereSaysSoAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  // A port nobody listens on.
  Child match({test::GasboundBinary(), "match", "--server", "127.0.0.1:9", "--players", "2"}, true);
  std::string said;
  EXPECT_TRUE(match.ReadUntil("no answer from 127.0.0.1:9", &said));
  EXPECT_NE(said.find("is `gasbound server` running there"), std::string::npos) << said;
  EXPECT_EQ(match.Wait(20.0), 1);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0);
}

}  // namespace
}  // namespace gb::test

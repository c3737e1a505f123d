// The secret that takes a kept seat back: issued with each login, spent by each resume,
// compared whole, never written to the log, and no way in for anyone who lacks it.
#include <gtest/gtest.h>

#include <cstdio>

#include "server/RawPeer.h"
#include "support/LogCapture.h"

namespace gb::test {
namespace {

std::string Hex(const std::string& bytes) {
  std::string out;
  char two[3];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

class ResumeSecretTest : public ::testing::Test {
 protected:
  // The victim: logged in, seated, then its link cut and noticed by the server.
  void SeatAndCut() {
    victim.Login();
    StepWith(room, victim, 0.1f);
    victim.Send(wire::CreateRoom{});
    StepWith(room, victim, 0.1f);
    ASSERT_NE(victim.number, 0);
    const wire::AuthOk* ok = victim.Last<wire::AuthOk>();
    ASSERT_NE(ok, nullptr);
    secret = ok->resumeSecret;
    ASSERT_EQ(secret.size(), wire::kResumeSecretBytes);
    received = victim.reliableReceived;
    victim.Cut();
    StepWith(room, other, 1.5f);
    ASSERT_EQ(room.Server().Core().Counters().seatsKept, 1u);
  }
  // A new connection that asks for a seat with `with`.
  std::unique_ptr<RawPeer> Resume(const std::string& with) {
    auto peer = std::make_unique<RawPeer>(room.Network());
    peer->Send(wire::Resume{"1.10", with, received});
    StepWith(room, *peer, 0.2f);
    return peer;
  }

  LogCapture log;
  RoomFixture room;
  RawPeer victim{room.Network()};
  RawPeer other{room.Network()};
  std::string secret;
  std::uint64_t received = 0;
};

TEST_F(ResumeSecretTest, OnlyTheWholeSecretTakesTheSeatAndOnlyOnce) {
  ASSERT_NO_FATAL_FAILURE(SeatAndCut());
  std::string oneBitOff = secret;
  oneBitOff[31] = static_cast<char>(oneBitOff[31] ^ 1);
  struct Case {
    const char* what;
    std::string with;
  };
  const Case refused[] = {
      {"one bit off", oneBitOff},
      {"cut short", secret.substr(0, 16)},
      {"empty", ""},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    auto peer = Resume(c.with);
    EXPECT_EQ(peer->Count<wire::Resumed>(), 0);
    ASSERT_NE(peer->Last<wire::AuthFailed>(), nullptr);
    EXPECT_TRUE(peer->disconnected);
  }
  EXPECT_EQ(room.Server().Core().Counters().resumesRefused, 3u);

  auto back = Resume(secret);
  const wire::Resumed* r = back->Last<wire::Resumed>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->localNumber, victim.number);
  EXPECT_EQ(r->resumeSecret.size(), wire::kResumeSecretBytes);
  EXPECT_NE(r->resumeSecret, secret) << "a resume spends the secret and issues another";

  // The spent secret opens nothing, the new one is the session's now.
  auto replay = Resume(secret);
  EXPECT_EQ(replay->Count<wire::Resumed>(), 0);
  EXPECT_TRUE(replay->disconnected);
  EXPECT_FALSE(back->disconnected);
  EXPECT_EQ(room.Server().Core().Counters().resumes, 1u);
}

TEST_F(ResumeSecretTest, ALoggedInPeerCannotResumeAndNoSecretIsLogged) {
  ASSERT_NO_FATAL_FAILURE(SeatAndCut());
  other.Login("1.10", "other-token");
  StepWith(room, other, 0.2f);
  const std::string othersSecret = other.Last<wire::AuthOk>()->resumeSecret;
  other.Send(wire::Resume{"1.10", secret, received});
  StepWith(room, other, 0.2f);
  EXPECT_EQ(other.Count<wire::Resumed>(), 0);
  EXPECT_EQ(room.Server().Core().Counters().resumes, 0u);
  auto back = Resume(secret);
  ASSERT_NE(back->Last<wire::Resumed>(), nullptr);
  const std::string fresh = back->Last<wire::Resumed>()->resumeSecret;
  for (const auto& line : log.Lines()) {
    for (const std::string& s : {secret, othersSecret, fresh}) {
      EXPECT_EQ(line.text.find(Hex(s)), std::string::npos) << line.text;
      EXPECT_EQ(line.text.find(s.substr(0, 8)), std::string::npos) << line.text;
    }
  }
}

TEST_F(ResumeSecretTest, AResumeForAnotherGameVersionIsRefused) {
  ASSERT_NO_FATAL_FAILURE(SeatAndCut());
  auto peer = std::make_unique<RawPeer>(room.Network());
  peer->Send(wire::Resume{"0.99", secret, received});
  StepWith(room, *peer, 0.2f);
  EXPECT_EQ(peer->Count<wire::Resumed>(), 0);
  EXPECT_TRUE(peer->disconnected);
  // The seat is still there for the right client.
  auto back = Resume(secret);
  EXPECT_NE(back->Last<wire::Resumed>(), nullptr);
}

}  // namespace
}  // namespace gb::test

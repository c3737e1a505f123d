/*
 * Checks which hits, owner calls and master announcements a client accepts, judged by who sent
 * them. The fixture registers a roster callback with the client's HitAuthority, and the tests then
 * pass sender numbers straight to the Accept methods, with no network in between. Refusals add to
 * one running count, and their log lines are throttled per sender, so the order of calls within a
 * test matters to both. The last two tests cover the roster's lifetime and a flood of refusals
 * from one player.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Client.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "rules/GameLayers.h"
#include "rules/HitAuthority.h"
#include "rules/RemoteCalls.h"
#include "support/LogCapture.h"

namespace gb {
namespace {

// Player 3's character; the roster of this client counts player 5 out.
constexpr int kVictim = 3;

struct RosterStub : Component {};

class HitAuthorityTest : public ::testing::Test {
 protected:
  HitAuthorityTest() {
    client.scenes().Register("Arena", [](Scene&) {});
    client.scenes().LoadSceneNow("Arena");
    roster = client.scene().CreateObject("Roster")->AddComponent<RosterStub>();
    // The callback reads the set at the time of each call. The set already holds player 5 here,
    // since member initialisers run before the constructor's body.
    authority().SetRoster(*roster, [this](int player) { return countedOut.count(player) > 0; });
  }
  HitAuthority& authority() { return HitAuthority::Of(client); }

  Client client;
  RosterStub* roster = nullptr;
  std::set<int> countedOut{5};
};

TEST_F(HitAuthorityTest, KillerIdMustMatchWhoSentTheHit) {
  // `from` is the killer id the message claims. In the rows below a positive one is a player, -1
  // gas, -2 a fall, -3 a removal, and -1000 and lower are monsters. A sender of 0 or -1 stands for
  // a call made on this client, which skips the sender rules but not the check of the damage type.
  struct Case {
    int victim;
    int sender;
    int from;
    int type;
    bool accepted;
    const char* why;
  };
  const std::vector<Case> cases{
      {kVictim, 4, 4, 0, true, "a player's own shot"},
      {kVictim, 4, 4, 1, true, "a player's own gas-type damage"},
      {kVictim, 4, 6, 0, false, "a kill claimed for another player"},
      {kVictim, 3, 4, 0, false, "the victim crediting somebody else"},
      {kVictim, 3, -1, 1, true, "gas from the owner's own client"},
      {kVictim, 4, -1, 1, false, "gas sent by another client"},
      {kVictim, 3, -2, 1, true, "the owner's fall"},
      {kVictim, 4, -2, 0, false, "a fall sent by another client"},
      {kVictim, 3, -1000, 0, true, "a monster shot on the victim's client"},
      {kVictim, 3, -1234, 0, true, "another monster id"},
      {kVictim, 4, -1000, 0, false, "a monster shot sent by another client"},
      {5, 4, -3, 0, true, "removal of a player this roster counts out"},
      {5, 5, -3, 0, true, "the removed player's own copy"},
      {kVictim, 4, -3, 0, false, "removal of a player this roster still waits for"},
      {kVictim, 3, -3, 0, false, "even from the owner"},
      {kVictim, 4, 0, 0, false, "killer id 0 names nobody"},
      {kVictim, 3, -4, 0, false, "no meaning between -4 and -999"},
      {kVictim, 3, -999, 0, false, "the last id before monsters"},
      {kVictim, 4, 4, 2, false, "an unknown damage type"},
      {kVictim, 4, 4, -1, false, "a negative damage type"},
      {kVictim, 0, 7, 0, true, "made on this client outside a room"},
      {kVictim, -1, -3, 1, true, "made on this client outside a room, number -1"},
      {kVictim, 0, 7, 5, false, "an unknown damage type, even locally"},
  };
  test::LogCapture log;
  int refused = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(authority().AcceptHit(c.victim, c.sender, c.from, c.type), c.accepted) << c.why;
    // The expected total grows with the refused rows and is compared after every row, so a
    // miscount is pinned to the row that caused it: 0, 0, then 1 at the third row and 2 at the
    // fourth.
    refused += c.accepted ? 0 : 1;
    EXPECT_EQ(authority().Refused(), refused) << c.why << ": every refusal counted";
  }
  // Only the third row has sender 4 with killer id 6. It is also sender 4's first refusal, so it
  // comes before the throttle could shorten that sender's lines.
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, std::string(calls::character::Hit::kName) +
                                                       " on player 3 refused: sent by player 4, killer id 6"),
            1);
}

TEST_F(HitAuthorityTest, HealsAndSkinsOnlyFromTheOwner) {
  test::LogCapture log;
  EXPECT_TRUE(authority().AcceptOwnerCall(kVictim, kVictim, calls::character::Heal::kName));
  EXPECT_FALSE(authority().AcceptOwnerCall(kVictim, 4, calls::character::Heal::kName));
  EXPECT_FALSE(authority().AcceptOwnerCall(kVictim, 4, calls::character::ChangeSkin::kName));
  EXPECT_TRUE(authority().AcceptOwnerCall(kVictim, 0, calls::character::ChangeSkin::kName)) << "a local call";
  // The two calls from player 4 count; the owner's own and the one with sender 0 do not.
  EXPECT_EQ(authority().Refused(), 2);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, std::string(calls::character::ChangeSkin::kName) +
                                                       " on player 3 refused: sent by player 4, not the owner"),
            1);
}

TEST_F(HitAuthorityTest, AnnouncementsOnlyFromWhoWasMasterWhenSent) {
  test::LogCapture log;
  // The first argument says whether the sender was master when the call was sent, the second is
  // the sender's number. Sender 0 passes below even with false.
  EXPECT_TRUE(authority().AcceptMasterCall(true, 4, calls::match::KillAllNotJoinedPlayers::kName));
  EXPECT_FALSE(authority().AcceptMasterCall(false, 4, calls::match::KillAllNotJoinedPlayers::kName));
  EXPECT_TRUE(authority().AcceptMasterCall(false, 0, calls::match::DangerRoom::kName)) << "a local call";
  EXPECT_EQ(authority().Refused(), 1);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, std::string(calls::match::KillAllNotJoinedPlayers::kName) +
                                                       " refused: sent by player 4, who was not the master"),
            1);
}

TEST_F(HitAuthorityTest, WithoutARosterNobodyIsCountedOut) {
  test::LogCapture log;
  // Removal of player 5 by killer id -3 is accepted only while a roster counts that player out, so
  // this one hit, repeated through the test, shows whether a roster is in force.
  ASSERT_TRUE(authority().AcceptHit(5, 4, -3, 0));
  client.scene().Destroy(&roster->gameObject());
  client.Tick(0.02f);
  EXPECT_FALSE(authority().AcceptHit(5, 4, -3, 0)) << "the roster's scene object is gone";
  RosterStub* other = client.scene().CreateObject("Other")->AddComponent<RosterStub>();
  // This roster counts everybody out, so the answers below depend only on whether it is still
  // registered.
  authority().SetRoster(*other, [](int) { return true; });
  authority().ClearRoster(*roster);  // a stale owner clears nothing
  EXPECT_TRUE(authority().AcceptHit(5, 4, -3, 0));
  // The roster's current owner does clear it, and the same hit is refused again.
  authority().ClearRoster(*other);
  EXPECT_FALSE(authority().AcceptHit(5, 4, -3, 0));
}

// Refusals are logged against their sender through the client's NetClient: a flood of
// them from one player costs the first lines and a count, every one is still counted,
// and another player's first refusals are still logged in full.
TEST_F(HitAuthorityTest, OnePlayersFloodOfRefusalsIsLoggedInBrief) {
  const PeerLogThrottle& throttle = client.Get<NetClient>().PeerLog();
  // The limit is taken from the throttle itself, so the counts below follow it if it is changed.
  // They need it to be at most the 40 refusals sent.
  const auto limit = static_cast<int>(throttle.GetLimits().fullLines);
  struct Flood {
    const char* what;
    std::function<bool()> send;
  };
  // The four kinds come from all three Accept methods and share sender 4, which shows that they
  // draw on one allowance per player and not one per kind of refusal.
  const std::vector<Flood> floods{
      {"a kill claimed for another player", [&] { return authority().AcceptHit(kVictim, 4, 6, 0); }},
      {"an unknown damage type", [&] { return authority().AcceptHit(kVictim, 4, 4, 9); }},
      {"a heal from a non-owner",
       [&] { return authority().AcceptOwnerCall(kVictim, 4, calls::character::Heal::kName); }},
      {"an announcement from a non-master",
       [&] { return authority().AcceptMasterCall(false, 4, calls::match::DangerRoom::kName); }},
  };
  test::LogCapture log;
  constexpr int kRounds = 10;
  for (int i = 0; i < kRounds; ++i) {
    for (const Flood& f : floods) EXPECT_FALSE(f.send()) << f.what;
  }
  // 10 rounds of 4 refusals make 40.
  const int sent = kRounds * static_cast<int>(floods.size());
  EXPECT_EQ(authority().Refused(), sent) << "every refusal counted";
  EXPECT_EQ(throttle.Count(4), static_cast<std::uint64_t>(sent));
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "sent by player 4"), limit);
  // Refusals past the limit are still written, at Debug level: with a limit of 5, for example, 5
  // warnings and 35 debug lines.
  EXPECT_EQ(log.CountContaining(LogLevel::Debug, "sent by player 4"), sent - limit);

  EXPECT_FALSE(authority().AcceptHit(kVictim, 6, 7, 0));
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "sent by player 6"), 1) << "player 6 has lines of its own";

  // A refusal outside any remote call is this client's own: never held back.
  for (int i = 0; i < limit + 5; ++i) authority().Refuse("local check failed");
  // Five more than the limit, so a throttle applied to local refusals would show up as missing
  // warnings.
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "local check failed"), limit + 5);

  // Eleven seconds of ticks let the throttle's interval run out, so that it writes the summary of
  // what it held back.
  for (int i = 0; i < 11; ++i) client.Tick(1.0f);
  // The text stops after the first digit of the seconds, so the match does not hang on the exact
  // length of the interval.
  EXPECT_EQ(log.CountContaining(LogLevel::Warning,
                                fmt::format("Player 4: {} more refused messages in the last 1", sent - limit)),
            1);
  // The flood's 40, one from player 6 and the limit + 5 local ones: throttling shortens the log,
  // never the count.
  EXPECT_EQ(authority().Refused(), sent + 1 + limit + 5);
}

}  // namespace
}  // namespace gb

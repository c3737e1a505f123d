// What the server checks in a login beside the account: the hello's own version against
// the login's, nicknames that could spoof other players' screens, and the health check's
// logins, which take no player's place.
#include <gtest/gtest.h>

#include "server/RawPeer.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

// Checks logins, nickname changes and health check connections against the server of a
// RoomFixture. RawPeer sends hand-built wire messages, so a test can send a hello that contradicts
// itself or holds broken text. Each test sends, lets StepWith run the server and the peer, and
// then reads the answers with Count and Last; some also look at the server's rooms, its accounts
// or another client's view. HelloOf builds the hellos, with the nickname apart from the account's
// user name.
wire::Hello HelloOf(const std::string& nickname, const std::string& user, const std::string& version,
                    const std::string& platform = "Linux", const std::string& token = "t") {
  // The hello's own version is fixed at 1.10 and `version` goes into the login parameters alone,
  // so passing "1.09" makes the two disagree. "pass" has to stay second in the list, because the
  // table test replaces it by index.
  return wire::Hello{"1.10",
                     nickname,
                     1,
                     {{"user", user}, {"pass", token}, {"version", version}, {"platform", platform}, {"mode", "0"}}};
}

TEST(LoginChecksTest, AHelloThatDisagreesWithItsLoginOrAnUnsafeNicknameIsRefusedWithTheCause) {
  struct Case {
    const char* name;
    wire::Hello hello;
    const char* cause;  // empty: logs in
  };
  // A cause is searched for as a part of the message, so "U+0085" is enough. In the last case the
  // nickname is clean and the user name holds the escape, which shows that both names are checked.
  const Case cases[] = {
      {"plain", HelloOf("Alice", "Alice", "1.10"), ""},
      {"other scripts", HelloOf("Zo\xc3\xab \xe5\xb0\x8f\xe6\x98\x8e", "Zoe", "1.10"), ""},
      {"versions disagree", HelloOf("Bob", "Bob", "1.09"),
       "The login's version (1.09) is not the game's version (1.10)"},
      {"a C0 control", HelloOf("Bob\x07", "Bob", "1.10"), "Nickname refused: it holds the control character U+0007"},
      {"a C1 control", HelloOf("a\xc2\x85z", "a", "1.10"), "U+0085"},
      {"a right-to-left override", HelloOf("evil\xe2\x80\xaetxt", "evil", "1.10"), "U+202E, which reorders"},
      {"not UTF-8", HelloOf("bad\xff", "bad", "1.10"), "not valid UTF-8"},
      {"the stored name unsafe", HelloOf("Carol", "Car\x1b[2Jol", "1.10"), "U+001B"},
  };
  // One server for the whole table, so the account count at the end covers all eight cases: the
  // two with an empty cause make one account each, the six refused ones none.
  RoomFixture room;
  int token = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawPeer peer(room.Network());
    wire::Hello h = c.hello;
    // Index 1 is "pass". A token of its own for each case keeps a login from meeting the account
    // of an earlier one.
    h.authParams[1].second = "token-" + std::to_string(++token);
    peer.Send(h);
    StepWith(room, peer, 0.1f);
    if (c.cause[0] == '\0') {
      EXPECT_EQ(peer.Count<wire::AuthOk>(), 1);
      continue;
    }
    EXPECT_EQ(peer.Count<wire::AuthOk>(), 0);
    // The peer must be told the cause before it is cut off, so both the message and the disconnect
    // are checked.
    ASSERT_NE(peer.Last<wire::AuthFailed>(), nullptr);
    EXPECT_NE(peer.Last<wire::AuthFailed>()->message.find(c.cause), std::string::npos)
        << peer.Last<wire::AuthFailed>()->message;
    EXPECT_TRUE(peer.disconnected);
  }
  EXPECT_EQ(room.Accounts().AccountCount(), 2) << "a refused login makes no account";
}

TEST(LoginChecksTest, ANicknameChangedToAnUnsafeOneIsRefusedAndTheRoomKeepsTheOld) {
  RoomFixture room;
  Client& a = room.AddClient("Alice");
  ASSERT_TRUE(room.ConnectAndJoin(a));
  RawPeer peer(room.Network());
  peer.Send(HelloOf("Bob", "Bob", "1.10"));
  StepWith(room, peer, 0.1f);
  peer.Send(wire::JoinRoom{room.Net(a).CurrentRoom()->Name()});
  StepWith(room, peer, 0.2f);
  ASSERT_EQ(peer.Count<wire::Joined>(), 1);
  // This name comes after the login, so the check made on the hello cannot catch it; the change
  // needs its own.
  peer.Send(wire::SetNickname{"Bob\xe2\x80\xae"});
  StepWith(room, peer, 0.2f);
  ASSERT_NE(peer.Last<wire::Refused>(), nullptr);
  EXPECT_NE(peer.Last<wire::Refused>()->message.find("U+202E"), std::string::npos);
  // Looked up in Alice's client and not in the server, since what the other players see is what
  // matters.
  const NetPlayer* bob = room.Net(a).FindPlayer(peer.number);
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(bob->nickname, "Bob");
}

// The check logs in as platform "probe" and gets a passing account that is never stored;
// that must not become a way round the players' limits.
TEST(LoginChecksTest, AHealthChecksLoginsTakeNoPlayersSeatAndNoMoreThanItNeeds) {
  RoomFixture room;
  Client& a = room.AddClient("Alice");
  ASSERT_TRUE(room.ConnectAndJoin(a));
  const std::string playersRoom = room.Net(a).CurrentRoom()->Name();
  // Keeps the earlier connections open while the next one logs in; the third has to meet two that
  // are still there.
  std::vector<std::unique_ptr<RawPeer>> probes;
  for (int i = 0; i < 3; ++i) {
    // Same host, different ports and tokens: the address is what the three have in common, and the
    // limit goes by it.
    probes.push_back(std::make_unique<RawPeer>(room.Network(), "10.0.0.9:" + std::to_string(4000 + i)));
    probes.back()->Send(HelloOf("probe", "probe", "1.10", "probe", "probe-token-" + std::to_string(i)));
    StepWith(room, *probes.back(), 0.1f);
  }
  EXPECT_EQ(probes[0]->Count<wire::AuthOk>(), 1);
  EXPECT_EQ(probes[1]->Count<wire::AuthOk>(), 1);
  EXPECT_EQ(probes[2]->Count<wire::AuthOk>(), 0) << "a third check connection from one host";
  RawPeer& probe = *probes[0];

  struct Case {
    const char* name;
    std::function<void()> send;
  };
  const Case refused[] = {
      {"a random join",
       [&] {
         probe.Send(wire::JoinRandom{{}, 0});
       }},
      {"joining a players' room", [&] { probe.Send(wire::JoinRoom{playersRoom}); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // Counted before each request, so every case must add exactly one failure of its own.
    const int failed = probe.Count<wire::OperationFailed>();
    c.send();
    StepWith(room, probe, 0.1f);
    EXPECT_EQ(probe.Count<wire::OperationFailed>(), failed + 1);
    EXPECT_EQ(probe.Count<wire::Joined>(), 0);
  }
  // Seen from the players' side: Alice is still alone in her room.
  EXPECT_EQ(room.Net(a).CurrentRoom()->PlayerCount(), 1);

  // Its own room is hidden and holds two, whatever it asks for; players cannot join it.
  probe.Send(wire::CreateRoom{"check-room", 20, true, true, {}, {}, {}});
  StepWith(room, probe, 0.1f);
  ASSERT_EQ(probe.Count<wire::Joined>(), 1);
  const server::Room* made = room.Server().Core().FindRoom("check-room");
  ASSERT_NE(made, nullptr);
  // The request asked for a visible room for 20; the server made it hidden and for 2.
  EXPECT_FALSE(made->isVisible);
  EXPECT_EQ(made->maxPlayers, 2);
  RawPeer player(room.Network());
  player.Send(HelloOf("Dave", "Dave", "1.10"));
  StepWith(room, player, 0.1f);
  // Dave asks by the exact name while one of the two seats is free, so neither the hiding nor a
  // full room explains the refusal. The second probe takes that seat just after.
  player.Send(wire::JoinRoom{"check-room"});
  StepWith(room, player, 0.1f);
  EXPECT_EQ(player.Count<wire::Joined>(), 0);
  probes[1]->Send(wire::JoinRoom{"check-room"});
  StepWith(room, *probes[1], 0.1f);
  EXPECT_EQ(probes[1]->Count<wire::Joined>(), 1) << "the check's second connection joins it";
  // Two probes logged in as well, yet they add nothing to the count.
  EXPECT_EQ(room.Accounts().AccountCount(), 2) << "only Alice and Dave";
}

}  // namespace
}  // namespace gb::test

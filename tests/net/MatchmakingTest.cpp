/*
 * Plays out random matchmaking and the hand-over of the master role between several clients that
 * one RoomFixture steps together. Create puts a client into a new room and returns its name, while
 * TryJoin makes a single random attempt and returns either that name or the failure code, so a
 * test tells by comparing strings which room was found. Requests complete only through stepping,
 * so results are read after StepUntil or StepFor. Player numbers follow join order, and the
 * expected numbers and masters rest on it.
 */
#include <gtest/gtest.h>

#include "net/NetProbe.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

struct JoinOutcome {
  std::string room;  // empty when the random join failed
  int code = 0;
};

// Connects only when needed, so the same client can try again after a refusal. `version` serves
// both as the login version and as the room filter.
JoinOutcome TryJoin(RoomFixture& f, Client& c, const std::string& version = "1.10") {
  NetClient& net = f.Net(c);
  if (!net.IsConnected()) {
    EXPECT_TRUE(f.Connect(c, version));
  }
  JoinOutcome out;
  bool failed = false;
  // The handler writes to locals by reference, so it has to be removed before this function
  // returns; a later failure would otherwise write to dead variables.
  const EventHandle h = net.joinRandomFailed.Add([&](int code, const std::string&) {
    failed = true;
    out.code = code;
  });
  net.JoinRandomRoom(NetProperties{{"ver", version}}, 20);
  // The wait itself is not checked. If neither outcome arrives, `room` stays empty and `code`
  // stays 0, so a caller expecting a refusal must check the code as well as the name.
  f.StepUntil([&] { return failed || net.InRoom(); });
  net.joinRandomFailed.Remove(h);
  if (net.InRoom()) out.room = net.CurrentRoom()->Name();
  return out;
}

// A room whose "ver" property is `version` (the server logs in only its own version, so
// an older client's room is made by a client of this version naming the older one).
std::string Create(RoomFixture& f, Client& c, const std::string& version = "1.10", int max_players = 20) {
  NetClient& net = f.Net(c);
  if (!net.IsConnected()) {
    EXPECT_TRUE(f.Connect(c));
  }
  RoomOptions o = RoomFixture::GameRoomOptions(version);
  o.maxPlayers = max_players;
  net.CreateRoom("", o);
  f.StepUntil([&] { return net.InRoom(); });
  return net.InRoom() ? net.CurrentRoom()->Name() : "";
}

TEST(MatchmakingTest, RandomJoinHonoursVersionPlayerLimitAndOpenFlag) {
  struct Case {
    const char* what;
    std::string hostVersion;
    int maxPlayers;
    bool close;
    bool joinable;
  };
  const Case cases[] = {
      {"open room of the same version", "1.10", 20, false, true},
      {"room of another version", "1.09", 20, false, false},
      {"closed room", "1.10", 20, true, false},
      {"room with another player limit", "1.10", 2, false, false},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps the room of an earlier case from matching this search.
    RoomFixture f;
    Client& host = f.AddClient("Host");
    Client& joiner = f.AddClient("Joiner");
    const std::string name = Create(f, host, c.hostVersion, c.maxPlayers);
    ASSERT_FALSE(name.empty()) << c.what;
    if (c.close) {
      ASSERT_TRUE(f.Net(host).CurrentRoom()->SetIsOpen(false));
      // Gives the closing time to take effect before the joiner searches.
      f.StepFor(0.1f);
    }
    const JoinOutcome got = TryJoin(f, joiner);
    if (c.joinable) {
      EXPECT_EQ(got.room, name) << c.what;
      EXPECT_EQ(f.Net(joiner).CurrentRoom()->PlayerCount(), 2) << c.what;
    } else {
      EXPECT_TRUE(got.room.empty()) << c.what;
      EXPECT_EQ(got.code, 32760) << c.what;
      EXPECT_EQ(f.Net(joiner).State(), NetState::ConnectedToMaster) << "still able to create: " << c.what;
    }
  }
}

TEST(MatchmakingTest, FullRoomIsNeverJoinedAndNumbersCountUp) {
  RoomFixture f;
  std::vector<Client*> clients;
  for (int i = 0; i < 21; ++i) clients.push_back(&f.AddClient("P" + std::to_string(i)));
  const std::string first = Create(f, *clients[0]);
  for (int i = 1; i < 20; ++i) {
    ASSERT_EQ(TryJoin(f, *clients[i]).room, first);
    // The creator holds number 1, so client 1 gets 2 and client 19 gets 20.
    EXPECT_EQ(f.Net(*clients[i]).LocalNumber(), i + 1);
  }
  EXPECT_EQ(f.Net(*clients[0]).CurrentRoom()->PlayerCount(), 20);
  EXPECT_TRUE(TryJoin(f, *clients[20]).room.empty());
  // One leaves; the next joiner takes the free place but not the old number.
  f.Net(*clients[5]).LeaveRoom();
  f.StepFor(0.1f);
  EXPECT_EQ(TryJoin(f, *clients[20]).room, first);
  // Numbers 1 to 20 are used up and client 5 gave back 6, yet the newcomer gets 21. Its earlier
  // refusal used no number.
  EXPECT_EQ(f.Net(*clients[20]).LocalNumber(), 21);
}

TEST(MatchmakingTest, TwoClientsFailingAtOnceEachCreateTheirOwnRoom) {
  RoomFixture f;
  Client& a = f.AddClient("A");
  Client& b = f.AddClient("B");
  ASSERT_TRUE(f.Connect(a));
  ASSERT_TRUE(f.Connect(b));
  int failures = 0;
  for (Client* c : {&a, &b}) {
    NetClient& net = f.Net(*c);
    net.joinRandomFailed.Add([&f, &net, &failures](int, const std::string&) {
      ++failures;
      net.CreateRoom("", RoomFixture::GameRoomOptions());
    });
    // Both searches are issued before any step, so neither client can find a room made by the
    // other.
    net.JoinRandomRoom(NetProperties{{"ver", "1.10"}}, 20);
  }
  ASSERT_TRUE(f.StepUntil([&] { return f.Net(a).InRoom() && f.Net(b).InRoom(); }));
  EXPECT_EQ(failures, 2);
  EXPECT_NE(f.Net(a).CurrentRoom()->Name(), f.Net(b).CurrentRoom()->Name());
  EXPECT_TRUE(f.Net(a).IsMasterClient());
  EXPECT_TRUE(f.Net(b).IsMasterClient());
}

TEST(MatchmakingTest, MasterMovesToTheLowestNumberAndTakesOverRoomObjects) {
  RoomFixture f;
  f.RegisterEverywhere(RegisterProbeContent);
  Client& a = f.AddClient("A");
  Client& b = f.AddClient("B");
  Client& c = f.AddClient("C");
  Client& d = f.AddClient("D");
  ASSERT_TRUE(f.ConnectAndJoin(a));
  f.Net(a).LoadLevel("Lobby");
  for (Client* cl : {&b, &c, &d}) ASSERT_TRUE(f.ConnectAndJoin(*cl));
  ASSERT_TRUE(f.StepUntil([&] { return d.scene().Name() == "Lobby"; }));
  std::vector<int> switches;
  // A, B, C and D joined in that order as 1, 2, 3 and 4, so the switches seen by C should be 2 and
  // then 3.
  f.Net(c).masterClientSwitched.Add([&](const NetPlayer& p) { switches.push_back(p.number); });
  bool masterSeenInLeftCallback = false;
  f.Net(b).playerLeftRoom.Add([&](const NetPlayer&) { masterSeenInLeftCallback = f.Net(b).IsMasterClient(); });

  // The master's connection drops (its process went away).
  f.RemoveClient(a);
  ASSERT_TRUE(f.StepUntil([&] { return f.Net(b).IsMasterClient(); }));
  EXPECT_TRUE(masterSeenInLeftCallback) << "the new master knows it when the departure is reported";
  EXPECT_EQ(f.Net(c).MasterClient()->number, 2);
  EXPECT_EQ(f.Net(d).CurrentRoom()->PlayerCount(), 3);

  // The scene's room object is now written by B and read by the others.
  NetProbe* onC = c.scene().FindComponent<NetProbe>();
  // Discards what C read while A was writing, so anything found afterwards was streamed by the new
  // master.
  onC->streamed.clear();
  f.StepFor(0.5f);
  EXPECT_FALSE(onC->streamed.empty());
  EXPECT_TRUE(b.scene().FindComponent<NetProbe>()->view->IsMine());

  f.Net(b).LeaveRoom();
  ASSERT_TRUE(f.StepUntil([&] { return f.Net(c).IsMasterClient(); }));
  EXPECT_EQ(switches, (std::vector<int>{2, 3}));
  EXPECT_FALSE(f.Net(d).IsMasterClient());
}

}  // namespace
}  // namespace gb::test

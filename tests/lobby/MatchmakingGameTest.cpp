// Matchmaking as the menu runs it: random join of an open room of this version with a
// free place, else a new room whose master takes it to the prepare room.
#include <gtest/gtest.h>

#include <map>

#include "common/ConstData.h"
#include "lobby/LobbyRoom.h"
#include "lobby/MainUI.h"
#include "match/CommonNetwork.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetRoom.h"
#include "platform/ui/Label.h"

namespace gb::test {
namespace {

// A bare room-service client (no scenes): logs in and makes or joins rooms by hand.
class Peer {
 public:
  Peer(LobbyRoom& room, const std::string& name) : room_(room), client_(ClientOptions{name, 99}) {
    client_.scenes().Register("Empty", [](Scene&) {});
    client_.scenes().LoadSceneNow("Empty");
    net().UseLoopback(room.Server().Network());
    net().SetNickName(name);
    AuthValues auth;
    auth.AddAuthParameter("user", name);
    auth.AddAuthParameter("pass", "peer-token-" + name);
    auth.AddAuthParameter("version", ConstData::Version);
    auth.AddAuthParameter("platform", "Linux");
    auth.AddAuthParameter("mode", "0");
    net().SetAuthValues(auth);
    net().ConnectUsingSettings(ConstData::Version);
  }
  NetClient& net() { return client_.Get<NetClient>(); }
  Client& client() { return client_; }

 private:
  LobbyRoom& room_;
  Client client_;
};

struct Peers {
  LobbyRoom& room;
  std::vector<std::unique_ptr<Peer>> list;
  Peer& Add(const std::string& name) { return *list.emplace_back(std::make_unique<Peer>(room, name)); }
  void Step() {
    room.Step();
    for (auto& p : list) p->client().Tick(0.02f);
    room.Server().Pump();
  }
  bool Until(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) Step();
    return done();
  }
};

TEST(MatchmakingGameTest, FirstClientCreatesTheRoomAndTakesItToThePrepareRoom) {
  LobbyRoom room;
  GameClient& ann = room.Add("ann");
  std::string joined_text;
  ann.net().joinedRoom.Add([&] { joined_text = LobbyRoom::Menu(ann).infoText->Text(); });
  ASSERT_TRUE(room.LoginToPrepareRoom(ann, "Ann"));
  EXPECT_EQ(joined_text, "<Color=Green>Joined room</Color> with 1 Player(s)");
  EXPECT_TRUE(ann.net().IsMasterClient());
  const NetRoom* r = ann.net().CurrentRoom();
  EXPECT_EQ(r->MaxPlayers(), ConstData::MaxPlayer);
  ASSERT_NE(r->Property("ver"), nullptr);
  EXPECT_EQ(NetValueToString(*r->Property("ver")), "1.10");
  EXPECT_NE(r->Property(ConstData::MapSeedProperty), nullptr) << "the room plug-in gave it its seed";
  // A second player joins it and is brought to its scene.
  GameClient& ben = room.Add("ben");
  ASSERT_TRUE(room.LoginToPrepareRoom(ben, "Ben"));
  EXPECT_EQ(ben.net().CurrentRoom()->Name(), r->Name());
  EXPECT_FALSE(ben.net().IsMasterClient());
}

TEST(MatchmakingGameTest, FullClosedAndOtherVersionRoomsAreNeverJoined) {
  LobbyRoom room;
  Peers peers{room};
  // A room of another version, a closed room, and a full room of this version.
  Peer& old = peers.Add("old");
  ASSERT_TRUE(peers.Until([&] { return old.net().IsConnectedAndReady(); }));
  RoomOptions other = CommonNetwork::GameRoomOptions();
  other.customRoomProperties["ver"] = std::string("1.09");
  old.net().CreateRoom("", other);
  Peer& shut = peers.Add("shut");
  ASSERT_TRUE(peers.Until([&] { return shut.net().IsConnectedAndReady(); }));
  CommonNetwork::CreateRoom(shut.net());
  ASSERT_TRUE(peers.Until([&] { return shut.net().InRoom(); }));
  shut.net().CurrentRoom()->SetIsOpen(false);
  Peer& host = peers.Add("host");
  ASSERT_TRUE(peers.Until([&] { return host.net().IsConnectedAndReady(); }));
  CommonNetwork::CreateRoom(host.net());
  ASSERT_TRUE(peers.Until([&] { return host.net().InRoom(); }));
  for (int i = 1; i < ConstData::MaxPlayer; ++i) {
    Peer& p = peers.Add("fill" + std::to_string(i));
    ASSERT_TRUE(peers.Until([&] { return p.net().IsConnectedAndReady(); }));
    p.net().JoinRoom(host.net().CurrentRoom()->Name());
    ASSERT_TRUE(peers.Until([&] { return p.net().InRoom(); })) << i;
  }
  ASSERT_EQ(host.net().CurrentRoom()->PlayerCount(), ConstData::MaxPlayer);
  peers.Step();

  GameClient& ann = room.Add("ann");
  ASSERT_TRUE(room.Login(ann, "Ann"));
  ASSERT_TRUE(peers.Until([&] { return ann.SceneName() == "PrepareRoom"; }));
  const std::string mine = ann.net().CurrentRoom()->Name();
  for (Peer* p : {&old, &shut, &host}) EXPECT_NE(mine, p->net().CurrentRoom()->Name());
  EXPECT_EQ(ann.net().CurrentRoom()->PlayerCount(), 1);
  EXPECT_TRUE(ann.net().IsMasterClient());
}

TEST(MatchmakingGameTest, TwoSimultaneousFailedJoinsMakeTwoRooms) {
  LobbyRoom room;
  GameClient& ann = room.Add("ann");
  GameClient& ben = room.Add("ben");
  int failed = 0;
  for (GameClient* c : {&ann, &ben}) c->net().joinRandomFailed.Add([&](int, const std::string&) { ++failed; });
  ASSERT_TRUE(room.Login(ann, "Ann"));
  ASSERT_TRUE(room.Login(ben, "Ben"));
  ASSERT_TRUE(room.StepUntil([&] { return ann.SceneName() == "PrepareRoom" && ben.SceneName() == "PrepareRoom"; }));
  EXPECT_EQ(failed, 2);
  EXPECT_NE(ann.net().CurrentRoom()->Name(), ben.net().CurrentRoom()->Name());
  EXPECT_TRUE(ann.net().IsMasterClient());
  EXPECT_TRUE(ben.net().IsMasterClient());
}

// Two windows on one preferences folder are one account: the second plays in a prepare
// room of its own instead of beside the first, and a third player still joins the first.
TEST(MatchmakingGameTest, ASecondWindowOfTheSameDeviceGetsARoomOfItsOwn) {
  LobbyRoom room;
  GameClient& first = room.Add("first", "pc");
  ASSERT_TRUE(room.LoginToPrepareRoom(first, "Ann"));
  GameClient& second = room.Add("second", "pc");
  ASSERT_TRUE(room.LoginToPrepareRoom(second, "Ann"));
  EXPECT_EQ(first.net().UserId(), second.net().UserId());
  EXPECT_NE(first.net().CurrentRoom()->Name(), second.net().CurrentRoom()->Name());
  EXPECT_EQ(second.net().CurrentRoom()->PlayerCount(), 1);
  GameClient& ben = room.Add("ben");
  ASSERT_TRUE(room.LoginToPrepareRoom(ben, "Ben"));
  EXPECT_EQ(ben.net().CurrentRoom()->Name(), first.net().CurrentRoom()->Name());
}

// Room groups keep runs apart on one server: a client meets only clients of its own
// group, and a player without one never lands in a group's room (nor the reverse).
TEST(MatchmakingGameTest, AClientMeetsOnlyClientsOfItsRoomGroup) {
  LobbyRoom room;
  struct Case {
    const char* name;
    const char* group;
  };
  const Case cases[] = {{"ann", "run-a"}, {"ben", "run-b"}, {"cat", ""},
                        {"dan", "run-a"}, {"eve", ""},      {"fay", "run-b"}};
  std::map<std::string, GameClient*> by_name;
  for (const Case& c : cases) {
    GameClient& client = room.Add(c.name);
    CommonNetwork::GroupOf(client.client()) = c.group;
    ASSERT_TRUE(room.LoginToPrepareRoom(client, c.name)) << c.name;
    by_name[c.name] = &client;
  }
  for (const Case& a : cases) {
    for (const Case& b : cases) {
      const bool same_room =
          by_name[a.name]->net().CurrentRoom()->Name() == by_name[b.name]->net().CurrentRoom()->Name();
      EXPECT_EQ(same_room, std::string(a.group) == b.group) << a.name << " and " << b.name;
    }
  }
  const NetValue* group = by_name["ann"]->net().CurrentRoom()->Property("group");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(NetValueToString(*group), "run-a");
}

}  // namespace
}  // namespace gb::test

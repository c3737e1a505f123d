/*
 * Plays a small networked room in one process and checks what the server does with messages a
 * well-behaved client would not send. The fixture seats two real clients and one raw peer; a test
 * has the raw peer send hand-built wire messages, steps the room, then compares the server's
 * refusal counters with what the clients' probe objects recorded. Forbidden requests are dropped
 * and counted while the sender stays connected, whereas undecodable bytes end the sender's
 * connection. Calls that pass are checked for who they reach and for the sender number and master
 * flag the server puts on them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/ConstData.h"
#include "net/NetProbe.h"
#include "server/RawPeer.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

using server::Refusal;

// Alice (master) and Bob play in "Lobby"; Alice owns a probe object that streams.
// Mallory, a hand-driven peer, joins the same room and misbehaves.
class TrustTest : public ::testing::Test {
 protected:
  // The order matters. Alice joins first and so becomes master with number 1, which the tests rely
  // on when they write 1u << 20 or compare an owner with 1. The level is loaded before Bob joins,
  // and his scene is awaited before the probe is created. Mallory joins last and gets number 3.
  TrustTest() {
    room.RegisterEverywhere(RegisterProbeContent);
    EXPECT_TRUE(room.ConnectAndJoin(a));
    room.Net(a).LoadLevel("Lobby");
    EXPECT_TRUE(room.ConnectAndJoin(b));
    EXPECT_TRUE(room.StepUntil([&] { return b.scene().Name() == "Lobby"; }));
    alicesObject = room.Net(a).Instantiate("Probe", Vec3(0), kIdentityRotation)->GetComponent<NetworkView>()->ViewId();
    JoinRandomRoom(room, mallory);
  }
  void Step(float seconds = 0.1f) { StepWith(room, mallory, seconds); }
  // Looks the view up in Bob's client, so a test sees what reached another player and not what the
  // sender holds. Gives null when Bob has no such view; callers that expect the object dereference
  // the result directly.
  NetProbe* OnBob(std::uint32_t id) {
    NetworkView* v = room.Net(b).FindView(id);
    return v ? v->gameObject().GetComponent<NetProbe>() : nullptr;
  }
  // The counter runs for the life of the server and starts fresh with each test's fixture. Compare
  // with an earlier reading when several steps share a reason.
  std::uint64_t Refused(Refusal r) { return room.Server().Core().Counters().Refused(r); }

  // Must stay the first member: the initialisers of a, b and mallory below use it, and members are
  // built in declaration order and destroyed in reverse.
  RoomFixture room;
  Client& a = room.AddClient("Alice");
  Client& b = room.AddClient("Bob");
  RawPeer mallory{room.Network()};
  std::uint32_t alicesObject = 0;
};

// Guards the fixture itself. Mallory joins a random room, so Bob counting three players shows that
// it is the same room.
TEST_F(TrustTest, MalloryIsInTheRoom) {
  ASSERT_EQ(mallory.number, 3);
  EXPECT_EQ(room.Net(b).CurrentRoom()->PlayerCount(), 3);
}

TEST_F(TrustTest, RefusedMessagesAreCountedAndTheOthersNeverNotice) {
  // A view id carries its creator's player number above the low 20 bits. Mallory's is (3 << 20) |
  // 1 = 3145729, inside her own range, so the case using it can only fail for the room-object
  // flag. The next one, (1 << 20) | 77 = 1048653, falls in Alice's range and is not in use.
  const std::uint32_t mine = (static_cast<std::uint32_t>(mallory.number) << 20) | 1;
  const std::uint32_t alicesRange = (1u << 20) | 77;
  struct Case {
    const char* what;
    Refusal reason;
    std::function<void()> send;
  };
  // Each case's lambda on one line where it fits (clang-format would open every one).
  // clang-format off
  const Case cases[] = {
      {"room object by a non-master", Refusal::NotMaster,
       [&] {
         mallory.Send(wire::Instantiate{0, mallory.epoch, mine, 0, true, 0, "Probe", Vec3(0), Quat(1, 0, 0, 0), {}});
       }},
      {"creation in another player's id range", Refusal::BadViewId,
       [&] {
         // Same message with the room-object flag off, which leaves the id's range as the only
         // thing wrong with it.
         mallory.Send(
             wire::Instantiate{0, mallory.epoch, alicesRange, 0, false, 0, "Probe", Vec3(0), Quat(1, 0, 0, 0), {}});
       }},
      {"room property change by a non-master", Refusal::NotMaster,
       [&] { mallory.Send(wire::SetRoomProps{{{ConstData::MapSeedProperty, 1}}, true, false, false, true}); }},
      {"room scene load by a non-master", Refusal::NotMaster,
       [&] { mallory.Send(wire::LoadScene{0, "Arena", mallory.epoch + 1}); }},
      {"stream of another player's object", Refusal::NotController,
       [&] {
         // The value is negative on purpose: the checks after the loop require streamed values on
         // Bob's side to be above zero, so a leaked -5 would show.
         mallory.Send(wire::Streams{0, mallory.epoch, 1, {{alicesObject, {std::int32_t{-5}}}}},
                      wire::Channel::Unreliable);
       }},
      {"stream of the master's scene object", Refusal::NotController,
       [&] { mallory.Send(wire::Streams{0, mallory.epoch, 2, {{1, {std::int32_t{-5}}}}}, wire::Channel::Unreliable); }},
      {"destroy of another player's object", Refusal::NotController,
       [&] { mallory.Send(wire::Destroy{0, mallory.epoch, alicesObject}); }},
      {"taking another player's object", Refusal::NotController,
       [&] { mallory.Send(wire::Ownership{0, mallory.epoch, alicesObject, mallory.number}); }},
      // Whoever held the match controller would write its stream and announce for the room.
      {"taking the room's scene object by a non-master", Refusal::NotMaster,
       [&] { mallory.Send(wire::Ownership{0, mallory.epoch, 1, mallory.number}); }},
      {"call to all on the room's scene object by a non-master", Refusal::MasterOnlyCall,
       [&] { mallory.Send(wire::Rpc{0, mallory.epoch, 1, 0, "RPCNote", {std::int32_t{-1}}}); }},
      {"kept call to all on the room's scene object by a non-master", Refusal::MasterOnlyCall,
       [&] { mallory.Send(wire::Rpc{0, mallory.epoch, 1, 1, "RPCNote", {std::int32_t{-2}}}); }},
      {"call through the server on the room's scene object by a non-master", Refusal::MasterOnlyCall,
       [&] { mallory.Send(wire::Rpc{0, mallory.epoch, 1, 3, "RPCNote", {std::int32_t{-3}}}); }},
      {"kept call through the server on the room's scene object by a non-master", Refusal::MasterOnlyCall,
       [&] { mallory.Send(wire::Rpc{0, mallory.epoch, 1, 4, "RPCNote", {std::int32_t{-4}}}); }},
      {"call for an unknown view", Refusal::UnknownView,
       [&] { mallory.Send(wire::Rpc{0, mallory.epoch, 5u << 20, 0, "RPCNote", {std::int32_t{1}}}); }},
      {"message over the size limit", Refusal::TooLarge,
       [&] {
         // Alice's object takes calls from other players, so size is the only ground for refusal
         // here. Ten strings of 1000 characters make the arguments alone at least 10000 bytes.
         wire::Rpc big{0, mallory.epoch, alicesObject, 0, "RPCNote", {}};
         for (int i = 0; i < 10; ++i) big.args.push_back(std::string(1000, 'x'));
         mallory.Send(big);
       }},
      {"unknown message kind", Refusal::UnknownKind,
       [&] { mallory.SendBytes({'G', 'B', wire::kProtocolVersion, 99, 0}); }},
      {"server-only message kind", Refusal::UnknownKind, [&] { mallory.Send(wire::Left{}); }},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Several cases share a reason, NotMaster and NotController among them, so each one is judged
    // by the change in the counter and not by its total. The step between sending and reading lets
    // the server handle the message first.
    const std::uint64_t before = Refused(c.reason);
    c.send();
    Step();
    EXPECT_EQ(Refused(c.reason), before + 1) << c.what;
    // A refusal must not cost the connection, or the remaining cases would have no sender.
    EXPECT_FALSE(mallory.disconnected) << c.what;
  }
  // Nobody else saw any of it.
  NetProbe* copy = OnBob(alicesObject);
  ASSERT_NE(copy, nullptr) << "Alice's object still exists";
  EXPECT_EQ(room.Net(b).FindView(alicesObject)->OwnerNumber(), room.Net(a).LocalNumber());
  EXPECT_TRUE(copy->calls.empty());
  for (int v : copy->streamed) EXPECT_GT(v, 0) << "only Alice's stream values";
  for (int v : b.scene().FindComponent<NetProbe>()->streamed) EXPECT_GT(v, 0);
  // The calls sent to view 1 carried -1 to -4; none may have run on either client's scene object.
  for (Client* cl : {&a, &b}) EXPECT_TRUE(cl->scene().FindComponent<NetProbe>()->calls.empty()) << cl->Name();
  EXPECT_EQ(b.scene().Name(), "Lobby");
  EXPECT_EQ(a.scene().Name(), "Lobby");
  EXPECT_NE(room.Net(b).CurrentRoom()->Property(ConstData::MapSeedProperty), nullptr);
  // 1 is the value Mallory tried to set, so the seed must be something else for this check to mean
  // anything.
  EXPECT_NE(NetValueAsInt(*room.Net(b).CurrentRoom()->Property(ConstData::MapSeedProperty)), 1);
  EXPECT_TRUE(room.Net(b).CurrentRoom()->IsOpen());
  // Owner 0 means the scene object belongs to no particular player, so the refused take-over left
  // it as it was.
  for (Client* cl : {&a, &b}) EXPECT_EQ(room.Net(*cl).FindView(1)->OwnerNumber(), 0) << cl->Name();
  for (Client* cl : {&a, &b}) {
    EXPECT_EQ(room.Net(*cl).FindView(mine), nullptr);
    EXPECT_EQ(room.Net(*cl).FindView(alicesRange), nullptr);
  }
  // The refused take-over was corrected for Mallory alone.
  bool corrected = false;
  // The last ownership message for this view decides the result, since each match overwrites the
  // flag. It must name player 1, Alice.
  for (const auto& d : mallory.received) {
    if (auto* o = std::get_if<wire::Ownership>(&d.message); o && o->viewId == alicesObject) corrected = o->owner == 1;
  }
  EXPECT_TRUE(corrected);
}

TEST_F(TrustTest, TheServerStampsTheSendersNumber) {
  // Mallory claims to be Alice.
  mallory.Send(wire::Rpc{room.Net(a).LocalNumber(), mallory.epoch, alicesObject, 0, "RPCNote", {std::int32_t{9}}});
  Step();
  NetProbe* copy = OnBob(alicesObject);
  ASSERT_EQ(copy->calls.size(), 1u);
  EXPECT_EQ(copy->calls[0].sender, mallory.number);
}

// The room's scene object carries the master's announcements; created room objects
// (monsters, pickups) take calls from everybody, and anyone may ask the master.
TEST_F(TrustTest, OnlyTheMasterAnnouncesThroughTheRoomsSceneObjects) {
  GameObject* item = room.Net(a).InstantiateRoomObject("Probe", Vec3(0), kIdentityRotation);
  const std::uint32_t itemId = item->GetComponent<NetworkView>()->ViewId();
  Step();
  NetProbe* controllerOnA = a.scene().FindComponent<NetProbe>();
  NetProbe* controllerOnB = b.scene().FindComponent<NetProbe>();
  ASSERT_TRUE(controllerOnA->view->IsSceneView());
  EXPECT_FALSE(controllerOnB->view->RequestOwnership()) << "the scene's own object is the master's to give";
  EXPECT_EQ(controllerOnB->view->OwnerNumber(), 0);
  // Counts how often the server passed a given call on to Mallory. The argument count is tested
  // before args[0] is read, and std::get throws if that argument is not a 32-bit integer, so use
  // it only for views whose calls carry one.
  auto received = [&](std::uint32_t view, int value) {
    int n = 0;
    for (const auto& d : mallory.received) {
      if (auto* r = std::get_if<wire::Rpc>(&d.message); r && r->viewId == view && r->args.size() == 1) {
        n += std::get<std::int32_t>(r->args[0]) == value ? 1 : 0;
      }
    }
    return n;
  };

  // Four calls with distinct values, so each can be traced to its sender: 1 and 4 go to the
  // created room object from non-masters, 2 asks the master through the scene object, 3 is the
  // master's own kept announcement.
  OnBob(itemId)->view->RPC("RPCNote", RpcTarget::All, 1);
  controllerOnB->view->RPC("RPCNote", RpcTarget::MasterClient, 2);
  controllerOnA->view->RPC("RPCNote", RpcTarget::AllBuffered, 3);
  mallory.Send(wire::Rpc{0, mallory.epoch, itemId, 0, "RPCNote", {std::int32_t{4}}});
  Step();
  // Sorted because the calls come from different senders and their order of arrival is not what is
  // being tested.
  auto values = [](NetProbe* probe) {
    std::vector<int> out;
    for (const auto& call : probe->calls) out.push_back(call.value);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(values(item->GetComponent<NetProbe>()), (std::vector<int>{1, 4}))
      << "non-masters call on a created room object";
  EXPECT_EQ(received(itemId, 1), 1);
  EXPECT_EQ(values(controllerOnA), (std::vector<int>{2, 3})) << "a non-master asks the master; the master announces";
  for (const auto& call : controllerOnA->calls) {
    if (call.value == 2) {
      EXPECT_EQ(call.sender, room.Net(b).LocalNumber());
    }
  }
  // Bob's own request, 2, is absent: a call to the master does not run on the caller's copy.
  EXPECT_EQ(values(controllerOnB), (std::vector<int>{3}));
  EXPECT_EQ(received(1, 3), 1);
  EXPECT_EQ(Refused(Refusal::MasterOnlyCall), 0u);

  // Bob's announcement runs on his own copy only; nobody else hears of it.
  controllerOnB->view->RPC("RPCNote", RpcTarget::All, 5);
  Step();
  EXPECT_EQ(Refused(Refusal::MasterOnlyCall), 1u);
  EXPECT_EQ(values(controllerOnA), (std::vector<int>{2, 3}));
  EXPECT_EQ(received(1, 5), 0);

  // When the master goes, the new one announces.
  room.Net(a).LeaveRoom();
  // Mastership moves only once the server has handled the departure, so a call made before this
  // wait could still be refused.
  ASSERT_TRUE(room.StepUntil([&] { return room.Net(b).IsMasterClient(); }));
  controllerOnB->view->RPC("RPCNote", RpcTarget::All, 6);
  Step();
  mallory.Poll();
  EXPECT_EQ(received(1, 6), 1);
  // Still 1, the refusal from Bob's earlier attempt: the same call from the same player now passes
  // because he is master.
  EXPECT_EQ(Refused(Refusal::MasterOnlyCall), 1u);
}

// Whether a call came from the master is the server's word, kept with a kept call: a
// later joiner learns who was master when it was sent, not who is master now.
TEST_F(TrustTest, TheServerStampsWhetherTheSenderWasTheMaster) {
  NetProbe* controllerOnB = b.scene().FindComponent<NetProbe>();
  // Mallory claims to be the master, on an object that takes her calls.
  wire::Rpc forged{0, mallory.epoch, alicesObject, 0, "RPCNote", {std::int32_t{1}}};
  forged.fromMaster = true;
  mallory.Send(forged);
  // She asks the master, as anyone may.
  wire::Rpc ask{0, mallory.epoch, 1, 2, "RPCNote", {std::int32_t{2}}};
  ask.fromMaster = true;
  mallory.Send(ask);
  a.scene().FindComponent<NetProbe>()->view->RPC("RPCNote", RpcTarget::AllBuffered, 3);
  Step();
  ASSERT_EQ(OnBob(alicesObject)->calls.size(), 1u);
  EXPECT_FALSE(OnBob(alicesObject)->calls[0].fromMaster);
  const auto& onA = a.scene().FindComponent<NetProbe>()->calls;
  ASSERT_EQ(onA.size(), 2u);
  // Compares two booleans: the flag must be true for Alice's 3 and false for Mallory's 2, although
  // both messages reached the same object.
  for (const auto& call : onA) EXPECT_EQ(call.fromMaster, call.value == 3) << call.value;
  ASSERT_EQ(controllerOnB->calls.size(), 1u);
  EXPECT_TRUE(controllerOnB->calls[0].fromMaster);

  // Alice leaves; Bob is master now. Carol comes later and gets Alice's kept call.
  const int alice = room.Net(a).LocalNumber();
  room.Net(a).LeaveRoom();
  ASSERT_TRUE(room.StepUntil([&] { return room.Net(b).IsMasterClient(); }));
  Client& c = room.AddClient("Carol");
  ASSERT_TRUE(room.ConnectAndJoin(c));
  ASSERT_TRUE(room.StepUntil(
      [&] { return c.scene().Name() == "Lobby" && !c.scene().FindComponent<NetProbe>()->calls.empty(); }));
  // A reference to the live list, not a copy, so the later size check sees it grow from one call
  // to two.
  const auto& onCarol = c.scene().FindComponent<NetProbe>()->calls;
  ASSERT_EQ(onCarol.size(), 1u);
  EXPECT_EQ(onCarol[0].value, 3);
  EXPECT_EQ(onCarol[0].sender, alice);
  EXPECT_TRUE(onCarol[0].fromMaster) << "the replay carries the stamp of when it was kept";
  // A call Bob makes now, as master, is stamped so; Mallory's never.
  controllerOnB->view->RPC("RPCNote", RpcTarget::All, 4);
  mallory.Send(wire::Rpc{0, mallory.epoch, 1, 2, "RPCNote", {std::int32_t{5}}});
  Step();
  ASSERT_EQ(onCarol.size(), 2u);
  EXPECT_TRUE(onCarol[1].fromMaster);
  // Bob's list is now 3 from Alice, 4 from himself and 5 from Mallory, which makes index 2 her
  // request.
  ASSERT_EQ(controllerOnB->calls.size(), 3u);
  EXPECT_EQ(controllerOnB->calls[2].value, 5);
  EXPECT_FALSE(controllerOnB->calls[2].fromMaster);
}

TEST_F(TrustTest, FloodsPastTheRateLimitAreDropped) {
  const auto& config = room.Server().Core().Config();
  // Twice the burst, so about half must be dropped even if the whole allowance is free.
  const int flood = static_cast<int>(config.messageBurst) * 2;
  for (int i = 0; i < flood; ++i) {
    mallory.Send(wire::Rpc{0, mallory.epoch, alicesObject, 0, "RPCNote", {std::int32_t{i}}});
  }
  // The step is short so that little new allowance builds up meanwhile. The bounds leave slack for
  // what does: with a burst of 300, 600 messages are sent, at least 200 must be refused and at
  // most 350 may reach Bob.
  Step(0.04f);
  EXPECT_GE(Refused(Refusal::RateLimited), static_cast<std::uint64_t>(flood) / 3);
  EXPECT_LE(OnBob(alicesObject)->calls.size(), static_cast<std::size_t>(config.messageBurst) + 50);
  EXPECT_FALSE(mallory.disconnected);
}

TEST_F(TrustTest, MalformedMessageCostsOnlyTheSendersConnection) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> truncated;
  wire::Encode(wire::Rpc{0, mallory.epoch, alicesObject, 0, "RPCNote", {std::int32_t{1}}}, truncated);
  // Cutting a valid encoding keeps the header and the start of the body intact, so decoding fails
  // only when it runs out of bytes.
  truncated.resize(truncated.size() - 2);
  // sender, epoch and sequence (varints), then an entry count of 256.
  std::vector<std::uint8_t> hugeCount = {
      'G', 'B', wire::kProtocolVersion, static_cast<std::uint8_t>(wire::Kind::Streams), 0, 0, 1, 0x00, 0x01};
  std::vector<std::uint8_t> badBool;
  wire::Encode(wire::SetRoomProps{}, badBool);
  badBool[6] = 7;  // the open flag, after the empty property count
  const Case cases[] = {
      {"truncated body", truncated},
      {"count beyond the bytes", hugeCount},
      {"bool that is neither 0 nor 1", badBool},
      {"bytes after the message",
       [&] {
         // A complete, valid ping with one byte too many: it is caught only if the decoder insists
         // on using up its input.
         std::vector<std::uint8_t> v;
         wire::Encode(wire::Ping{1}, v);
         v.push_back(0);
         return v;
       }()},
  };
  for (const Case& c : cases) {
    // A new room for each case, because the sender is disconnected by the end and the malformed
    // count is expected to be exactly 1.
    RoomFixture f;
    f.RegisterEverywhere(RegisterProbeContent);
    Client& honest = f.AddClient("Honest");
    ASSERT_TRUE(f.ConnectAndJoin(honest));
    RawPeer raw(f.Network());
    // Login has to be handled before the join is sent, since a join from a peer that has not
    // logged in is refused.
    raw.Login();
    f.StepFor(0.1f);
    raw.Poll();
    raw.Send(wire::JoinRandom{{{"ver", std::string("1.10")}}, 20});
    f.StepFor(0.1f);
    raw.Poll();
    // Proves the peer was really in the room. Without it, the later count of 1 would also hold for
    // a peer that never joined.
    ASSERT_EQ(f.Net(honest).CurrentRoom()->PlayerCount(), 2) << c.what;
    raw.SendBytes(c.bytes);
    f.StepFor(0.1f);
    raw.Poll();
    EXPECT_TRUE(raw.disconnected) << c.what;
    EXPECT_EQ(f.Server().Core().Counters().Refused(Refusal::Malformed), 1u) << c.what;
    EXPECT_EQ(f.Net(honest).CurrentRoom()->PlayerCount(), 1) << "the sender left the room: " << c.what;
    EXPECT_TRUE(f.Net(honest).InRoom()) << c.what;
  }
}

TEST_F(TrustTest, NothingButALoginBeforeLoggingIn) {
  // Connected but never logged in; the step gives the connection time to come up before anything
  // is sent.
  RawPeer stranger(room.Network());
  Step();
  stranger.Send(wire::JoinRandom{{}, 0});
  stranger.Send(wire::CreateRoom{});
  Step();
  // One refusal for each of the two requests, so the first does not stop the second from being
  // examined and counted.
  EXPECT_EQ(Refused(Refusal::NotAuthenticated), 2u);
  EXPECT_EQ(stranger.Count<wire::Joined>(), 0);
}

}  // namespace
}  // namespace gb::test

/*
 * Checks how networked objects behave across clients: creation, kept calls, scene changes,
 * ownership, departure and streamed movement. A typical test joins clients through JoinAll, acts
 * on one client's view, steps the fixture, then looks up the same view id on the others, because
 * each client has its own object for that id. NetProbe records the calls and creation data each
 * copy saw. What is asserted before a step is the immediate local effect, and what is asserted
 * after it has travelled through the server.
 */
#include <gtest/gtest.h>

#include "net/NetProbe.h"
#include "platform/net/TransformSync.h"
#include "support/LogCapture.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

// Scene views are skipped because each scene registered by RegisterProbeContent has a controller
// with its own probe, which would otherwise add one to every count.
std::vector<NetProbe*> Probes(Client& c) {
  std::vector<NetProbe*> out;
  for (NetProbe* p : c.scene().FindComponents<NetProbe>()) {
    if (p->view->IsSceneView()) continue;
    out.push_back(p);
  }
  return out;
}

// Null means this client has no view with that id, either because the creation has not arrived or
// because the object is gone.
NetProbe* ProbeOfView(Client& c, std::uint32_t id) {
  NetworkView* v = c.Get<NetClient>().FindView(id);
  return v == nullptr ? nullptr : v->gameObject().GetComponent<NetProbe>();
}

class NetworkObjectsTest : public ::testing::Test {
 protected:
  NetworkObjectsTest() { room.RegisterEverywhere(RegisterProbeContent); }

  // The first client into an empty room becomes master and loads `scene`; later ones only wait for
  // it. The name must therefore be the room's current scene when joining a running room, or the
  // wait fails. The closing steps let kept creations and calls arrive.
  void JoinAll(std::initializer_list<Client*> clients, const std::string& scene = "Lobby") {
    for (Client* c : clients) {
      ASSERT_TRUE(room.ConnectAndJoin(*c));
      // Only the master may move the room, and it skips the load when it is already there.
      if (room.Net(*c).IsMasterClient() && c->scene().Name() != scene) room.Net(*c).LoadLevel(scene);
      ASSERT_TRUE(room.StepUntil([&] { return c->scene().Name() == scene; }));
    }
    room.StepFor(0.1f);
  }

  RoomFixture room;
  Client& a = room.AddClient("Alice");
  Client& b = room.AddClient("Bob");
  Client& c = room.AddClient("Carol");
};

TEST_F(NetworkObjectsTest, CreationRunsHookAtOnceOnCreatorAndLaterOnOthers) {
  JoinAll({&a, &b});
  GameObject* go = room.Net(b).Instantiate("Probe", Vec3(1, 0, 2), kIdentityRotation, 0, {42});
  ASSERT_NE(go, nullptr);
  NetProbe* mine = go->GetComponent<NetProbe>();
  EXPECT_EQ(mine->instantiated, 1) << "hook ran inside Instantiate";
  EXPECT_EQ(mine->createdWith, 42) << "data is there in Awake";
  EXPECT_EQ(mine->view->OwnerNumber(), room.Net(b).LocalNumber());
  EXPECT_TRUE(mine->view->IsMine());
  // No step has run since Instantiate, so Alice cannot have the copy yet. This separates the
  // immediate local creation from the later remote one.
  EXPECT_TRUE(Probes(a).empty());
  room.StepFor(0.1f);
  ASSERT_EQ(Probes(a).size(), 1u);
  NetProbe* copy = Probes(a)[0];
  EXPECT_EQ(copy->instantiated, 1);
  EXPECT_EQ(copy->createdWith, 42);
  EXPECT_EQ(copy->view->ViewId(), mine->view->ViewId());
  EXPECT_EQ(copy->view->OwnerNumber(), room.Net(b).LocalNumber());
  EXPECT_FALSE(copy->view->IsMine());
  EXPECT_EQ(copy->transform().Position(), Vec3(1, 0, 2));
}

TEST_F(NetworkObjectsTest, RoomObjectsAreMasterOnlyAndControlledByTheMaster) {
  JoinAll({&a, &b});
  LogCapture log;
  // Bob is not the master, so he gets null and nothing is created. The single probe he sees later
  // is therefore Alice's.
  EXPECT_EQ(room.Net(b).InstantiateRoomObject("Probe", Vec3(0), kIdentityRotation), nullptr);
  GameObject* item = room.Net(a).InstantiateRoomObject("Probe", Vec3(0), kIdentityRotation);
  ASSERT_NE(item, nullptr);
  room.StepFor(0.1f);
  ASSERT_EQ(Probes(b).size(), 1u);
  NetworkView* copy = Probes(b)[0]->view;
  // Owner 0 stands for the room itself. Control falls to the master, so owner and controller
  // differ here.
  EXPECT_EQ(copy->OwnerNumber(), 0);
  EXPECT_EQ(copy->ControllerNumber(), room.Net(a).LocalNumber());
  EXPECT_FALSE(copy->IsMine());
  EXPECT_FALSE(room.Net(b).Destroy(*copy)) << "only the controller destroys";
}

TEST_F(NetworkObjectsTest, KeptCallsReachLaterJoinersAndVanishWithTheirObject) {
  JoinAll({&a, &b});
  GameObject* kept = room.Net(b).Instantiate("Probe", Vec3(0), kIdentityRotation);
  GameObject* gone = room.Net(b).Instantiate("Probe", Vec3(0), kIdentityRotation);
  const std::uint32_t keptId = kept->GetComponent<NetworkView>()->ViewId();
  const std::uint32_t goneId = gone->GetComponent<NetworkView>()->ViewId();
  kept->GetComponent<NetProbe>()->view->RPC("RPCNote", RpcTarget::AllBuffered, 1);
  kept->GetComponent<NetProbe>()->view->RPC("RPCNote", RpcTarget::All, 2);  // not kept
  kept->GetComponent<NetProbe>()->view->RPC("RPCNote", RpcTarget::AllBufferedViaServer, 3);
  gone->GetComponent<NetProbe>()->view->RPC("RPCNote", RpcTarget::AllBuffered, 4);
  // Call 4 has to be kept by the room before its object is destroyed; otherwise its absence on
  // Carol would not show that the destruction removed it.
  room.StepFor(0.1f);
  ASSERT_TRUE(room.Net(b).Destroy(gone));
  room.StepFor(0.1f);
  EXPECT_EQ(room.Net(a).FindView(goneId), nullptr) << "destroyed on every client";

  JoinAll({&c});
  NetProbe* late = ProbeOfView(c, keptId);
  ASSERT_NE(late, nullptr) << "cached creation reaches the later joiner";
  // Of the calls 1, 2 and 3 on this object only 1 and 3 were buffered, and they must replay in
  // sending order. Call 2 went to those present at the time.
  ASSERT_EQ(late->calls.size(), 2u);
  EXPECT_EQ(late->calls[0].value, 1);
  EXPECT_EQ(late->calls[1].value, 3);
  EXPECT_EQ(late->calls[0].sender, room.Net(b).LocalNumber());
  EXPECT_EQ(room.Net(c).FindView(goneId), nullptr) << "no creation and no kept call of a destroyed object";
}

TEST_F(NetworkObjectsTest, KeptCallsOnSceneObjectsReachLaterJoiners) {
  JoinAll({&a, &b});
  // The controller is built by each client's own scene and has no creation message, so the kept
  // call must find its target through the scene view id alone.
  a.scene().FindComponent<NetProbe>()->view->RPC("RPCNote", RpcTarget::AllBufferedViaServer, 7);
  room.StepFor(0.1f);
  JoinAll({&c});
  NetProbe* controller = c.scene().FindComponent<NetProbe>();
  ASSERT_EQ(controller->calls.size(), 1u);
  EXPECT_EQ(controller->calls[0].value, 7);
}

TEST_F(NetworkObjectsTest, SceneChangeClearsTheCacheAndDropsOldSceneMessages) {
  JoinAll({&a, &b});
  // Leaves a creation, and the next line a buffered call, in the room's cache, so there is
  // something for the scene change to clear.
  room.Net(b).Instantiate("Probe", Vec3(0), kIdentityRotation);
  a.scene().FindComponent<NetProbe>()->view->RPC("RPCNote", RpcTarget::AllBuffered, 5);
  room.StepFor(0.1f);
  // Bob's call leaves in the frame the master's scene change is under way.
  room.Net(a).LoadLevel("Arena");
  // No step has run since LoadLevel, so Bob is still in the lobby and his call belongs to it. Both
  // scenes use scene view 1, so without a scene check the call would run on Arena's controller.
  b.scene().FindComponent<NetProbe>()->view->RPC("RPCNote", RpcTarget::Others, 6);
  ASSERT_TRUE(room.StepUntil([&] { return b.scene().Name() == "Arena"; }));
  room.StepFor(0.2f);
  EXPECT_TRUE(a.scene().FindComponent<NetProbe>()->calls.empty()) << "a call of the old scene is not run in the new";
  // Shows that Bob's late call was dropped by the server, not merely lost on the way.
  EXPECT_GE(room.Server().Core().Counters().staleDropped, 1u);
  EXPECT_TRUE(Probes(a).empty());
  EXPECT_TRUE(Probes(b).empty()) << "Bob's creation went with the old scene";
  // Carol is not the master and cannot change the scene, so the default "Lobby" would make this
  // wait fail.
  JoinAll({&c}, "Arena");  // a joiner loads the room's current scene
  EXPECT_TRUE(c.scene().FindComponent<NetProbe>()->calls.empty()) << "nothing kept from the old scene";
  EXPECT_TRUE(Probes(c).empty());
  // The new scene's objects work for everybody.
  a.scene().FindComponent<NetProbe>()->view->RPC("RPCNote", RpcTarget::All, 8);
  room.StepFor(0.1f);
  for (Client* cl : {&b, &c}) {
    ASSERT_EQ(cl->scene().FindComponent<NetProbe>()->calls.size(), 1u);
    EXPECT_EQ(cl->scene().FindComponent<NetProbe>()->calls[0].value, 8);
  }
}

// A scene builder's object that, on the master, places a room object while the scene is
// being built (the way a match controller scatters items before the first frame).
class Spawner : public Component {
 public:
  // Runs on each client that builds the scene, hence the master checks: without them every client
  // would send its own buffered call 12.
  void Awake() override {
    NetClient& net = client().Get<NetClient>();
    if (net.IsMasterClient()) net.InstantiateRoomObject("Probe", Vec3(3, 0, 0), kIdentityRotation, 0, {11});
    auto* view = gameObject().GetComponent<NetworkView>();
    // RPCNote is already bound because the scene adds NetProbe before Spawner, so its Awake has
    // run.
    if (net.IsMasterClient()) view->RPC("RPCNote", RpcTarget::AllBuffered, 12);
  }
};

TEST_F(NetworkObjectsTest, MessagesSentWhileTheNewSceneIsBuiltBelongToIt) {
  room.RegisterEverywhere([](Client& cl) {
    cl.scenes().Register("Spawned", [](Scene& scene) {
      GameObject* go = scene.CreateObject("Controller");
      // The order matters: NetProbe looks up the view in its Awake, and Spawner calls an RPC that
      // NetProbe binds.
      go->AddComponent<NetworkView>()->sceneViewId = 1;
      go->AddComponent<NetProbe>();
      go->AddComponent<Spawner>();
    });
  });
  JoinAll({&a, &b});
  room.Net(a).LoadLevel("Spawned");
  ASSERT_TRUE(room.StepUntil([&] { return b.scene().Name() == "Spawned"; }));
  room.StepFor(0.2f);
  // Exactly one, since only the master places an item. The controller's probe is filtered out by
  // its scene view.
  ASSERT_EQ(Probes(b).size(), 1u);
  EXPECT_EQ(Probes(b)[0]->createdWith, 11);
  // FindComponent is expected to return the controller's probe, not that of the placed item, which
  // got no calls.
  ASSERT_EQ(b.scene().FindComponent<NetProbe>()->calls.size(), 1u);
  EXPECT_EQ(b.scene().FindComponent<NetProbe>()->calls[0].value, 12);
  // A message sent during the build but counted in the old scene would be dropped and raise this.
  EXPECT_EQ(room.Server().Core().Counters().staleDropped, 0u);
}

TEST_F(NetworkObjectsTest, OwnershipRules) {
  JoinAll({&a, &b, &c});
  GameObject* item = room.Net(a).InstantiateRoomObject("Probe", Vec3(0), kIdentityRotation);
  GameObject* bobs = room.Net(b).Instantiate("Probe", Vec3(0), kIdentityRotation);
  const std::uint32_t itemId = item->GetComponent<NetworkView>()->ViewId();
  const std::uint32_t bobsId = bobs->GetComponent<NetworkView>()->ViewId();
  room.StepFor(0.1f);
  const int bob = room.Net(b).LocalNumber();
  const int carol = room.Net(c).LocalNumber();

  // Any client takes a room object for itself; everyone sees the new owner.
  NetworkView* itemOnCarol = room.Net(c).FindView(itemId);
  EXPECT_TRUE(itemOnCarol->RequestOwnership());
  // The claim takes effect locally at once, before any step. The other clients learn of it only
  // after stepping.
  EXPECT_TRUE(itemOnCarol->IsMine());
  room.StepFor(0.1f);
  EXPECT_EQ(room.Net(a).FindView(itemId)->OwnerNumber(), carol);
  EXPECT_EQ(room.Net(b).FindView(itemId)->OwnerNumber(), carol);

  // A player's object is not taken by another client...
  NetworkView* bobsOnCarol = room.Net(c).FindView(bobsId);
  // Carol now owns the room object but not Bob's. His was made with Instantiate, so only its owner
  // can hand it on, and her request is turned down locally without waiting.
  EXPECT_FALSE(bobsOnCarol->RequestOwnership());
  // ...but given away by its owner.
  EXPECT_TRUE(room.Net(b).FindView(bobsId)->TransferOwnership(carol));
  room.StepFor(0.1f);
  // Same view pointer as before: a transfer changes the owner on the existing object and does not
  // create it anew.
  EXPECT_EQ(bobsOnCarol->OwnerNumber(), carol);
  EXPECT_TRUE(bobsOnCarol->IsMine());
  EXPECT_EQ(room.Net(a).FindView(bobsId)->OwnerNumber(), carol);
  (void)bob;
}

TEST_F(NetworkObjectsTest, ACreatedRoomObjectIsTakenFromItsHolderAndSimultaneousTakesAgree) {
  JoinAll({&a, &b, &c});
  GameObject* monster = room.Net(a).InstantiateRoomObject("Probe", Vec3(0), kIdentityRotation);
  const std::uint32_t id = monster->GetComponent<NetworkView>()->ViewId();
  room.StepFor(0.1f);
  const int bob = room.Net(b).LocalNumber();
  const int carol = room.Net(c).LocalNumber();
  // Bob holds it; Carol takes it from him (a monster follows its new target's client).
  ASSERT_TRUE(room.Net(b).FindView(id)->RequestOwnership());
  // Bob's claim has to settle first, so that Carol's is a take from its holder and not a race with
  // him.
  room.StepFor(0.1f);
  EXPECT_TRUE(room.Net(c).FindView(id)->RequestOwnership());
  room.StepFor(0.1f);
  for (Client* cl : {&a, &b, &c}) EXPECT_EQ(room.Net(*cl).FindView(id)->OwnerNumber(), carol) << cl->Name();

  // Both take it in the same frame: whichever the server settles on last, all agree.
  room.Net(a).FindView(id)->RequestOwnership();
  // Without a step in between, both clients believe they own the object for a moment.
  room.Net(b).FindView(id)->RequestOwnership();
  room.StepFor(0.2f);
  const int owner = room.Net(c).FindView(id)->OwnerNumber();
  // Carol takes no part in this round, so her view shows what the server settled. Either claimant
  // may win; what matters is that both claimants end up agreeing with her.
  EXPECT_TRUE(owner == bob || owner == room.Net(a).LocalNumber());
  for (Client* cl : {&a, &b}) EXPECT_EQ(room.Net(*cl).FindView(id)->OwnerNumber(), owner) << cl->Name();
  // The losing claim also counts as valid, so a lost race must not appear as a refusal.
  EXPECT_EQ(room.Server().Core().Counters().TotalRefused(), 0u);
}

TEST_F(NetworkObjectsTest, LeavingPlayersObjectsGoAndTakenRoomObjectsReturn) {
  JoinAll({&a, &b, &c});
  GameObject* item = room.Net(a).InstantiateRoomObject("Probe", Vec3(0), kIdentityRotation);
  const std::uint32_t itemId = item->GetComponent<NetworkView>()->ViewId();
  GameObject* bobs = room.Net(b).Instantiate("Probe", Vec3(0), kIdentityRotation);
  const std::uint32_t bobsId = bobs->GetComponent<NetworkView>()->ViewId();
  room.StepFor(0.1f);
  // Leaves Bob with two kinds of object: his own, which goes when he leaves, and a room object on
  // loan, which must survive him.
  room.Net(b).FindView(itemId)->RequestOwnership();
  room.StepFor(0.1f);
  // Confirms that the loan had reached the others; otherwise owner 0 below would prove nothing.
  ASSERT_EQ(room.Net(c).FindView(itemId)->OwnerNumber(), room.Net(b).LocalNumber());

  room.Net(b).LeaveRoom();
  room.StepFor(0.2f);
  for (Client* cl : {&a, &c}) {
    EXPECT_EQ(room.Net(*cl).FindView(bobsId), nullptr) << cl->Name();
    ASSERT_NE(room.Net(*cl).FindView(itemId), nullptr) << "the room object stays";
    EXPECT_EQ(room.Net(*cl).FindView(itemId)->OwnerNumber(), 0) << "and returns to the room";
  }
  EXPECT_TRUE(Probes(b).empty()) << "the leaver drops the room's objects too";
}

TEST_F(NetworkObjectsTest, ManyStreamedObjectsAllArriveThoughOnePacketCannotHoldThem) {
  room.RegisterEverywhere([](Client& cl) {
    cl.resources().RegisterPrefab("Mover", [](GameObject& root) {
      root.AddComponent<NetworkView>();
      root.AddComponent<TransformSync>()->sendRate = 20.0f;
    });
  });
  JoinAll({&a, &b});
  std::vector<std::uint32_t> ids;
  std::vector<GameObject*> movers;
  for (int i = 0; i < 80; ++i) {
    GameObject* m = room.Net(a).InstantiateRoomObject("Mover", Vec3(static_cast<float>(i), 0, 0), kIdentityRotation);
    ids.push_back(m->GetComponent<NetworkView>()->ViewId());
    movers.push_back(m);
  }
  // Measured as a difference, so packets from joining are not counted as streaming.
  const auto packetsBefore = room.Net(a).GetStats().packetsSent;
  // They all move and turn, so every tick carries all of them.
  for (int step = 0; step < 25; ++step) {
    for (GameObject* m : movers) {
      m->transform().Translate(Vec3(0.05f, 0, 0.05f));
      m->transform().SetRotation(glm::angleAxis(0.1f * static_cast<float>(step), Vec3(0, 1, 0)));
    }
    room.Step(0.02f);
  }
  const auto packets = room.Net(a).GetStats().packetsSent - packetsBefore;
  for (std::uint32_t id : ids) {
    NetworkView* copy = room.Net(b).FindView(id);
    ASSERT_NE(copy, nullptr);
    // One lost or skipped transform fails here with its id, so the packet count below cannot hide
    // an object that was left out.
    EXPECT_TRUE(copy->gameObject().GetComponent<TransformSync>()->HasReceived()) << id;
  }
  // One tick of the expected 10 is left as slack for timing, and each tick needs at least two
  // packets, which gives 9 * 2 = 18.
  EXPECT_GE(packets, 9u * 2u) << "80 transforms a tick take several packets";
  const NetClient::Stats& got = room.Net(b).GetStats();
  EXPECT_GT(got.messagesReceived, got.packetsReceived) << "the server bundles streams; messages are counted one by one";
  // For the sender the two counts are equal, so the bundling checked above happens on the way to
  // the receiver.
  EXPECT_EQ(room.Net(a).GetStats().messagesSent, room.Net(a).GetStats().packetsSent);
}

TEST_F(NetworkObjectsTest, TransformSyncMovesCopiesSmoothlyTowardsTheOwner) {
  room.RegisterEverywhere([](Client& cl) {
    cl.resources().RegisterPrefab("Mover", [](GameObject& root) {
      root.AddComponent<NetworkView>();
      root.AddComponent<TransformSync>();
    });
  });
  JoinAll({&a, &b});
  GameObject* mover = room.Net(a).Instantiate("Mover", Vec3(0), kIdentityRotation);
  const std::uint32_t id = mover->GetComponent<NetworkView>()->ViewId();
  auto* sync = mover->GetComponent<TransformSync>();
  room.StepFor(0.2f);
  // The reference is held through all the steps below, so the copy must stay the same object
  // throughout.
  Transform& copy = room.Net(b).FindView(id)->transform();
  // The owner walks along +X at 2 units a second.
  const Vec3 velocity(2, 0, 0);
  float maxStep = 0.0f;
  // 100 steps of 0.02 s at 2 units a second move the owner 4 units.
  for (int i = 0; i < 100; ++i) {
    mover->transform().Translate(velocity * 0.02f);
    // Reports the speed along with each move, so what the sync is told agrees with how the object
    // really travels.
    sync->SetSynchronizedValues(velocity, 0.0f);
    const Vec3 before = copy.Position();
    room.Step(0.02f);
    // Keeps the largest single-frame move. The final position alone would not reveal a copy that
    // stood still and then jumped.
    maxStep = std::max(maxStep, glm::length(copy.Position() - before));
  }
  // At 2 units a second, 0.3 units allow the copy to trail by 0.15 s.
  EXPECT_NEAR(copy.Position().x, mover->transform().Position().x, 0.3f) << "the copy keeps up";
  // The limit is five times the owner's own step per frame, which leaves room for catching up but
  // not for a snap.
  EXPECT_LT(maxStep, 0.2f) << "no jumps: 2 units/s is 0.04 a frame";
  // A far move is a teleport, not a glide.
  mover->transform().SetPosition(Vec3(50, 0, 0));
  // The owner now stands still, so the reported speed drops to zero to match.
  sync->SetSynchronizedValues(Vec3(0), 0.0f);
  room.StepFor(0.2f);
  // The owner jumped from about 4 to 50. Gliding at the earlier speed would cover only 0.4 units
  // in these 0.2 s, so being within 0.01 requires a teleport.
  EXPECT_NEAR(copy.Position().x, 50.0f, 0.01f);
}

}  // namespace
}  // namespace gb::test

// The order in which one client's messages reach the room: a creation before the calls
// made on the new object, and every message of a freshly loaded scene counted in it.
#include <gtest/gtest.h>

#include "net/NetProbe.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

using server::Refusal;

// Where the creating client calls on its new object.
enum class CallAt { Awake, CreationHook, Start, AfterInstantiate };

// Calls RPCNote(value) on its own object, once, on the client that created it, at the
// moment the creation data names: {CallAt, RpcTarget, value}.
class CallsOnCreation : public Component, public NetInstantiateListener {
 public:
  void Awake() override {
    // Has to come first: At() and Data() read the creation data through view_.
    view_ = gameObject().GetComponent<NetworkView>();
    if (At() == CallAt::Awake) Call();
  }
  void OnNetInstantiate(NetworkView&) override {
    if (At() == CallAt::CreationHook) Call();
  }
  void Start() override {
    if (At() == CallAt::Start) Call();
  }

 private:
  // The index and the type are both checked, so a "Caller" must be created with three int32 values
  // or the lookup throws.
  int Data(std::size_t i) const { return std::get<std::int32_t>(view_->InstantiationData().at(i)); }
  // AfterInstantiate equals none of the moments tested above, so with that value the component
  // stays silent and the test makes the call itself.
  CallAt At() const { return static_cast<CallAt>(Data(0)); }
  void Call() {
    NetClient& net = *view_->net();
    // The hooks run on every copy. Without this check each receiving client would send the call
    // again and the probes would count more than one.
    if (view_->CreatorNumber() != net.LocalNumber()) return;  // copies arriving elsewhere
    view_->RPC("RPCNote", static_cast<RpcTarget>(Data(1)), Data(2));
  }
  NetworkView* view_ = nullptr;
};

void RegisterCaller(Client& client) {
  client.resources().RegisterPrefab("Caller", [](GameObject& root) {
    root.AddComponent<NetworkView>();
    root.AddComponent<NetProbe>();  // binds RPCNote in its Awake, before the caller's
    root.AddComponent<CallsOnCreation>();
  });
}

// When a client places an object in the scene the room has just loaded.
enum class SpawnAt { None, SceneAwake, SceneLoadedEvent, FirstStart, FirstUpdate, OutsideAFrame };

// Per client: what the "Spawn" scene's spawner does there, and with which value.
struct SpawnPlan {
  explicit SpawnPlan(Client&) {}
  SpawnAt at = SpawnAt::None;
  int value = 0;
};

// Runs the plan at most once. It is cleared before Instantiate, so later moments find None, and a
// test can read None as proof that the spawn was attempted.
void SpawnIfPlanned(Client& client, SpawnAt now) {
  SpawnPlan& plan = client.Get<SpawnPlan>();
  if (plan.at != now) return;
  plan.at = SpawnAt::None;
  EXPECT_NE(client.Get<NetClient>().Instantiate("Probe", Vec3(0), kIdentityRotation, 0, {plan.value}), nullptr);
}

// Offers the plan three moments in the life of a scene object. Update comes back every frame, but
// the cleared plan lets it spawn only once.
class Spawner : public Component {
 public:
  void Awake() override { SpawnIfPlanned(client(), SpawnAt::SceneAwake); }
  void Start() override { SpawnIfPlanned(client(), SpawnAt::FirstStart); }
  void Update() override { SpawnIfPlanned(client(), SpawnAt::FirstUpdate); }
};

void RegisterSpawnScene(Client& client) {
  client.scenes().Register("Spawn", [](Scene& scene) { scene.CreateObject("Spawner")->AddComponent<Spawner>(); });
  // Fires for whichever scene is loaded, "Lobby" included, so a SceneLoadedEvent plan must be set
  // after the return to the lobby, or it would be spent there.
  client.scenes().sceneLoaded.Add([&client](Scene&) { SpawnIfPlanned(client, SpawnAt::SceneLoadedEvent); });
}

// Leaves out probes on scene views, such as the lobby's controller, so the result holds only
// objects created over the network.
std::vector<NetProbe*> Probes(Client& c) {
  std::vector<NetProbe*> out;
  for (NetProbe* p : c.scene().FindComponents<NetProbe>()) {
    if (!p->view->IsSceneView()) out.push_back(p);
  }
  return out;
}

// Returns null when this client knows no view with that id, which is how a test sees that a
// creation did not arrive.
NetProbe* ProbeOfView(Client& c, std::uint32_t id) {
  NetworkView* v = c.Get<NetClient>().FindView(id);
  return v == nullptr ? nullptr : v->gameObject().GetComponent<NetProbe>();
}

class MessageOrderTest : public ::testing::Test {
 protected:
  MessageOrderTest() {
    room.RegisterEverywhere(RegisterProbeContent);
    room.RegisterEverywhere(RegisterCaller);
    room.RegisterEverywhere(RegisterSpawnScene);
  }

  // The master loads `scene` for the room; returns once every client in `clients` has it.
  void LoadForAll(const std::string& scene, std::initializer_list<Client*> clients) {
    // Alice has to be the master here, which holds when she is the first one passed to JoinAll.
    room.Net(a).LoadLevel(scene);
    ASSERT_TRUE(room.StepUntil([&] {
      for (Client* cl : clients) {
        if (cl->scene().Name() != scene) return false;
      }
      return true;
    })) << scene;
  }

  // Joins one client at a time, so numbers follow list order and the first into an empty room
  // becomes master and loads the scene. Later clients wait to be brought there. A failed ASSERT
  // leaves only this helper, not the calling test.
  void JoinAll(std::initializer_list<Client*> clients, const std::string& scene = "Lobby") {
    for (Client* cl : clients) {
      ASSERT_TRUE(room.ConnectAndJoin(*cl));
      if (room.Net(*cl).IsMasterClient() && cl->scene().Name() != scene) room.Net(*cl).LoadLevel(scene);
      ASSERT_TRUE(room.StepUntil([&] { return cl->scene().Name() == scene; }));
    }
    room.StepFor(0.1f);
  }
  const server::ServerCounters& Counters() { return room.Server().Core().Counters(); }

  // Must stay above the clients, since members are initialised in declaration order and AddClient
  // needs the fixture. The constructor body registers content once all three clients exist.
  RoomFixture room;
  Client& a = room.AddClient("Alice");
  Client& b = room.AddClient("Bob");
  Client& c = room.AddClient("Carol");
};

TEST_F(MessageOrderTest, CallsMadeWhileAnObjectIsCreatedFollowItsCreation) {
  JoinAll({&a, &b});
  struct Case {
    const char* what;
    CallAt at;
    RpcTarget target;
    bool roomObject;  // made by the master with InstantiateRoomObject
    bool buffered;
    bool runsOnCreator;
  };
  // Bob creates the ordinary objects while Alice is master, so a MasterClient call runs on Alice's
  // copy and not on the creator's. The two room objects are made by Alice, and Bob's copy is
  // examined instead.
  const Case cases[] = {
      {"All from Awake", CallAt::Awake, RpcTarget::All, false, false, true},
      {"AllBuffered from Awake", CallAt::Awake, RpcTarget::AllBuffered, false, true, true},
      {"Others from Awake", CallAt::Awake, RpcTarget::Others, false, false, false},
      {"AllViaServer from Awake", CallAt::Awake, RpcTarget::AllViaServer, false, false, true},
      {"MasterClient from Awake", CallAt::Awake, RpcTarget::MasterClient, false, false, false},
      {"All from the creation hook", CallAt::CreationHook, RpcTarget::All, false, false, true},
      {"OthersBuffered from the creation hook", CallAt::CreationHook, RpcTarget::OthersBuffered, false, true, false},
      {"All from Start", CallAt::Start, RpcTarget::All, false, false, true},
      {"All right after Instantiate", CallAt::AfterInstantiate, RpcTarget::All, false, false, true},
      {"room object, All from Awake", CallAt::Awake, RpcTarget::All, true, false, true},
      {"room object, AllBuffered from the creation hook", CallAt::CreationHook, RpcTarget::AllBuffered, true, true,
       true},
  };
  struct Made {
    const Case* c;
    std::uint32_t id;
    int value;
  };
  std::vector<Made> made;
  int value = 100;
  for (const Case& cs : cases) {
    const std::uint64_t refusedBefore = Counters().TotalRefused();
    Client& creator = cs.roomObject ? a : b;
    Client& other = cs.roomObject ? b : a;
    ++value;
    // The second case, for instance, carries {Awake, AllBuffered, 102}, which the component on the
    // new object turns into RPCNote(102) to AllBuffered.
    const NetValues data{static_cast<int>(cs.at), static_cast<int>(cs.target), value};
    GameObject* object = cs.roomObject
                             ? room.Net(creator).InstantiateRoomObject("Caller", Vec3(0), kIdentityRotation, 0, data)
                             : room.Net(creator).Instantiate("Caller", Vec3(0), kIdentityRotation, 0, data);
    ASSERT_NE(object, nullptr) << cs.what;
    auto* view = object->GetComponent<NetworkView>();
    // Sent before any step, so the call directly follows the creation.
    if (cs.at == CallAt::AfterInstantiate) view->RPC("RPCNote", cs.target, value);
    // Keeps the view id, because Carol's copy is a different object that can be found only by id.
    // The pointer to the case stays valid as the array outlives this list.
    made.push_back({&cs, view->ViewId(), value});
    room.StepFor(0.1f);

    // A call that reached the server ahead of its creation would name an unknown view and raise
    // this count.
    EXPECT_EQ(Counters().TotalRefused(), refusedBefore) << cs.what << ": the server knew the view";
    NetProbe* copy = ProbeOfView(other, view->ViewId());
    ASSERT_NE(copy, nullptr) << cs.what;
    EXPECT_EQ(copy->calls.size(), 1u) << cs.what;
    if (!copy->calls.empty()) {
      EXPECT_EQ(copy->calls[0].value, value) << cs.what;
      EXPECT_EQ(copy->calls[0].sender, room.Net(creator).LocalNumber()) << cs.what;
    }
    // Tells local execution apart from delivery: the other client must run the call exactly once
    // in each case, while Others, OthersBuffered and MasterClient leave the creator's own probe at
    // zero.
    EXPECT_EQ(object->GetComponent<NetProbe>()->calls.size(), cs.runsOnCreator ? 1u : 0u) << cs.what;
  }
  // A later joiner gets the creations and, after each, the calls the room kept for it.
  JoinAll({&c});
  for (const Made& m : made) {
    NetProbe* late = ProbeOfView(c, m.id);
    ASSERT_NE(late, nullptr) << m.c->what;
    // The cases got the values 101 to 111 in order. Only 102, 107 and 111 were buffered, so Carol
    // sees one call on those three objects and none on the other eight.
    EXPECT_EQ(late->calls.size(), m.c->buffered ? 1u : 0u) << m.c->what;
    if (m.c->buffered && !late->calls.empty()) {
      EXPECT_EQ(late->calls[0].value, m.value) << m.c->what;
    }
  }
  EXPECT_EQ(Counters().TotalRefused(), 0u);
}

TEST_F(MessageOrderTest, CreationsRightAfterASceneLoadBelongToTheNewScene) {
  JoinAll({&a, &b});
  struct Case {
    const char* what;
    SpawnAt at;
    bool byMaster;
  };
  const Case cases[] = {
      {"new scene's Awake", SpawnAt::SceneAwake, false},
      {"scene-loaded event", SpawnAt::SceneLoadedEvent, false},
      {"first Start", SpawnAt::FirstStart, false},
      {"first Update", SpawnAt::FirstUpdate, false},
      {"outside a frame, right after the load", SpawnAt::OutsideAFrame, false},
      {"master, scene-loaded event", SpawnAt::SceneLoadedEvent, true},
      {"master, first Start", SpawnAt::FirstStart, true},
      {"master, outside a frame, right after the load", SpawnAt::OutsideAFrame, true},
  };
  int value = 200;
  for (const Case& cs : cases) {
    // Going back to the lobby removes the probe of the previous case, so the counts of one below
    // refer to this case alone.
    LoadForAll("Lobby", {&a, &b});
    room.StepFor(0.1f);
    Client& creator = cs.byMaster ? a : b;
    Client& other = cs.byMaster ? b : a;
    const std::uint64_t staleBefore = room.Server().Core().Counters().staleDropped;
    // Set only now, after the lobby has loaded, so its scene-loaded event cannot use up the plan.
    creator.Get<SpawnPlan>() = SpawnPlan(creator);
    creator.Get<SpawnPlan>().at = cs.at;
    creator.Get<SpawnPlan>().value = ++value;
    room.Net(a).LoadLevel("Spawn");
    // Waits for the creator alone, so the next line can run between two steps, as soon as its
    // scene has changed and whether or not the other client has followed.
    ASSERT_TRUE(room.StepUntil([&] { return creator.scene().Name() == "Spawn"; })) << cs.what;
    // Does nothing in the other cases: their plan names a different moment or has already been
    // cleared.
    SpawnIfPlanned(creator, SpawnAt::OutsideAFrame);
    ASSERT_TRUE(room.StepUntil([&] { return other.scene().Name() == "Spawn"; })) << cs.what;
    room.StepFor(0.2f);

    EXPECT_EQ(creator.Get<SpawnPlan>().at, SpawnAt::None) << cs.what << ": the spawn ran";
    ASSERT_EQ(Probes(creator).size(), 1u) << cs.what;
    ASSERT_EQ(Probes(other).size(), 1u) << cs.what << ": the room took the creation";
    EXPECT_EQ(Probes(other)[0]->createdWith, value) << cs.what;
    // A creation still counted in the old scene would be dropped as stale and show up here.
    EXPECT_EQ(room.Server().Core().Counters().staleDropped, staleBefore) << cs.what;
  }
  EXPECT_EQ(room.Server().Core().Counters().TotalRefused(), 0u);
}

// The usual road: make the player's object as soon as the room is joined.
TEST_F(MessageOrderTest, CreationsInTheJoinCallbackReachTheRoom) {
  std::vector<std::uint32_t> made;
  for (Client* cl : {&a, &b}) {
    // Added before anyone joins, since the callback fires during ConnectAndJoin. `cl` is captured
    // by value because the loop variable changes, while `made` lives until the test ends.
    room.Net(*cl).joinedRoom.Add([this, cl, &made] {
      GameObject* go = room.Net(*cl).Instantiate("Probe", Vec3(0), kIdentityRotation, 0, {room.Net(*cl).LocalNumber()});
      ASSERT_NE(go, nullptr);
      made.push_back(go->GetComponent<NetworkView>()->ViewId());
    });
  }
  // Nobody loads a room scene: everyone stays in the scene they have.
  for (Client* cl : {&a, &b}) ASSERT_TRUE(room.ConnectAndJoin(*cl));
  room.StepFor(0.2f);
  // An ASSERT inside the callback leaves only the callback, so a failed creation shows up here as
  // a missing id.
  ASSERT_EQ(made.size(), 2u);
  for (Client* viewer : {&a, &b}) {
    // Alice's object was made before Bob joined, so he can know it only from the creation the room
    // kept, whereas Alice receives Bob's while she is present.
    for (std::uint32_t id : made) EXPECT_NE(ProbeOfView(*viewer, id), nullptr) << viewer->Name() << " sees " << id;
  }
  EXPECT_EQ(room.Server().Core().Counters().staleDropped, 0u);
  EXPECT_EQ(room.Server().Core().Counters().TotalRefused(), 0u);
}

}  // namespace
}  // namespace gb::test

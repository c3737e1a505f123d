// A peer that speaks the wire protocol itself (WirePeer) joins two real clients on a live
// `gasbound server` and sends hits no gun of the game deals: over its weapon's damage,
// faster than its fire rate, and from its character after that character died. Both clients
// refuse every one of them alike and apply the plausible ones, so both keep the same hit
// points.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "common/ConstData.h"
#include "content/PlayerPrefab.h"
#include "content/WeaponTable.h"
#include "data/CoreDataManager.h"
#include "netprocess/LiveServer.h"
#include "netprocess/WirePeer.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "rules/GameLayers.h"
#include "rules/HitPlausibility.h"
#include "rules/RemoteCalls.h"

namespace gb::test {
namespace {

constexpr const char* kRoom = "forged-hits";
constexpr int kHandGun = 1;  // 12 damage a hit, 4 shots a second
constexpr int kGrenadeLauncher = 4;

// A real client of the game's rules of hit points (characters, weapon limits) on ENet.
std::unique_ptr<Client> HonestClient(const std::string& name, std::uint16_t port) {
  auto c = std::make_unique<Client>(ClientOptions{name, 7});
  c->scenes().Register("Empty", [](Scene&) {});
  c->scenes().Register("Arena", [](Scene&) {});
  GameLayers::Name(*c);
  PlayerPrefab::Register(*c);
  EXPECT_TRUE(CoreDataManager::Init(*c));
  WeaponTable::RegisterHitLimits(*c);
  c->scenes().LoadSceneNow("Empty");
  NetClient& net = c->Get<NetClient>();
  net.UseServer("127.0.0.1", port);
  net.SetNickName(name);
  net.SetAutomaticallySyncScene(true);
  AuthValues auth;
  for (const auto& [key, value] : std::vector<std::pair<const char*, std::string>>{{"user", name},
                                                                                   {"pass", "token-" + name},
                                                                                   {"version", ConstData::Version},
                                                                                   {"platform", "Linux"},
                                                                                   {"mode", "0"}}) {
    auth.AddAuthParameter(key, value);
  }
  net.SetAuthValues(auth);
  net.ConnectUsingSettings(ConstData::Version);
  return c;
}

class ForgedHitProcessTest : public LiveServerTest {
 protected:
  void SetUp() override {
    Start();
    ann = HonestClient("Ann", port);
    ben = HonestClient("Ben", port);
    ASSERT_TRUE(Until([&] { return Net(*ann).IsConnectedAndReady() && Net(*ben).IsConnectedAndReady(); }));
    RoomOptions options;
    options.maxPlayers = ConstData::MaxPlayer;
    Net(*ann).CreateRoom(kRoom, options);
    ASSERT_TRUE(Until([&] { return Net(*ann).InRoom(); }));
    Net(*ben).JoinRoom(kRoom);
    mallory = std::make_unique<WirePeer>(port);
    ASSERT_TRUE(mallory->Login("token-mallory", "Mallory"));
    ASSERT_TRUE(mallory->JoinRoom(kRoom));
    ASSERT_TRUE(Until([&] { return Net(*ben).InRoom(); }));
    Net(*ann).LoadLevel("Arena");
    ASSERT_TRUE(Until([&] { return ann->scene().Name() == "Arena" && ben->scene().Name() == "Arena"; }));
    for (Client* c : {ann.get(), ben.get()}) {
      Net(*c).Instantiate(ConstData::PlayerResource, Vec3(0.0f, 0.1f, 3.0f * Net(*c).LocalNumber()), kIdentityRotation,
                          0, NetValues{1});
    }
    // Mallory's own character, made by hand in the scene the server now runs.
    ASSERT_TRUE(mallory->PollUntil([&] { return mallory->Count<wire::LoadScene>() > 0; }));
    wire::Instantiate own;
    own.epoch = mallory->epoch;
    own.viewId = mallory->OwnViewId(1);
    own.owner = mallory->number;
    own.prefab = ConstData::PlayerResource;
    own.position = Vec3(6.0f, 0.1f, 0.0f);
    own.data = NetValues{1};
    mallory->Send(own);
    ASSERT_TRUE(Until([&] {
      for (Client* c : {ann.get(), ben.get()}) {
        for (int owner : {Net(*ann).LocalNumber(), Net(*ben).LocalNumber(), mallory->number}) {
          if (On(*c, owner) == nullptr) return false;
        }
      }
      return true;
    }));
    target = Net(*ann).LocalNumber();
    targetView = On(*ann, target)->netView->ViewId();
  }
  void TearDown() override {
    mallory.reset();
    ann.reset();
    ben.reset();
    LiveServerTest::TearDown();
  }
  static NetClient& Net(Client& c) { return c.Get<NetClient>(); }
  static Actor* On(Client& viewer, int owner) {
    if (viewer.scene().Name() != "Arena") return nullptr;
    return ActorManager::Instance(viewer.scene()).FindActor(owner, true);
  }
  // Real time: ENet needs it; every client's frame, and Mallory reads what came.
  template <class F>
  bool Until(F done, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frames(1);
    }
    return true;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      for (Client* c : {ann.get(), ben.get()}) {
        if (c != nullptr) c->Tick(0.02f);
      }
      if (mallory) mallory->Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  void Forge(float damage, int weapon, int fired_at) {
    wire::Rpc hit;
    hit.epoch = mallory->epoch;
    hit.viewId = targetView;
    hit.audience = static_cast<std::uint8_t>(wire::RpcAudience::AllViaServer);
    hit.name = std::string(calls::character::Hit::kName);
    hit.args = NetValues{damage,
                         std::int32_t{0},
                         Vec3(0.0f),
                         Vec3(0.0f, 0.0f, -1.0f),
                         std::int32_t{mallory->number},
                         std::int32_t{weapon},
                         std::int32_t{fired_at}};
    mallory->Send(hit);
  }
  // Ann's character on both clients: the same hit points, and both refused as many.
  void ExpectOnBoth(float hp, int refused, const char* what) {
    Frames(25);
    for (Client* c : {ann.get(), ben.get()}) {
      EXPECT_FLOAT_EQ(On(*c, target)->hp, hp) << what << " on " << c->Name();
      EXPECT_EQ(HitPlausibility::Of(*c).Refused(), refused) << what << " on " << c->Name();
    }
  }

  std::unique_ptr<Client> ann;
  std::unique_ptr<Client> ben;
  std::unique_ptr<WirePeer> mallory;
  int target = 0;
  std::uint32_t targetView = 0;
};

TEST_F(ForgedHitProcessTest, EveryClientRefusesOverDamageTooFastAndDeadShootersHits) {
  Forge(1000.0f, kHandGun, 0);
  ExpectOnBoth(100.0f, 1, "1,000 damage from a hand gun");
  Forge(12.0f, kHandGun, 0);
  ExpectOnBoth(88.0f, 1, "a hand gun's own hit");
  // Twenty hits in one go: the hand gun's bucket holds 9 hits and refills at 4.4 a second,
  // 8 were left; a few more come back while they cross the network.
  for (int i = 0; i < 20; ++i) Forge(1.0f, kHandGun, 0);
  Frames(25);
  const float after_flood = On(*ann, target)->hp;
  EXPECT_GE(after_flood, 88.0f - 10.0f) << "at most the bucket and what it refilled";
  EXPECT_LE(after_flood, 88.0f - 8.0f);
  const int refused_flood = HitPlausibility::Of(*ann).Refused();
  EXPECT_GE(refused_flood, 1 + 10);
  ExpectOnBoth(after_flood, refused_flood, "twenty hand-gun hits at once");

  // Ann kills Mallory's character with two grenade blasts; then Mallory's shots are fired
  // after its death.
  Actor* mallorys = On(*ann, mallory->number);
  for (int blast = 0; blast < 2; ++blast) {
    mallorys->Hit(55.0f, Actor::Normal, target, HitSource{kGrenadeLauncher, On(*ann, target)->VitalsSeen()});
    Frames(10);
  }
  ASSERT_TRUE(Until([&] { return On(*ann, mallory->number)->Died() && On(*ben, mallory->number)->Died(); }));
  Forge(12.0f, kHandGun, 2);
  ExpectOnBoth(after_flood, refused_flood + 1, "a shot fired after its shooter's death");
  EXPECT_TRUE(Net(*ann).InRoom());
  EXPECT_TRUE(Net(*ben).InRoom());
}

}  // namespace
}  // namespace gb::test

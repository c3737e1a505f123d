#pragma once
// WeaponRoom: three clients (Ann, the master, Ben and Cid) in an arena with the game's
// real weapons, projectiles and effects (or the test's own in their place): a floor on the default layer, a wall
// ("Wall") across +z and a prop ("Prop") across -z, each 3 units high. Characters stand where the test puts them; time
// is stepped by the test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "common/ConstData.h"
#include "content/GameContent.h"
#include "data/CoreDataManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "rules/GameLayers.h"
#include "rules/RemoteCalls.h"
#include "support/RoomFixture.h"
#include "weapons/Gun.h"

namespace gb::test {

struct ArenaLayout {
  float wallZ = 12.0f;
  float propZ = -12.0f;
  float wallBounciness = 0.0f;
};

inline GameObject* AddArenaBox(Scene& scene, const char* name, int layer, const Vec3& at, const Vec3& size,
                               float bounciness = 0.0f) {
  GameObject* box = scene.CreateObject(name);
  box->SetLayer(layer);
  box->transform().SetPosition(at);
  auto* collider = box->AddComponent<BoxCollider>();
  collider->isStatic = true;
  collider->size = size;
  collider->material.bounciness = bounciness;
  return box;
}

class WeaponRoom {
 public:
  // `content` runs after the game's content on every client (to replace prefabs).
  explicit WeaponRoom(ArenaLayout arena = {}, std::function<void(Client&)> content = {}) : layout(arena) {
    room.RegisterEverywhere([this, content](Client& client) {
      GameContent::RegisterPrefabs(client);
      if (content) content(client);
      EXPECT_TRUE(CoreDataManager::Init(client));
      client.scenes().Register("Arena", [this](Scene& scene) {
        Scene::BuildScope build(scene);
        AddArenaBox(scene, "Floor", layers::kDefault, Vec3(0, -0.5f, 0), Vec3(60, 1, 60));
        AddArenaBox(scene, "Wall", layers::kWall, Vec3(0, 1.5f, layout.wallZ), Vec3(30, 3, 0.4f),
                    layout.wallBounciness);
        AddArenaBox(scene, "Prop", layers::kProp, Vec3(0, 1.5f, layout.propZ), Vec3(30, 3, 0.6f));
      });
    });
    for (Client* c : All()) {
      EXPECT_TRUE(room.ConnectAndJoin(*c));
      Actor::Events(*c).DieEventDelegate.Add([this, c](int killer, int dead) { deaths.push_back({c, killer, dead}); });
    }
    room.Net(a).LoadLevel("Arena");
    EXPECT_TRUE(room.StepUntil([&] { return b.scene().Name() == "Arena" && c.scene().Name() == "Arena"; }));
  }

  // Makes the three characters at their places and waits until every client has them.
  void Spawn(const Vec3& at_a, const Vec3& at_b, const Vec3& at_c) {
    const Vec3 at[] = {at_a, at_b, at_c};
    int i = 0;
    for (Client* c : All()) {
      room.Net(*c).Instantiate(ConstData::PlayerResource, at[i], kIdentityRotation, 0, NetValues{i + 1});
      ++i;
    }
    EXPECT_TRUE(room.StepUntil([&] {
      for (Client* viewer : All()) {
        for (Client* owner : All()) {
          if (On(*viewer, *owner) == nullptr) return false;
        }
      }
      return true;
    }));
    room.StepFor(0.1f);
  }

  // Gives `owner` weapon gun_id in slot 0 and waits until every copy holds it loaded.
  Gun* Arm(Client& owner, int gun_id, int ammo, int slot = 0) {
    Actor* actor = On(owner, owner);
    actor->GetGun(slot, gun_id, ammo);
    room.StepUntil([&] {
      for (Client* viewer : All()) {
        Actor* copy = On(*viewer, owner);
        if (copy->CurrentGun() == nullptr || copy->CurrentGun()->gunID != gun_id) return false;
      }
      return true;
    });
    room.Step();
    return actor->CurrentGun();
  }

  // `shooter` aims along `aim` and pulls the trigger for one frame.
  void Tap(Client& shooter, const Vec3& aim) {
    Actor* actor = On(shooter, shooter);
    actor->Aim(aim);
    actor->TriggerDown();
    room.Step();
    actor->TriggerUp();
  }

  // Counts every projectile call (calls::gun::FireProjectile) that reaches `owner`'s current gun on each client.
  struct Shot {
    Client* viewer;
    double time;
    Vec3 pos;
    Vec3 dir;
  };
  void RecordShots(Client& owner) {
    for (Client* viewer : All()) {
      Gun* gun = On(*viewer, owner)->CurrentGun();
      ASSERT_NE(gun, nullptr);
      Client* v = viewer;
      gun->netView->Register<calls::gun::FireProjectile>(gun, [this, v](const RpcCall& call) {
        shots.push_back({v, v->time().GameTime(), std::get<Vec3>(call.args[2]), std::get<Vec3>(call.args[3])});
      });
    }
  }
  int ShotsOn(Client& viewer) const {
    int n = 0;
    for (const Shot& s : shots) n += s.viewer == &viewer ? 1 : 0;
    return n;
  }

  std::vector<Client*> All() { return {&a, &b, &c}; }
  int Number(Client& client) { return room.Net(client).LocalNumber(); }
  Actor* On(Client& viewer, Client& owner) {
    if (viewer.scene().Name() != "Arena") return nullptr;
    return ActorManager::Instance(viewer.scene()).FindActor(Number(owner), true);
  }
  std::vector<Actor*> Copies(Client& owner) {
    std::vector<Actor*> out;
    for (Client* viewer : All()) out.push_back(On(*viewer, owner));
    return out;
  }

  struct Death {
    Client* viewer;
    int killer;
    int dead;
  };
  std::vector<Death> DeathsOf(Client& dead) {
    std::vector<Death> out;
    for (const Death& d : deaths) {
      if (d.dead == Number(dead)) out.push_back(d);
    }
    return out;
  }

  ArenaLayout layout;
  RoomFixture room;
  Client& a = room.AddClient("Ann");
  Client& b = room.AddClient("Ben");
  Client& c = room.AddClient("Cid");
  std::vector<Death> deaths;
  std::vector<Shot> shots;
};

}  // namespace gb::test

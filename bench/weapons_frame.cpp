// One client frame of a busy fight: 20 characters in a walled arena, each holding a rifle
// with its trigger down; with the rifles' 10 shots a second and a 1.2 s flight, about
// 200 projectiles are in flight at any time. A frame is the client's
// whole tick at 50 frames a second, so each frame holds one physics step: the guns, the
// remote-call handlers (run locally here), the pool, the projectiles' flight and their
// trigger contacts with walls and characters, the hit and impact effects.
//
// One character is this client's own (its shots hit); the other 19 are copies whose shots
// are display copies, as on a real client.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "characters/Actor.h"
#include "common/ConstData.h"
#include "content/GameContent.h"
#include "data/CoreDataManager.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "rules/GameLayers.h"
#include "weapons/PooledBullet.h"
#include "weapons/ProjectileGun.h"

namespace {

using gb::Vec3;

constexpr int kCharacters = 20;
constexpr int kRifle = 2;

void AddBox(gb::Scene& scene, int layer, const Vec3& at, const Vec3& size) {
  gb::GameObject* box = scene.CreateObject("Box");
  box->SetLayer(layer);
  box->transform().SetPosition(at);
  auto* collider = box->AddComponent<gb::BoxCollider>();
  collider->isStatic = true;
  collider->size = size;
}

void BuildArena(gb::Scene& scene) {
  gb::Scene::BuildScope build(scene);
  AddBox(scene, gb::layers::kDefault, Vec3(0, -0.5f, 0), Vec3(110, 1, 110));
  AddBox(scene, gb::layers::kWall, Vec3(0, 1.5f, 50), Vec3(100, 3, 0.4f));
  AddBox(scene, gb::layers::kWall, Vec3(0, 1.5f, -50), Vec3(100, 3, 0.4f));
  AddBox(scene, gb::layers::kWall, Vec3(50, 1.5f, 0), Vec3(0.4f, 3, 100));
  AddBox(scene, gb::layers::kWall, Vec3(-50, 1.5f, 0), Vec3(0.4f, 3, 100));
  for (int i = 0; i < 6; ++i) {
    AddBox(scene, gb::layers::kProp, Vec3(-7.5f + 3.0f * static_cast<float>(i), 0.5f, 2.0f), Vec3(0.8f, 1, 0.8f));
  }
}

struct Fight {
  gb::Client client;
  std::vector<gb::Actor*> actors;

  Fight() {
    gb::GameContent::RegisterPrefabs(client);
    gb::CoreDataManager::Init(client);
    client.scenes().Register("Arena", BuildArena);
    client.scenes().LoadSceneNow("Arena");
    gb::Scene& scene = client.scene();
    for (int i = 0; i < kCharacters; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kCharacters;
      const Vec3 at(9.0f * std::cos(a), 0.1f, 9.0f * std::sin(a));
      // Every fourth faces the centre, where its shots meet props and other characters;
      // the others fire outwards, and their shots fly their whole 1.2 s.
      const Vec3 out = glm::normalize(Vec3(at.x, 0.0f, at.z));
      const Vec3 aim = i % 4 == 0 ? -out : out;
      gb::GameObject* body =
          client.resources().Instantiate(scene, gb::ConstData::PlayerResource, at, gb::LookRotation(aim));
      auto* actor = body->GetComponent<gb::Actor>();
      // Player numbers 1..20 with this client as player 1: only its own shots hit.
      actor->netView->TransferOwnership(i == 0 ? 0 : i + 1);
      gb::GameObject* gun_object = client.resources().Instantiate(scene, "Weapons/Rifle");
      auto* gun = gun_object->GetComponent<gb::ProjectileGun>();
      gun->netView = gun_object->GetComponent<gb::NetworkView>();
      gun->netView->TransferOwnership(actor->OwnerId());
      gun->BindOwner(actor);
      // A fight without reload pauses: the heaviest load, and a steady one.
      gun->infiniteAmmo = true;
      gun->clipSize = gun->ammoMax = 1000000;
      actor->SeatGun(0, kRifle, 200, *gun);
      actors.push_back(actor);
    }
    client.Tick(0.02f);
    for (gb::Actor* actor : actors) {
      actor->hp = actor->maxHP = 1e30f;  // nobody dies, so the load stays the same
      actor->Aim(actor->transform().Forward());
    }
  }

  void Frame() {
    for (gb::Actor* actor : actors) actor->TriggerDown();
    client.Tick(0.02f);
  }

  int InFlight() { return static_cast<int>(client.scene().FindComponents<gb::PooledBullet>().size()); }
};

void BM_FightFrame(benchmark::State& state) {
  Fight fight;
  // Until the projectiles in flight have reached their steady number.
  for (int i = 0; i < 150; ++i) fight.Frame();
  const int before = fight.InFlight();
  for (auto _ : state) fight.Frame();
  state.counters["projectiles"] = static_cast<double>(fight.InFlight());
  state.counters["projectiles_at_start"] = static_cast<double>(before);
  state.SetLabel("20 rifles firing, one physics step a frame");
}
BENCHMARK(BM_FightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

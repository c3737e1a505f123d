// The energy laser's beam on a generated level: every player of a full room (20) holding
// the trigger at once, each beam turning a little every frame so its three pieces meet
// walls, props and other characters at new angles. BM_LaserFrame times one client frame
// of that (the traces: three sphere sweeps a beam, the line and effect updates, the
// damage tally); BM_LaserIdleFrame the same scene with every beam off, for comparison.
#include <benchmark/benchmark.h>

#include <vector>

#include "content/GameContent.h"
#include "content/LaserGunPrefab.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelRoom.h"
#include "platform/physics/CharacterController.h"
#include "rules/GameLayers.h"
#include "rules/GameLevel.h"
#include "weapons/LaserBullet.h"
#include "weapons/LaserGun.h"

namespace {

struct Room {
  explicit Room(bool firing) {
    gb::GameContent::RegisterPrefabs(client);
    client.scenes().Register("GameRoom", [](gb::Scene&) {});
    client.scenes().LoadSceneNow("GameRoom");
    auto* generator = client.scene().CreateObject("Dungeon")->AddComponent<gb::LevelGenerator>();
    gb::GameLevel::SetUp(*generator);
    generator->seed = 7;
    generator->Generate();
    std::vector<gb::Vec3> spots;
    for (const gb::LevelRoom* r : generator->Rooms()) {
      for (const gb::Transform* t : r->playerSpawnPoints) spots.push_back(t->Position());
    }
    for (int i = 0; i < 20; ++i) {
      gb::GameObject* body = client.scene().CreateObject("Player");
      body->SetLayer(gb::layers::kPlayer);
      body->transform().SetPosition(spots[static_cast<std::size_t>(i) % spots.size()]);
      body->AddComponent<gb::CharacterController>()->center = gb::Vec3(0, 0.9f, 0);
      gb::GameObject* gun = client.resources().Instantiate(client.scene(), gb::LaserGunPrefab::kPath, gb::Vec3(0.0f),
                                                           gb::kIdentityRotation, &body->transform());
      gun->transform().SetLocalPosition(gb::Vec3(0.3f, 1.1f, 0.35f));
      gun->transform().SetLocalRotation(gb::kIdentityRotation);
      auto* laser = gun->GetComponent<gb::LaserGun>();
      // Energy that never runs out, so every timed frame has all 20 beams on.
      laser->energyCostPerSec = 0.0f;
      laser->FillAmmo(100);
      bodies.push_back(body);
      lasers.push_back(laser);
    }
    client.Tick(0.02f);
    if (firing) {
      for (gb::LaserGun* laser : lasers) laser->TriggerDown();
    }
  }

  void Frame() {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      const float yaw = static_cast<float>(frame * 3 + i * 37);
      bodies[i]->transform().SetRotation(gb::EulerDegrees(0.0f, yaw, 0.0f));
    }
    client.Tick(0.02f);
    ++frame;
  }

  gb::Client client;
  std::vector<gb::GameObject*> bodies;
  std::vector<gb::LaserGun*> lasers;
  long frame = 0;
};

void BM_LaserFrame(benchmark::State& state) {
  Room room(true);
  for (auto _ : state) room.Frame();
  state.counters["beams"] = static_cast<double>(room.lasers.size());
}
BENCHMARK(BM_LaserFrame)->Unit(benchmark::kMicrosecond);

void BM_LaserIdleFrame(benchmark::State& state) {
  Room room(false);
  for (auto _ : state) room.Frame();
}
BENCHMARK(BM_LaserIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

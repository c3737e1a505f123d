// Forty monsters chasing their targets on one client, as the client that drives them all
// runs them: a generated level with its navigation mesh, every monster in a room with a
// character that walks about (immortal, so the chase never ends), repaths every 0.3 s,
// shots on their timers.
//
// BM_MonsterLogicAndAgents times only the monsters' own frame work (each agent's update
// and each Mob's update: path refresh, firing, moving the body with collisions, facing,
// giving up); BM_ClientFrameWithMonsters times the whole client frame around it (physics
// with the shots in flight, the pool, everything) for scale.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "characters/Actor.h"
#include "common/ConstData.h"
#include "content/GameContent.h"
#include "data/CoreDataManager.h"
#include "monsters/Mob.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelRoom.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "rules/GameLevel.h"
#include "rules/RoomTile.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct ChaseWorld {
  gb::Client client;
  std::vector<gb::Mob*> mobs;
  std::vector<gb::NavMeshAgent*> agents;
  std::vector<gb::Actor*> targets;
  std::vector<gb::Vec3> homes;
  float time = 0.0f;

  explicit ChaseWorld(int count) {
    gb::GameContent::RegisterPrefabs(client);
    gb::CoreDataManager::Init(client);
    client.scenes().Register("GameRoom", [](gb::Scene&) {});
    client.scenes().LoadSceneNow("GameRoom");
    gb::Scene& scene = client.scene();
    gb::GameObject* dungeon = scene.CreateObject("Dungeon");
    auto* generator = dungeon->AddComponent<gb::LevelGenerator>();
    gb::GameLevel::SetUp(*generator);
    generator->seed = 7;
    generator->roomCreated.Add([](gb::LevelRoom& room) { gb::RoomTile::AttachTo(room); });
    generator->Generate();
    auto* surface = dungeon->AddComponent<gb::NavMeshSurface>();
    gb::GameLevel::SetUp(*surface);
    surface->BuildNavMesh();
    const auto& rooms = generator->Rooms();
    for (int i = 0; i < count; ++i) {
      gb::LevelRoom* room = rooms[static_cast<std::size_t>(i) % rooms.size()];
      const gb::Vec3 spot = room->monsterSpawnPoints.front()->Position();
      const float lane = static_cast<float>(i / static_cast<int>(rooms.size()));
      gb::GameObject* m =
          client.resources().Instantiate(scene, "Monsters/Monster001", spot + gb::Vec3(lane * 1.5f, 0, 0));
      gb::GameObject* t = client.resources().Instantiate(scene, gb::ConstData::PlayerResource,
                                                         room->playerSpawnPoints.front()->Position());
      mobs.push_back(m->GetComponent<gb::Mob>());
      agents.push_back(m->GetComponent<gb::NavMeshAgent>());
      targets.push_back(t->GetComponent<gb::Actor>());
      targets.back()->immortal = true;
      homes.push_back(t->transform().Position());
    }
    for (int f = 0; f < 5; ++f) client.Tick(kDt);  // starts, rooms found
    for (std::size_t i = 0; i < mobs.size(); ++i) mobs[i]->SetTarget(targets[i]);
  }

  // The characters walk slow circles in their rooms, so paths keep changing.
  void MoveTargets() {
    time += kDt;
    for (std::size_t i = 0; i < targets.size(); ++i) {
      const float a = time * 0.8f + static_cast<float>(i);
      targets[i]->transform().SetPosition(homes[i] + gb::Vec3(std::cos(a), 0.0f, std::sin(a)) * 3.0f);
    }
  }

  int Chasing() const {
    int n = 0;
    for (const gb::Mob* m : mobs) n += m->HasTarget() ? 1 : 0;
    return n;
  }
};

void BM_MonsterLogicAndAgents(benchmark::State& state) {
  ChaseWorld world(static_cast<int>(state.range(0)));
  // The frame below runs everything else; the monsters' own updates are timed by hand.
  for (gb::Mob* m : world.mobs) m->SetEnabled(false);
  for (gb::NavMeshAgent* a : world.agents) a->SetEnabled(false);
  for (auto _ : state) {
    state.PauseTiming();
    world.MoveTargets();
    world.client.Tick(kDt);
    state.ResumeTiming();
    for (std::size_t i = 0; i < world.mobs.size(); ++i) {
      world.agents[i]->Update();
      world.mobs[i]->Update();
    }
  }
  state.counters["chasing"] = world.Chasing();
}
BENCHMARK(BM_MonsterLogicAndAgents)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_ClientFrameWithMonsters(benchmark::State& state) {
  ChaseWorld world(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    world.MoveTargets();
    world.client.Tick(kDt);
  }
  state.counters["chasing"] = world.Chasing();
}
BENCHMARK(BM_ClientFrameWithMonsters)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

// A path query across a generated level: from the first room to the room farthest from
// it, as a monster's agent asks when it chases (or a player crosses the map).
#include <benchmark/benchmark.h>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelRoom.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshSurface.h"
#include "rules/GameLayers.h"
#include "rules/GameLevel.h"

namespace {

void BM_PathAcrossLevel(benchmark::State& state) {
  gb::Client client;
  gb::GameLayers::Name(client);
  client.scenes().Register("GameRoom", [](gb::Scene&) {});
  client.scenes().LoadSceneNow("GameRoom");
  gb::GameObject* dungeon = client.scene().CreateObject("Dungeon");
  auto* generator = dungeon->AddComponent<gb::LevelGenerator>();
  gb::GameLevel::SetUp(*generator);
  generator->seed = 7;
  generator->Generate();
  auto* surface = dungeon->AddComponent<gb::NavMeshSurface>();
  gb::GameLevel::SetUp(*surface);
  surface->BuildNavMesh();
  const gb::NavMesh& mesh = gb::NavMesh::Of(client.scene());
  const gb::Vec3 from = generator->Rooms().front()->playerSpawnPoints.front()->Position();
  gb::Vec3 to = from;
  for (const gb::LevelRoom* r : generator->Rooms()) {
    const gb::Vec3 p = r->playerSpawnPoints.front()->Position();
    if (glm::distance(p, from) > glm::distance(to, from)) to = p;
  }
  float length = 0.0f;
  for (auto _ : state) {
    const gb::NavPath path = mesh.FindPath(from, to);
    length = path.Length();
    benchmark::DoNotOptimize(length);
  }
  state.counters["pathLength"] = length;
  state.counters["polygons"] = mesh.PolygonCount();
}
BENCHMARK(BM_PathAcrossLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

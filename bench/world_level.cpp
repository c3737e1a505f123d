// Generating a 20-player level from a seed and building its navigation mesh, as every
// client does when a match starts. Figures in milliseconds a level.
#include <benchmark/benchmark.h>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelConfig.h"
#include "platform/level/LevelGenerator.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshSurface.h"
#include "rules/GameLayers.h"
#include "rules/GameLevel.h"

namespace {

// Loads the level's pieces once, before the timed loop, so that Generate(f.config) is measured
// without the loading.
struct Fixture {
  Fixture() {
    gb::GameLayers::Name(client);
    client.scenes().Register("Level", [](gb::Scene&) {});
    client.scenes().LoadSceneNow("Level");
    std::string error;
    config = *gb::LevelConfig::Load(client.resources(), &error, gb::GameLevel::kPiecesResource);
  }
  gb::Client client;
  gb::LevelConfig config;
};

void BM_GenerateLevel(benchmark::State& state) {
  Fixture f;
  int seed = 0;
  for (auto _ : state) {
    gb::GameObject* dungeon = f.client.scene().CreateObject("Dungeon");
    auto* generator = dungeon->AddComponent<gb::LevelGenerator>();
    gb::GameLevel::SetUp(*generator);
    // A new seed each pass averages the time over many different levels; every run of the function
    // starts again at 0, so the three cases go through the same sequence.
    generator->seed = seed++;
    generator->Generate(f.config);
    if (state.range(0) != 0) {
      auto* surface = dungeon->AddComponent<gb::NavMeshSurface>();
      gb::GameLevel::SetUp(*surface);
      // Argument 0 skips the mesh, so the partition is the argument less one: 1 gives enum value 0
      // (watershed), 2 gives 1 (monotone).
      surface->settings.partition = static_cast<gb::NavMeshBuildSettings::Partition>(state.range(0) - 1);
      surface->BuildNavMesh();
    }
    // Removing the level, with a tick of zero time after it, stays off the clock.
    state.PauseTiming();
    f.client.scene().Destroy(dungeon);
    f.client.Tick(0.0f);
    state.ResumeTiming();
  }
  static const char* const kLabels[] = {"level only", "level + navigation mesh (watershed, the default)",
                                        "level + navigation mesh (monotone)"};
  // The argument indexes kLabels directly, so a wider DenseRange needs more labels.
  state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_GenerateLevel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

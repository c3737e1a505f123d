// Costs of the match spine that recur every frame or every hit:
// - the danger ring: moving its vertices (most frames) and rebuilding it (each time the
//   radius passes a whole number), at the radius of a 20-player level's start;
// - a hit applied to a character copy, with its pooled hit effect, as every client does
//   for every hit of the match.
#include <benchmark/benchmark.h>

#include "characters/Actor.h"
#include "common/ConstData.h"
#include "content/PlayerPrefab.h"
#include "data/CoreDataManager.h"
#include "match/RingMesh.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "rules/GameLayers.h"

namespace {

void BM_RingMeshMove(benchmark::State& state) {
  gb::RingMesh ring;
  float radius = 60.9f;
  ring.Update(radius, 2.0f);
  for (auto _ : state) {
    radius = radius > 60.05f ? radius - 0.03f : 60.9f;  // stays within one whole unit
    benchmark::DoNotOptimize(ring.Update(radius, 2.0f));
  }
  state.SetLabel("radius 60: 244 segments, positions only");
}
BENCHMARK(BM_RingMeshMove)->Unit(benchmark::kMicrosecond);

void BM_RingMeshRebuild(benchmark::State& state) {
  gb::RingMesh ring;
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    benchmark::DoNotOptimize(ring.Update(odd ? 60.5f : 59.5f, 2.0f));
  }
  state.SetLabel("radius 60: rebuild of vertices, indices and uvs");
}
BENCHMARK(BM_RingMeshRebuild)->Unit(benchmark::kMicrosecond);

void BM_ActorHit(benchmark::State& state) {
  gb::Client client;
  gb::GameLayers::Name(client);
  gb::PlayerPrefab::Register(client);
  gb::CoreDataManager::Init(client);
  client.scenes().Register("Arena", [](gb::Scene&) {});
  client.scenes().LoadSceneNow("Arena");
  gb::GameObject* object = client.resources().Instantiate(client.scene(), gb::ConstData::PlayerResource);
  auto* actor = object->GetComponent<gb::Actor>();
  actor->maxHP = 1e30f;
  client.Tick(0.02f);
  int hits = 0;
  for (auto _ : state) {
    actor->Hit(1.0f, gb::Actor::Normal, gb::Vec3(0.0f, 1.0f, 0.4f), gb::Vec3(0.0f, 0.0f, -1.0f), 2);
    // Let the effects go back to the pool now and then, as they do in play.
    if (++hits % 64 == 0) {
      state.PauseTiming();
      for (int i = 0; i < 30; ++i) client.Tick(0.02f);
      state.ResumeTiming();
    }
  }
  state.SetLabel("local copy, hit effect from the pool");
}
BENCHMARK(BM_ActorHit)->Unit(benchmark::kMicrosecond);

}  // namespace

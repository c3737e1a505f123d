// The object pool in its steady state: one pop plus one push of a pooled projectile. The
// pool exists so that firing makes no objects; "allocs" counts heap allocations per
// pop + push (it should be 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "data/CacheManager.h"
#include "data/CacheObject.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"

namespace {
std::atomic<std::uint64_t> g_allocations{0};
}  // namespace

// Counting replacements of the global allocation functions (malloc underneath both).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct PoolScene {
  PoolScene() {
    gb::Resources& r = client.resources();
    r.SetText("Data/WeaponPrefab", "1,Weapons/A\n");
    r.SetText("Data/ItemPrefab", "1,Items/A\n");
    r.SetText("Data/ResourceData", "1801,Bullets/Test\n2002,Effects/Flash\n");
    r.SetText("Data/WeaponData", "1,1\n");
    r.RegisterPrefab("Bullets/Test", [](gb::GameObject& root) { root.AddComponent<gb::CacheObject>(); });
    r.RegisterPrefab("Effects/Flash",
                     [](gb::GameObject& root) { root.AddComponent<gb::CacheObject>()->autoPushToCache = true; });
    client.scenes().Register("Game", [](gb::Scene&) {});
    client.scenes().LoadSceneNow("Game");
  }
  gb::Client client;
};

void BM_PoolPopPush(benchmark::State& state) {
  PoolScene pool;
  gb::Scene& scene = pool.client.scene();
  // Warm up: the first pop makes the copy, the first push grows the stack.
  gb::CacheManager::PopCacheObject(scene, 1801)->GetComponent<gb::CacheObject>()->PushToCache();
  const std::uint64_t before = g_allocations.load();
  for (auto _ : state) {
    gb::GameObject* copy = gb::CacheManager::PopCacheObject(scene, 1801);
    copy->GetComponent<gb::CacheObject>()->PushToCache();
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoolPopPush);

// An effect that returns itself: the pop also starts its timed return.
void BM_PoolPopPushAutoReturn(benchmark::State& state) {
  PoolScene pool;
  gb::Scene& scene = pool.client.scene();
  gb::CacheManager::PopCacheObject(scene, 2002)->GetComponent<gb::CacheObject>()->PushToCache();
  pool.client.Tick(0.02f);
  const std::uint64_t before = g_allocations.load();
  for (auto _ : state) {
    gb::GameObject* copy = gb::CacheManager::PopCacheObject(scene, 2002);
    copy->GetComponent<gb::CacheObject>()->PushToCache();
    scene.RunSequences();  // drops the ended return, as every frame does
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoolPopPushAutoReturn);

}  // namespace

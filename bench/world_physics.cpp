// One fixed physics step of a busy match on a generated level: 20 characters and 40
// monsters (capsule controllers walking about) and 200 projectile triggers in flight.
// BM_PhysicsStep times the step alone (bodies, overlaps, trigger callbacks);
// BM_PhysicsFrame also the 60 controller moves and the 200 projectile moves of a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/Random.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelRoom.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "rules/GameLayers.h"
#include "rules/GameLevel.h"

namespace {

// Counts trigger callbacks, so that the step delivers to a real listener.
class Counter : public gb::Component {
 public:
  void OnTriggerEnter(gb::Collider&) override { ++count; }
  void OnTriggerStay(gb::Collider&) override { ++count; }
  long count = 0;
};

struct Match {
  Match(int mover_count, int shot_count) {
    gb::GameLayers::Name(client);
    client.scenes().Register("GameRoom", [](gb::Scene&) {});
    client.scenes().LoadSceneNow("GameRoom");
    auto* generator = client.scene().CreateObject("Dungeon")->AddComponent<gb::LevelGenerator>();
    gb::GameLevel::SetUp(*generator);
    generator->seed = 7;
    generator->Generate();
    std::vector<gb::Vec3> spots;
    for (const gb::LevelRoom* r : generator->Rooms()) {
      for (const auto* list : {&r->playerSpawnPoints, &r->monsterSpawnPoints, &r->itemSpawnPoints}) {
        for (const gb::Transform* t : *list) spots.push_back(t->Position());
      }
    }
    for (int i = 0; i < mover_count; ++i) {
      gb::GameObject* go = client.scene().CreateObject(i < 20 ? "Player" : "Monster");
      go->SetLayer(i < 20 ? gb::layers::kPlayer : gb::layers::kMonster);
      go->transform().SetPosition(spots[static_cast<std::size_t>(i) % spots.size()] + gb::Vec3(0, 0.05f, 0));
      auto* cc = go->AddComponent<gb::CharacterController>();
      cc->center = gb::Vec3(0, 1, 0);
      go->AddComponent<Counter>();
      movers.push_back(cc);
    }
    for (int i = 0; i < shot_count; ++i) {
      gb::GameObject* go = client.scene().CreateObject("Projectile");
      const gb::Vec3 start = spots[static_cast<std::size_t>(i * 7) % spots.size()] + gb::Vec3(0, 1.2f, 0);
      go->transform().SetPosition(start);
      auto* s = go->AddComponent<gb::SphereCollider>();
      s->radius = 0.15f;
      s->isTrigger = true;
      go->AddComponent<Counter>();
      const gb::Vec2 d = rng.InsideUnitCircle();
      shots.push_back({go, start, glm::normalize(gb::Vec3(d.x, 0, d.y) + gb::Vec3(1e-3f, 0, 0)) * 0.4f});
    }
    world = &gb::PhysicsWorld::Of(client.scene());
    world->FixedStep(0.02f);
  }

  void MoveEverything() {
    for (std::size_t i = 0; i < movers.size(); ++i) {
      const float a = static_cast<float>(frame + i * 13) * 0.05f;
      movers[i]->Move(gb::Vec3(std::cos(a), -5.0f * 0.02f, std::sin(a)) * 0.1f);
    }
    for (Shot& s : shots) {
      gb::Transform& t = s.object->transform();
      t.Translate(s.step);
      // Back to the muzzle after 20 units, as a pooled shot is fired again.
      if (glm::distance(t.Position(), s.start) > 20.0f) t.SetPosition(s.start);
    }
    ++frame;
  }

  struct Shot {
    gb::GameObject* object;
    gb::Vec3 start;
    gb::Vec3 step;
  };
  gb::Client client;
  gb::Random rng{5};
  gb::PhysicsWorld* world = nullptr;
  std::vector<gb::CharacterController*> movers;
  std::vector<Shot> shots;
  std::size_t frame = 0;
};

void BM_PhysicsStep(benchmark::State& state) {
  Match m(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    m.MoveEverything();
    state.ResumeTiming();
    m.world->FixedStep(0.02f);
  }
  state.counters["colliders"] = static_cast<double>(m.world->ColliderCount());
}
// 20 characters + 40 monsters + 200 shots; then the parts alone, to see what costs.
BENCHMARK(BM_PhysicsStep)->Args({60, 200})->Args({60, 0})->Args({0, 200})->Args({0, 0})->Unit(benchmark::kMicrosecond);

void BM_PhysicsFrame(benchmark::State& state) {
  Match m(60, 200);
  for (auto _ : state) {
    m.MoveEverything();
    m.world->FixedStep(0.02f);
  }
}
BENCHMARK(BM_PhysicsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

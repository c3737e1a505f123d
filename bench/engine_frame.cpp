// One frame of a scene with 1,000 objects and nothing else to do: the engine's own cost
// per frame (fixed steps, updates, sequences, late updates, the destruction pass).
#include <benchmark/benchmark.h>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"

namespace {

class Idle : public gb::Component {
 public:
  void Update() override { benchmark::ClobberMemory(); }
};

void BM_EmptyFrame(benchmark::State& state) {
  const bool with_components = state.range(0) != 0;
  gb::Client client;
  client.scenes().Register("Game", [with_components](gb::Scene& scene) {
    for (int i = 0; i < 1000; ++i) {
      gb::GameObject* object = scene.CreateObject("object");
      if (with_components) object->AddComponent<Idle>();
    }
  });
  client.scenes().LoadSceneNow("Game");
  for (auto _ : state) client.Tick(0.02f);
  state.SetLabel(with_components ? "1000 objects, one idle component each" : "1000 bare objects");
}
BENCHMARK(BM_EmptyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

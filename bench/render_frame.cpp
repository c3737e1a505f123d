// Frame time of the window renderer for a whole 20-player level (seed 7) with 20
// characters, 40 monsters, 200 projectiles and the pickups, at 1280 x 720, with the UI
// (status line, minimap through a render texture) on top. Run it where a GL context can
// be had: under SDL's offscreen driver (the default here) or Xvfb, on Mesa's llvmpipe.
// Counters: draw calls and drawn objects per frame. BM_RenderQueue_Collect times the
// gathering of what the cameras see alone (both renderers do it every frame).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "app/loop/LevelView.h"
#include "app/loop/ViewerCamera.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/Backends.h"
#include "platform/ui/WindowPlatform.h"

namespace {

struct Bed {
  gb::Client client;
  std::unique_ptr<gb::WindowPlatform> platform;
  gb::LevelViewScene view;

  explicit Bed(float camera_distance) {
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    gb::WindowOptions w;
    w.hidden = true;
    w.vsync = false;
    std::string error;
    platform = gb::WindowPlatform::Open(client, w, &error);
    if (!platform) return;
    gb::LevelViewOptions options;
    options.populate = true;
    options.cameraDistance = camera_distance;
    client.scenes().Register("Bench", [&](gb::Scene& s) { view = gb::BuildLevelView(s, options); });
    client.scenes().LoadSceneNow("Bench");
  }
  ~Bed() { platform.reset(); }
};

void RenderFrames(benchmark::State& state, float camera_distance) {
  Bed bed(camera_distance);
  if (!bed.platform || bed.view.level == nullptr) {
    state.SkipWithError("no OpenGL context or no level");
    return;
  }
  for (int i = 0; i < 5; ++i) {  // uploads and first-use costs
    bed.client.Tick(1.0f / 60.0f);
    bed.platform->Swap();
  }
  for (auto _ : state) {
    bed.platform->PumpEvents();
    bed.client.Tick(1.0f / 60.0f);
    glFinish();
    bed.platform->Swap();
  }
  const gb::RenderStats& s = bed.platform->renderer().Stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["objects"] = s.instances;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The game's own view: close over one part of the level.
void BM_RenderFrame_PlayerView(benchmark::State& state) { RenderFrames(state, 40.0f); }
BENCHMARK(BM_RenderFrame_PlayerView)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The worst case: the whole level and everything in it in view at once.
void BM_RenderFrame_WholeLevel(benchmark::State& state) { RenderFrames(state, 0.0f); }
BENCHMARK(BM_RenderFrame_WholeLevel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// What the cameras see, gathered as both renderers do every frame, without drawing it:
// the same populated level in a headless client.
void BM_RenderQueue_Collect(benchmark::State& state) {
  gb::Client client;
  gb::InstallHeadlessBackends(client);
  gb::LevelViewOptions options;
  options.populate = true;
  gb::LevelViewScene view;
  client.scenes().Register("Bench", [&](gb::Scene& s) { view = gb::BuildLevelView(s, options); });
  client.scenes().LoadSceneNow("Bench");
  if (view.level == nullptr) {
    state.SkipWithError("no level");
    return;
  }
  client.Tick(1.0f / 60.0f);
  std::size_t objects = 0;
  for (auto _ : state) {
    const std::vector<gb::CameraView> views = gb::render_queue::Collect(client);
    objects = 0;
    for (const gb::CameraView& v : views) objects += v.InstanceCount();
    benchmark::DoNotOptimize(objects);
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["sceneObjects"] = static_cast<double>(client.scene().ObjectCount());
}
BENCHMARK(BM_RenderQueue_Collect)->Unit(benchmark::kMicrosecond);

}  // namespace

// Frame time of the window renderer for a whole 20-player level (seed 7) with 20
// characters, 40 monsters, 200 projectiles and the pickups, at 1280 x 720, with the UI
// (status line, minimap through a render texture) on top. Run it where a GL context can
// be had: under SDL's offscreen driver (the default here) or Xvfb, on Mesa's llvmpipe.
// Counters: draw calls and drawn objects per frame. BM_RenderQueue_Collect times the
// gathering of what the cameras see alone (both renderers do it every frame).
//
// BM_RenderFrame_Play/H/G/A: the play camera's view (18 up, 8 back, 60 degrees, over the
// first character) at H = 720 or 1080 lines (16:9), with graphics G = 0 Low, 1 Medium,
// 2 High, and A = 1 with what makes the match readable in the scene (the gas haze and its
// walls over the rooms beyond the level's half radius, a silhouette and an accent band on
// every character, the local marker ring), A = 0 without (the scene as it was). Run it
// once with LP_NUM_THREADS=1 (llvmpipe on one thread) and once without.
//
// Counter cpuMs: the whole process's processor time a frame (every thread: llvmpipe
// rasterises on threads of its own), the work a frame costs. On a machine shared with
// other builds a frame's wall time mostly measures the wait for a core; cpuMs does not.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <fmt/format.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/loop/GraphicsProfile.h"
#include "app/loop/LevelView.h"
#include "app/loop/ViewerCamera.h"
#include "common/Palette.h"
#include "content/GasHaze.h"
#include "lobby/GameSettings.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelRoom.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/Shapes.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/ui/Backends.h"
#include "platform/ui/WindowPlatform.h"
#include "rules/RoomTile.h"

namespace {

struct Bed {
  gb::Client client;
  std::unique_ptr<gb::WindowPlatform> platform;
  gb::LevelViewScene view;

  explicit Bed(float camera_distance, int width = 1280, int height = 720) {
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    gb::WindowOptions w;
    w.hidden = true;
    w.vsync = false;
    w.width = width;
    w.height = height;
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

// User and system time of every thread of the process, in milliseconds.
double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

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

// The readable match's additions, in the scene of the bed.
// The rooms beyond a quarter of the level's size from its centre turn dangerous (the
// level view's own GasHaze draws them); after the tiles' first frame, which starts them
// normal.
void PutOuterRoomsInGas(gb::LevelGenerator& level) {
  const gb::LevelBounds& bounds = level.Bounds();
  const float half = std::max(bounds.size.x, bounds.size.z) * 0.25f;
  for (gb::LevelRoom* room : level.Rooms()) {
    auto* tile = room->gameObject().GetComponent<gb::RoomTile>();
    if (tile == nullptr) continue;
    const gb::Vec3 d = room->Center() - bounds.center;
    if (glm::length(gb::Vec3(d.x, 0.0f, d.z)) > half) tile->StartDanger();
  }
}

void AddReadability(gb::Scene& scene, gb::LevelGenerator& level) {
  auto band_mesh = gb::shapes::Cylinder(0.48f, 0.3f, 16);
  gb::Material band_look{"", gb::Vec4(1.0f)};
  band_look.lit = false;
  auto band = std::make_shared<gb::Material>(band_look);
  int slot = 0;
  for (gb::MeshRenderer* r : scene.FindComponents<gb::MeshRenderer>()) {
    if (r->gameObject().Name() != "VisualBody" || r->gameObject().transform().Parent() == nullptr) continue;
    const gb::Vec4 accent = gb::Palette::Accent(slot++);
    r->occludedColor = gb::Vec4(gb::Vec3(accent), 0.6f);
    gb::GameObject* b = scene.CreateObject("AccentBand", r->gameObject().transform().Parent());
    b->transform().SetLocalPosition(gb::Vec3(0.0f, 0.95f, 0.0f));
    b->AddComponent<gb::MeshFilter>(band_mesh);
    auto* br = b->AddComponent<gb::MeshRenderer>(band);
    br->tint = accent;
    br->castShadows = false;
  }
  gb::Material ring_look{"", gb::Vec4(1.0f)};
  ring_look.lit = false;
  gb::GameObject* ring = scene.CreateObject("LocalMarker");
  ring->transform().SetPosition(level.Rooms().front()->playerSpawnPoints.front()->Position() + gb::Vec3(0, 0.05f, 0));
  ring->AddComponent<gb::MeshFilter>(gb::shapes::Ring(0.62f, 0.92f, 40));
  ring->AddComponent<gb::MeshRenderer>(std::make_shared<gb::Material>(ring_look))->castShadows = false;
}

void BM_RenderFrame_Play(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  const auto graphics = static_cast<gb::GameSettings::Graphics>(state.range(1));
  const bool readable = state.range(2) != 0;
  Bed bed(20.0f, height * 16 / 9, height);
  if (!bed.platform || bed.view.level == nullptr || bed.view.level->Rooms().empty()) {
    state.SkipWithError("no OpenGL context or no level");
    return;
  }
  // The play camera over the first character, as the game's rig holds it.
  gb::LevelRoom& first = *bed.view.level->Rooms().front();
  if (!first.playerSpawnPoints.empty())
    bed.view.rig->transform().SetPosition(first.playerSpawnPoints.front()->Position());
  bed.view.camera->fieldOfView = 60.0f;
  bed.view.rig->pitch = glm::degrees(std::atan2(18.0f, 8.0f));
  bed.view.rig->distance = std::sqrt(18.0f * 18.0f + 8.0f * 8.0f);
  bed.view.rig->Place();
  if (readable) {
    AddReadability(bed.client.scene(), *bed.view.level);
  } else if (auto* haze = bed.client.scene().FindComponent<gb::GasHaze>()) {
    haze->SetEnabled(false);  // the scene as it was: no haze at all
  }
  gb::GameSettings::Of(bed.client).effectiveGraphics = graphics;
  bed.platform->renderer().graphics = gb::GraphicsProfile::For(graphics);
  for (int i = 0; i < 5; ++i) {
    bed.client.Tick(1.0f / 60.0f);
    bed.platform->Swap();
    if (i == 0 && readable) PutOuterRoomsInGas(*bed.view.level);
  }
  const double cpu_before = ProcessCpuMs();
  for (auto _ : state) {
    bed.platform->PumpEvents();
    bed.client.Tick(1.0f / 60.0f);
    glFinish();
    bed.platform->Swap();
  }
  state.counters["cpuMs"] = (ProcessCpuMs() - cpu_before) / static_cast<double>(state.iterations());
  const gb::RenderStats& s = bed.platform->renderer().Stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["objects"] = s.instances;
  // RENDER_FRAME_PNG_DIR=DIR saves the view each case measured, to look at.
  if (const char* dir = std::getenv("RENDER_FRAME_PNG_DIR")) {
    bed.client.Tick(1.0f / 60.0f);
    gb::SavePng(fmt::format("{}/play_{}p_{}_{}.png", dir, height, state.range(1), state.range(2)),
                bed.platform->window().ReadPixels());
    bed.platform->Swap();
  }
  state.SetLabel(
      fmt::format("{}p {} {}", height, gb::GameSettings::GraphicsName(graphics), readable ? "readable" : "as before"));
}
BENCHMARK(BM_RenderFrame_Play)
    ->ArgsProduct({{720, 1080}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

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

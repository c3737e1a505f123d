// The in-match HUD's frame cost with every panel shown: the game's HUD with the local
// control layer and its character (default gun, a second gun, kits, a running first-aid
// cool-down, the reload bar and the sticks shown), the pointer held on the level so the
// pointer firing runs every frame.
//   Headless: one client frame (HUD, controls, character) with the headless backends.
//   Drawn:    the same in a hidden 1280 x 720 window (offscreen or Xvfb), the UI drawn by
//             the window's UI drawer; minus the headless figure it is the drawing's cost.
//   No HUD:   the same window and floor without the HUD, for the difference.
// "allocs" counts heap allocations per frame through operator new (the aim is 0 in the
// steady state); the GL driver's own allocations (Mesa's llvmpipe is partly C++) count too.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "characters/Actor.h"
#include "characters/Player.h"
#include "characters/PlayerLogic.h"
#include "content/GameContent.h"
#include "content/GameHudBuilder.h"
#include "data/CoreDataManager.h"
#include "hud/DesktopControls.h"
#include "hud/GameUI.h"
#include "hud/GameUIBottomPanel.h"
#include "hud/GameUIRightBottomPanel.h"
#include "hud/PlayerHudLink.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/ScriptedInput.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Backends.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/WindowPlatform.h"
#include "weapons/Gun.h"

namespace {
std::atomic<std::uint64_t> g_allocations{0};
// Set while the measured frames run.
volatile bool g_measuring = false;
}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// A debugger's breakpoint here shows where the measured frames allocate.
extern "C" __attribute__((noinline)) void HudBenchAllocation() { asm volatile(""); }

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_measuring) HudBenchAllocation();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A gun that holds a clip, as the weapon classes do once they start.
class BenchGun : public gb::Gun {
 public:
  void Start() override {
    clipRemain = clipSize;
    AmmoCountChanged();
  }
};

void RegisterGuns(gb::Client& client) {
  for (const char* name : {"Weapons/HandGun", "Weapons/Rifle"}) {
    client.resources().RegisterPrefab(name, [](gb::GameObject& root) {
      root.AddComponent<gb::NetworkView>();
      auto* gun = root.AddComponent<BenchGun>();
      gun->clipSize = 12;
    });
  }
}

struct Hud {
  gb::Client client;
  std::unique_ptr<gb::WindowPlatform> platform;
  gb::GameUI* ui = nullptr;
  gb::PlayerLogic* logic = nullptr;
  bool withHud = true;

  explicit Hud(bool drawn, bool with_hud = true) : withHud(with_hud) {
    if (drawn) {
      if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
      setenv("SDL_AUDIODRIVER", "dummy", 0);
      gb::WindowOptions w;
      w.hidden = true;
      w.vsync = false;
      std::string error;
      platform = gb::WindowPlatform::Open(client, w, &error);
      if (!platform) return;
    }
    gb::GameContent::RegisterPrefabs(client);
    RegisterGuns(client);
    gb::CoreDataManager::Init(client);
    client.scenes().Register("Hud", [this](gb::Scene& scene) { Build(scene); });
    client.scenes().LoadSceneNow("Hud");
    if (!drawn) gb::InstallHeadlessBackends(client);
    if (!withHud) return;
    logic->InitPlayer(gb::Vec3(0.0f));
    for (int i = 0; i < 3; ++i) Frame();
    gb::Actor& actor = *logic->player->actor;
    actor.GetGun(1, 2, 120);
    actor.GetFirstAid(3);
    actor.Hit(60.0f, gb::Actor::Normal, 5);
    ui->ShowPanel(511);
    ui->ShowInfo("Danger zone shrinking", -1.0f);
    ui->ShowMessage("Ann killed Ben", -1.0f);
    ui->gameObject().GetComponent<gb::DesktopControls>()->ShowTouchControls(true);
    ui->bottomPanel->SetReloadProgress(0.4f, false);
    for (int i = 0; i < 3; ++i) Frame();
    // The pointer held on the level: pointer firing every frame.
    client.Get<gb::UiEventSystem>().PointerDown(gb::Vec2(900.0f, 420.0f));
  }
  ~Hud() { platform.reset(); }

  void Build(gb::Scene& scene) {
    if (withHud) ui = gb::GameHudBuilder::Build(scene);
    gb::GameObject* eye = scene.CreateObject("PlayerCamera");
    eye->transform().SetPosition(gb::Vec3(0.0f, 18.0f, -8.0f));
    eye->transform().LookAt(gb::Vec3(0.0f));
    auto* camera = eye->AddComponent<gb::Camera>();
    gb::GameObject* floor = scene.CreateObject("Floor");
    floor->transform().SetPosition(gb::Vec3(0.0f, -0.5f, 0.0f));
    auto* box = floor->AddComponent<gb::BoxCollider>();
    box->size = gb::Vec3(100.0f, 1.0f, 100.0f);
    box->isStatic = true;
    if (!withHud) return;
    logic = scene.CreateObject("Logic")->AddComponent<gb::PlayerLogic>();
    gb::PlayerHudLink::Connect(*logic, *ui);
    logic->playerCamera = gb::Ref<gb::Camera>(camera);
  }

  void Frame() {
    if (platform) platform->PumpEvents();
    client.Tick(1.0f / 60.0f);
    if (platform) {
      glFinish();
      platform->Swap();
    }
  }
};

void RunFrames(benchmark::State& state, bool drawn, bool with_hud = true) {
  Hud hud(drawn, with_hud);
  if (drawn && !hud.platform) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  for (int i = 0; i < 30; ++i) hud.Frame();
  // Keeps the first-aid overlay running throughout.
  if (with_hud) hud.ui->rightBottomPanel->FirstAidCoolDown(1.0e6f);
  const std::uint64_t before = g_allocations.load();
  g_measuring = true;
  for (auto _ : state) hud.Frame();
  g_measuring = false;
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}

void BM_HudFrame_Headless(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_HudFrame_Headless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_HudFrame_Drawn(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_HudFrame_Drawn)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

// The same window and floor without any HUD: what the drawn HUD adds is the difference.
void BM_NoHudFrame_Drawn(benchmark::State& state) { RunFrames(state, true, false); }
BENCHMARK(BM_NoHudFrame_Drawn)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

}  // namespace

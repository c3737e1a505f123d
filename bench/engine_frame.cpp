// One frame of a scene with 1,000 objects and nothing else to do: the engine's own cost
// per frame (fixed steps, updates, sequences, late updates, the destruction pass); and a
// headless frame with a HUD over a busy scene.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"
#include "platform/ui/Backends.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiFactory.h"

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

// What a level looks like to the frame: thousands of static pieces whose components take
// no per-frame hook (colliders, renderers, markers), some inactive objects, and a few
// updating characters; the frame also looks for the one settings panel, hidden, made last,
// as the HUD and the bots ask the scene each frame. The static pieces should cost nothing.
class Piece : public gb::Component {};
class Marker : public gb::Component {};
class Panel : public gb::Component {};
class Walker : public gb::Component {
 public:
  void Update() override { transform().SetPosition(transform().Position() + gb::Vec3(0.01f, 0.0f, 0.0f)); }
  void LateUpdate() override { benchmark::ClobberMemory(); }
};

void BM_StaticLevelFrame(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  gb::Client client;
  client.scenes().Register("Game", [pieces](gb::Scene& scene) {
    for (int i = 0; i < pieces; ++i) {
      gb::GameObject* piece = scene.CreateObject("piece");
      piece->AddComponent<Piece>();
      piece->AddComponent<Marker>();
    }
    for (int i = 0; i < 200; ++i) {
      gb::GameObject* pooled = scene.CreateObject("pooled");
      pooled->AddComponent<Walker>();
      pooled->SetActive(false);
    }
    for (int i = 0; i < 20; ++i) scene.CreateObject("walker")->AddComponent<Walker>();
    gb::GameObject* panel = scene.CreateObject("panel");
    panel->AddComponent<Panel>();
    panel->SetActive(false);
  });
  client.scenes().LoadSceneNow("Game");
  for (auto _ : state) {
    client.Tick(0.02f);
    benchmark::DoNotOptimize(client.scene().FindComponent<Panel>(true));
  }
  state.SetLabel(std::to_string(pieces) + " static pieces, 200 inactive and 20 updating objects");
}
BENCHMARK(BM_StaticLevelFrame)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A headless client's frame with a HUD on a busy scene: 2,000 objects with a component
// each, one canvas of 40 buttons, 200 boxes drawn by one camera. The frame collects what
// the camera sees (as the headless renderer does every frame) and hit-tests the pointer
// once (as a press or a hover does): both look up the scene's cameras, renderers and
// canvases.
void BM_HudFrame(benchmark::State& state) {
  gb::Client client;
  gb::InstallHeadlessBackends(client);
  client.scenes().Register("Game", [](gb::Scene& scene) {
    for (int i = 0; i < 2000; ++i) scene.CreateObject("object")->AddComponent<Idle>();
    std::shared_ptr<gb::Mesh> shared = gb::shapes::Box(gb::Vec3(1.0f));
    auto material = std::make_shared<gb::Material>();
    for (int i = 0; i < 200; ++i) {
      gb::GameObject* box = scene.CreateObject("box");
      box->AddComponent<gb::MeshFilter>()->SetMesh(shared);
      box->AddComponent<gb::MeshRenderer>(material);
      box->transform().SetPosition(gb::Vec3(static_cast<float>(i % 20), 0.0f, static_cast<float>(i / 20)));
    }
    gb::GameObject* eye = scene.CreateObject("camera");
    eye->AddComponent<gb::Camera>();
    eye->transform().SetPosition(gb::Vec3(10.0f, 30.0f, -10.0f));
    gb::Canvas& canvas = gb::CreateCanvas(scene, "hud");
    for (int i = 0; i < 40; ++i) {
      gb::GameObject& b = gb::CreateUiElement(scene, "button", canvas.gameObject(), gb::Vec2(0.0f),
                                              gb::Vec2(30.0f * static_cast<float>(i), 10.0f), gb::Vec2(28.0f, 28.0f));
      b.AddComponent<gb::Button>();
    }
  });
  client.scenes().LoadSceneNow("Game");
  gb::UiEventSystem& events = client.Get<gb::UiEventSystem>();
  for (auto _ : state) {
    client.Tick(0.02f);
    benchmark::DoNotOptimize(events.Raycast(gb::Vec2(95.0f, 20.0f)));
  }
  state.SetLabel("2000 objects, 200 drawn boxes, 40 buttons");
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

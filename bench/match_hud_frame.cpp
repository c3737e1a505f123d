// What the HUD's reading of the match (name tags with health bars, shot feedback, hurt
// glows, the kill feed, the gas line, the death panel and spectating: MatchHud and its
// pieces) costs the player's frame at 1280 x 720: a real match on the in-process server,
// the player's client drawn into a hidden window (offscreen or Xvfb, Mesa's llvmpipe) and
// played by the bot brain like `gasbound play --autopilot`, with 19 bot clients. Frames
// alternate in blocks between the pieces on and the pieces off (their components
// disabled, their canvases hidden), so both see the same match; only the player's own
// frame (its game, its HUD, its drawing, the swap) is timed, not the bots' or the server's.
// Counters: the mean frame with and without, and their ratio.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/client/GameClient.h"
#include "app/client/MenuPilot.h"
#include "bots/BotController.h"
#include "bots/BotTraits.h"
#include "characters/Actor.h"
#include "common/Log.h"
#include "content/GameRoomScene.h"
#include "content/GameScenes.h"
#include "hud/DamageIndicator.h"
#include "hud/DeathPanel.h"
#include "hud/GasLine.h"
#include "hud/KillFeedPanel.h"
#include "hud/MatchHud.h"
#include "hud/MonsterBars.h"
#include "hud/NameTags.h"
#include "hud/ShotFeedback.h"
#include "hud/Spectator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/WindowPlatform.h"
#include "server/EmbeddedServer.h"

namespace {

namespace fs = std::filesystem;

struct Match {
  std::unique_ptr<gb::server::EmbeddedServer> server;
  std::unique_ptr<gb::GameClient> player;
  std::unique_ptr<gb::WindowPlatform> platform;
  std::vector<std::unique_ptr<gb::GameClient>> bots;
  std::vector<std::pair<gb::GameClient*, gb::MenuPilot>> pilots;
  fs::path folder;

  bool Open(int bot_count) {
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    folder = fs::temp_directory_path() / ("gb_match_hud_bench_" + std::to_string(::getpid()));
    server = std::make_unique<gb::server::EmbeddedServer>();
    gb::GameClientOptions o;
    o.name = "player";
    o.headless = false;
    o.seed = 7;
    o.prefsFolder = folder / "player";
    player = std::make_unique<gb::GameClient>(o);
    gb::WindowOptions w;
    w.hidden = true;
    w.vsync = false;
    std::string error;
    platform = gb::WindowPlatform::Open(player->client(), w, &error);
    if (!platform || !Prepare(*player)) return false;
    gb::BotController::Attach(player->client(), gb::BotTraits::For(gb::BotTraits::Personality::Offensive, 3), 4242);
    pilots.emplace_back(player.get(), gb::MenuPilot("Tester"));
    // Into the match, and a few seconds on, so every character and its tag exists.
    bool bots_in = false;
    for (int frame = 0; frame < 60 * 120; ++frame) {
      StepOthers();
      PlayerFrame();
      if (!bots_in && player->SceneName() == "PrepareRoom") {
        if (!AddBots(bot_count)) return false;
        bots_in = true;
      }
      if (InMatch() && ++inMatchFrames_ > 60 * 5) return true;
    }
    return false;
  }
  // The bots log in once the player is in its prepare room, so they join that room (all
  // at once they would each make a room of their own).
  bool AddBots(int bot_count) {
    for (int i = 0; i < bot_count; ++i) {
      gb::GameClientOptions b;
      b.name = "Bot" + std::to_string(i + 1);
      b.seed = 100 + static_cast<std::uint64_t>(i);
      b.prefsFolder = folder / b.name;
      auto bot = std::make_unique<gb::GameClient>(b);
      if (!Prepare(*bot)) return false;
      gb::BotController::Attach(bot->client(), gb::BotTraits::For(gb::BotTraits::Personality(i % 3), 1 + i % 5),
                                1000 + static_cast<std::uint64_t>(i));
      pilots.emplace_back(bot.get(), gb::MenuPilot(b.name));
      bots.push_back(std::move(bot));
    }
    return true;
  }
  ~Match() {
    bots.clear();
    platform.reset();
    player.reset();
    server.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  bool Prepare(gb::GameClient& c) {
    c.UseLoopback(server->Network());
    // Long enough for every bot to log in and join the player's room first.
    gb::GameScenes::Of(c.client()).countDownDuration = 10.0f;
    return c.Start();
  }
  bool InMatch() { return player->SceneName() == gb::GameRoomScene::kName; }
  // Characters in the player's match (tags to draw).
  int Characters() {
    int n = 0;
    for (gb::Scene* s : {&player->client().scene()}) n = static_cast<int>(s->FindComponents<gb::Actor>().size());
    return n;
  }
  void StepOthers() {
    server->Step(kDt);
    for (auto& b : bots) b->Step(kDt);
    server->Pump();
  }
  void PlayerFrame() {
    platform->PumpEvents();
    player->Step(kDt);
    glFinish();
    platform->Swap();
    for (auto& [client, pilot] : pilots) pilot.Step(client->client(), kDt);
  }
  // The pieces on or off.
  void ShowPieces(bool on) {
    gb::MatchHud* hud = player->client().scene().FindComponent<gb::MatchHud>(true);
    if (hud == nullptr) return;
    gb::GameObject& root = hud->gameObject();
    for (gb::Component* c : std::initializer_list<gb::Component*>{
             hud, root.GetComponent<gb::NameTags>(), root.GetComponent<gb::MonsterBars>(),
             root.GetComponent<gb::ShotFeedback>(), root.GetComponent<gb::DamageIndicator>(),
             root.GetComponent<gb::KillFeedPanel>(), root.GetComponent<gb::GasLine>(),
             root.GetComponent<gb::DeathPanel>(), root.GetComponent<gb::Spectator>()}) {
      if (c != nullptr) c->SetEnabled(on);
    }
    if (hud->overlay) hud->overlay->SetActive(on);
    if (hud->overlayTop) hud->overlayTop->SetActive(on);
  }

  static constexpr float kDt = 1.0f / 60.0f;
  int inMatchFrames_ = 0;
};

void BM_MatchHudFrame(benchmark::State& state) {
  if (std::getenv("GB_BENCH_LOG") == nullptr) gb::log::SetPrintLevel(gb::LogLevel::Error);
  Match m;
  if (!m.Open(static_cast<int>(state.range(0)) - 1)) {
    state.SkipWithError("no OpenGL context, or the match did not start");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double sum[2] = {0.0, 0.0};
  int count[2] = {0, 0};
  int frame = 0;
  for (auto _ : state) {
    // Blocks of 30 frames each way; the first frame of a block is not counted (the switch).
    const bool on = (frame / 30) % 2 == 0;
    if (frame % 30 == 0) m.ShowPieces(on);
    m.StepOthers();
    const auto start = Clock::now();
    m.PlayerFrame();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (frame % 30 != 0) {
      sum[on ? 1 : 0] += seconds;
      ++count[on ? 1 : 0];
    }
    ++frame;
  }
  m.ShowPieces(true);
  const double with_ms = count[1] > 0 ? 1000.0 * sum[1] / count[1] : 0.0;
  const double without_ms = count[0] > 0 ? 1000.0 * sum[0] / count[0] : 0.0;
  state.counters["with_ms"] = with_ms;
  state.counters["without_ms"] = without_ms;
  state.counters["ratio"] = without_ms > 0.0 ? with_ms / without_ms : 0.0;
  state.counters["characters"] = m.Characters();
  state.SetLabel(std::to_string(state.range(0)) + " players");
}
BENCHMARK(BM_MatchHudFrame)->Arg(20)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(900);

}  // namespace

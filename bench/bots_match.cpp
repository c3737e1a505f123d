// Whole headless matches of bot clients, as `gasbound match` runs them:
// - a 20-player match in game seconds per wall second, stepped on one thread and on
//   several (the clients of one frame in parallel), with one client's frame at the
//   match's peak (the highest mean over a second of game time);
// - duels of a level-5 against a level-1 bot: the share the stronger one wins.
// Each iteration is a whole match, so the figures come as counters.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "app/match/MatchRunner.h"
#include "common/Log.h"

namespace {

using gb::app::MatchOptions;
using gb::app::MatchReport;
using gb::app::MatchRunner;

void BM_TwentyPlayerMatch(benchmark::State& state) {
  gb::log::SetPrintLevel(gb::LogLevel::Error);
  double game = 0.0, wall = 0.0, frame_mean = 0.0, frame_peak = 0.0;
  int seed = 1;
  for (auto _ : state) {
    MatchOptions o;
    o.players = 20;
    o.seed = seed++;
    o.threads = static_cast<int>(state.range(0));
    MatchRunner runner(o);
    std::string error;
    if (!runner.Start(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const MatchReport r = runner.RunMatch(0);
    if (!r.Fault().empty()) {
      state.SkipWithError(r.Fault().c_str());
      return;
    }
    game += r.gameSeconds;
    wall += r.wallSeconds;
    frame_mean += r.clientFrameMeanMs;
    frame_peak = std::max(frame_peak, r.clientFramePeakMs);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["game_s_per_wall_s"] = wall > 0.0 ? game / wall : 0.0;
  state.counters["client_frame_ms"] = frame_mean / n;
  state.counters["client_frame_peak_ms"] = frame_peak;
  state.SetLabel(std::to_string(state.range(0)) + " thread(s)");
}
BENCHMARK(BM_TwentyPlayerMatch)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(2u, std::thread::hardware_concurrency())))
    ->Iterations(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_SkillDuels(benchmark::State& state) {
  gb::log::SetPrintLevel(gb::LogLevel::Error);
  const int duels = static_cast<int>(state.range(0));
  int strong_wins = 0, played = 0;
  for (auto _ : state) {
    MatchOptions o;
    o.players = 2;
    o.seed = 100;
    o.matches = duels;
    o.prepareCountdown = 3.0f;
    std::string error;
    // Both sides offensive, so the duel is about skill; who joins first alternates.
    gb::app::MatchOptions::ParseMix("offensive:5,offensive:1", o.mix, error);
    MatchRunner runner(o);
    if (!runner.Start(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (int k = 0; k < duels; ++k) {
      const MatchReport r = runner.RunMatch(k);
      if (!r.fault.empty()) {
        state.SkipWithError(r.fault.c_str());
        return;
      }
      ++played;
      for (const auto& c : r.clients) {
        if (c.player == r.Winner() && c.skill == 5) ++strong_wins;
      }
    }
  }
  state.counters["duels"] = played;
  state.counters["level5_win_share"] = played > 0 ? static_cast<double>(strong_wins) / played : 0.0;
}
BENCHMARK(BM_SkillDuels)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

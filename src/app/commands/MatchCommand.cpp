// `gasbound match`: whole headless matches, every player a bot client. One JSON line per
// match on stdout, a readable summary on stderr, exit 1 naming the fault when clients
// disagree or a match does not end.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/Commands.h"
#include "app/commands/FiniteRange.h"
#include "app/match/MatchRunner.h"
#include "app/match/MatchTally.h"
#include "common/Difficulty.h"
#include "common/Log.h"
#include "platform/net/ServerContact.h"

namespace gb::app {
namespace {

// How long a server named by --server has to answer a connection.

// A room group goes into a listed room property and log lines: short and printable.
CLI::Validator RoomGroupName() {
  return CLI::Validator(
      [](const std::string& name) -> std::string {
        if (name.empty() || name.size() > 64) return "a room name is 1 to 64 characters";
        for (unsigned char c : name) {
          if (c < 0x21 || c > 0x7e) return "a room name is letters, digits and punctuation, no spaces";
        }
        return {};
      },
      "NAME");
}

struct MatchCommandOptions {
  MatchOptions match;
  std::string mix;
  std::string difficulty = "normal";
  std::string logLevel = "error";
};

int RunMatches(MatchCommandOptions& o) {
  std::string error;
  if (!DifficultyName::Parse(o.difficulty, o.match.difficulty)) {
    fmt::print(stderr, "gasbound match: --difficulty: '{}' is not easy, normal or hard\n", o.difficulty);
    return 2;
  }
  if (!o.mix.empty() && !MatchOptions::ParseMix(o.mix, o.match.mix, error)) {
    fmt::print(stderr, "gasbound match: --mix: {}\n", error);
    return 2;
  }
  // Twenty clients log their menus and rooms; only trouble is worth a line here.
  log::SetPrintLevel(o.logLevel == "info"      ? LogLevel::Info
                     : o.logLevel == "warning" ? LogLevel::Warning
                                               : LogLevel::Error);
  // In process, every match gets a server and clients of its own, made from its seed
  // alone, so `--seed S --matches 1` plays match S of any batch again. Against a real
  // server the bots stay logged in from one match to the next.
  const bool in_process = o.match.server.empty();
  auto make_runner = [&](int k) -> std::unique_ptr<MatchRunner> {
    MatchOptions options = o.match;
    if (in_process) {
      options.seed = o.match.seed + k;
      options.matches = 1;
    }
    auto made = std::make_unique<MatchRunner>(options);
    if (!made->Start(error)) {
      fmt::print(stderr, "gasbound match: {}\n", error);
      return nullptr;
    }
    return made;
  };
  std::unique_ptr<MatchRunner> runner = make_runner(0);
  if (!runner) return 2;
  // The bots would retry for the whole reach time, minutes, with nothing but
  // "Disconnected" to show for it: the server is reached first, by the clients' rule.
  std::string host;
  std::uint16_t port = 0;
  if (!o.match.server.empty() && ParseHostPort(o.match.server, host, port)) {
    const auto say = [](const std::string& line) { fmt::print(stderr, "gasbound match: {}\n", line); };
    if (const auto failed = ServerContact::Reach(host, port, say)) {
      fmt::print(stderr, "gasbound match: cannot play on {}: {}\n", o.match.server, failed->Reason());
      return 1;
    }
  }
  fmt::print(stderr, "{} bot clients, {}{}\n", o.match.players,
             o.match.server.empty() ? "in-process server, simulated time" : "server " + o.match.server + ", real time",
             o.match.server.empty() && o.match.threads > 1 ? fmt::format(", {} threads", o.match.threads) : "");
  MatchTally tally;
  std::vector<std::string> faults;
  for (int k = 0; k < o.match.matches; ++k) {
    if (in_process && k > 0) {
      runner.reset();
      runner = make_runner(k);
      if (!runner) return 2;
    }
    MatchReport report = runner->RunMatch(in_process ? 0 : k);
    report.index = k;
    fmt::print("{}\n", report.ToJsonLine());
    std::fflush(stdout);
    fmt::print(stderr, "{}", report.Summary());
    const std::string fault = report.Fault();
    if (!fault.empty()) faults.push_back(fmt::format("match {} (seed {}): {}", k + 1, report.seed, fault));
    // A match that did not end leaves the bots nowhere in particular: no next match. One
    // that ended in disagreement still sent every bot on through the next-match button.
    if (!report.fault.empty()) break;
    tally.Add(report);
  }
  if (o.match.matches > 1) fmt::print(stderr, "{}", tally.Summary());
  for (const std::string& f : faults) fmt::print(stderr, "gasbound match: {}\n", f);
  return faults.empty() ? 0 : 1;
}

}  // namespace

void AddMatchCommand(CLI::App& app) {
  auto o = std::make_shared<MatchCommandOptions>();
  CLI::App* cmd = app.add_subcommand("match", "Run whole matches without a window, every player a bot client");
  MatchOptions& m = o->match;
  cmd->add_option("--players", m.players, "Players, all bots (default 20)")->check(CLI::Range(2, 20));
  cmd->add_option("--seed", m.seed,
                  "Seed of the first match; match k plays seed + k, and in process `--seed S --matches 1` "
                  "replays any batch's match of seed S (default 1)");
  cmd->add_option("--matches", m.matches, "Matches one after another (default 1)")->check(CLI::Range(1, 100000));
  cmd->add_option("--server", m.server, "HOST:PORT of a running `gasbound server`: ENet, real time");
  cmd->add_option("--room", m.room,
                  "Room group: the bots meet only bots of runs with the same name (default: every player's)")
      ->check(RoomGroupName());
  cmd->add_option("--accounts", m.accountsFile,
                  "File of the bots' accounts (name id token, owner-only): read at start, written once they "
                  "are in a match, so runs against a real server reuse them instead of making new ones");
  cmd->add_option("--loss", m.loss, "In process: share of unreliable packets lost, 0 to 1")
      ->check(FiniteRange(0.0, 1.0));
  cmd->add_option("--latency", m.latencyMs, "In process: one-way delay in milliseconds")
      ->check(FiniteRange(0.0, 5000.0));
  cmd->add_option("--jitter", m.jitterMs, "In process: extra random delay up to this many milliseconds")
      ->check(FiniteRange(0.0, 5000.0));
  cmd->add_option("--threads", m.threads, "In process: threads that step the clients (default 1)")
      ->check(CLI::Range(1, 64));
  cmd->add_option("--bot-skill", m.skill, "Skill level of every bot, 1 (weakest) to 5 (default: by --difficulty)")
      ->check(CLI::Range(1, 5));
  cmd->add_option("--difficulty", o->difficulty,
                  "easy, normal or hard: the bots' levels and reaction times where --mix and --bot-skill give no "
                  "level (default normal)");
  cmd->add_option("--newcomer", m.newcomer,
                  "The first player at this level (1 to 5) among the others; the JSON and the summary follow it")
      ->check(CLI::Range(1, 5));
  cmd->add_option("--mix", o->mix,
                  "Bots cycled over the players: personality[:level],... (offensive, defensive, hidensive) "
                  "or 'all' for every personality at every level");
  cmd->add_option("--bound", m.boundSeconds, "Game seconds a match may take before it counts as a fault (default 900)")
      ->check(FiniteRange(10.0, 100000.0));
  cmd->add_option("--zone-delay", m.zoneStartDelay, "Seconds before the gas reaches the level's edge")
      ->check(FiniteRange(0.0, 600.0));
  cmd->add_option("--zone-speed", m.zoneSpeed, "Units a second the gas circle shrinks")->check(FiniteRange(0.1, 100.0));
  cmd->add_option("--countdown", m.prepareCountdown, "Seconds the prepare room counts down")
      ->check(FiniteRange(1.0, 600.0));
  cmd->add_option("--drop-link", m.dropLinkSeconds,
                  "Test: cut one client's link for this many seconds once a match (see --drop-link-player, "
                  "--drop-link-at); the report says whether it got back into its character")
      ->check(FiniteRange(0.1, 600.0));
  cmd->add_option("--drop-link-player", m.dropLinkPlayer, "The client whose link --drop-link cuts, 1-based (default 2)")
      ->check(CLI::Range(1, 20));
  cmd->add_option("--drop-link-at", m.dropLinkAt, "Game seconds into the match at which --drop-link cuts (default 15)")
      ->check(FiniteRange(0.0, 3600.0));
  cmd->add_option("--log-level", o->logLevel, "Game log lines shown: info, warning or error (default error)")
      ->check(CLI::IsMember({"info", "warning", "error"}));
  cmd->callback([o] { ExitCode() = RunMatches(*o); });
}

}  // namespace gb::app

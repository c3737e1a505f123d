// `gasbound play`: the game in a window from the main menu, with an embedded room server
// and computer-controlled players unless told otherwise.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "app/client/PlaySession.h"
#include "app/commands/Commands.h"
#include "app/commands/FiniteRange.h"
#include "common/Difficulty.h"
#include "server/DedicatedServer.h"

namespace gb::app {

// Binds each option to a field or a holding string, then leaves the work to the callback, which
// CLI11 runs once parsing has succeeded. The callback turns the held text into settings, refuses
// combinations that single-option checks cannot see with exit code 2, and only then starts the
// session.
void AddPlayCommand(CLI::App& app) {
  // Shared, because CLI11 keeps references to these fields and writes them during parsing, after
  // this function has returned. The callback holds a copy of the pointer, which keeps the targets
  // alive until then.
  auto options = std::make_shared<PlayOptions>();
  auto server = std::make_shared<std::string>();
  CLI::App* cmd = app.add_subcommand(
      "play",
      "The game in a window, from the main menu. By default a room server runs in this process (accounts in "
      "$XDG_DATA_HOME/gasbound) with computer-controlled players, so one person plays at once.");
  cmd->add_option("--server", *server, "Play on a dedicated `gasbound server` at HOST:PORT instead");
  cmd->add_flag("--trust-new-key", options->trustNewKey,
                "With --server: accept a server key other than the one kept for that address (its operator "
                "changed it), and keep the new one");
  cmd->add_option("--name", options->name, "This run's nickname, also for a returning player (kept once logged in)");
  // The default shown in the help is whatever PlayOptions holds at this moment, so a default must
  // be set before capture_default_str runs. 19 bots and the person at the window make 20 players.
  cmd->add_option("--bots", options->bots, "Computer-controlled players, each a client of its own")
      ->capture_default_str()
      ->check(CLI::Range(0, 19));
  cmd->add_flag("--autopilot", options->autopilot,
                "The computer brain plays for you, menus included (tests, screenshots, demos)");
  cmd->add_option("--bot-skill", options->botSkill,
                  "Skill level of every bot, 1 (weakest) to 5; by default the difficulty's levels")
      ->check(CLI::Range(1, 5));
  // Held as text and parsed in the callback. Empty means the option was not given, and
  // options->difficulty then stays as it was.
  auto difficulty = std::make_shared<std::string>();
  cmd->add_option("--difficulty", *difficulty,
                  "The bots: easy, normal or hard (default: the settings' choice, Normal at first)");
  cmd->add_option("--autopilot-skill", options->autopilotSkill, "Skill level of the --autopilot, 1 (weakest) to 5")
      ->capture_default_str()
      ->check(CLI::Range(1, 5));
  cmd->add_option("--screenshot", options->screenshot, "Save a PNG of the game room to FILE, print its scene, exit");
  cmd->add_option("--at", options->at, "Seconds of game-room time at which --screenshot is taken")
      ->capture_default_str()
      ->check(FiniteRange(0.0, 86400.0));
  cmd->add_option(
         "--shot-when", options->shotWhen,
         "With --screenshot: the first moment after --at that shows a hit of yours (hit), your death panel "
         "(death), the killer watched (spectate), you in gas (gas) or the Winner banner over your result (win)")
      ->check(CLI::IsMember({"hit", "death", "spectate", "gas", "win"}));
  cmd->add_option("--countdown", options->countDown,
                  "Seconds of the prepare room's countdown when a client of this process is its master")
      ->capture_default_str()
      ->check(FiniteRange(1.0, 600.0));
  cmd->add_option("--width", options->width, "Window width")->capture_default_str()->check(CLI::Range(320, 7680));
  cmd->add_option("--height", options->height, "Window height")->capture_default_str()->check(CLI::Range(240, 4320));
  cmd->add_flag("--fullscreen", options->fullscreen, "Start in fullscreen (F11 switches)");
  cmd->add_option("--log-level", options->logLevel,
                  "Log lines shown in the terminal: debug, info, warning or error; the whole log is in the data "
                  "folder's logs/gasbound.log")
      ->capture_default_str()
      ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
  // CLI11 takes an empty string from a validator as acceptance and any other text as the error to
  // show.
  cmd->add_option("--profile", options->profile,
                  "A profile of its own (nickname, settings, device token and so account, bots, log): a second "
                  "window on this machine plays as another player")
      ->check(CLI::Validator(
          [](std::string& name) -> std::string {
            return PlaySession::ValidProfileName(name) ? std::string()
                                                       : "'" + name +
                                                             "' is not a profile name (1 to 32 letters, "
                                                             "digits, '-' or '_')";
          },
          "NAME"));
  // Set before parsing, so it holds unless --alone replaces it with 0 in the callback.
  options->localPort = server::kDefaultPort;
  auto alone = std::make_shared<bool>(false);
  cmd->add_flag("--alone", *alone,
                "This window's own server serves it alone: it does not listen for other windows, nor is a game "
                "already running on this computer offered");
  cmd->add_flag("--lan", options->lan,
                "This window's own server listens on every network interface, so players on the local network join "
                "with `gasbound play --server THIS-HOST:" +
                    std::to_string(server::kDefaultPort) + "` (default: this computer only)");
  // Zero is refused, so leaving the option out is the way to have no cut. A value of 10 ends
  // within the 20 s the seat is kept, while 30 outlasts it.
  cmd->add_option("--drop-link", options->dropLink,
                  "Test: cut the link to the room for this many seconds once a match (the seat is kept for 20 s)")
      ->check(FiniteRange(0.1, 600.0));
  cmd->add_option("--drop-link-at", options->dropLinkAt, "Seconds into the match at which --drop-link cuts")
      ->capture_default_str()
      ->check(FiniteRange(0.0, 3600.0));
  auto graphics = std::make_shared<std::string>();
  cmd->add_option("--graphics", *graphics,
                  "Graphics for this run: low, medium, high or auto (picked from the first seconds of frame times); "
                  "by default the stored setting")
      ->check(CLI::IsMember({"low", "medium", "high", "auto"}, CLI::ignore_case));
  // The shared pointers are captured by value to outlive this function; cmd is a plain pointer to
  // a subcommand that the app owns.
  cmd->callback([options, server, graphics, difficulty, alone, cmd] {
    // Must come before the --lan check below, which recognises --alone by the port being 0.
    if (*alone) options->localPort = 0;
    if (!graphics->empty()) options->graphics = GameSettings::ParseGraphics(*graphics);
    if (!difficulty->empty()) {
      // Parsed into a local, so options->difficulty changes only when the name is valid.
      Difficulty parsed = Difficulty::Normal;
      if (!DifficultyName::Parse(*difficulty, parsed)) {
        std::fprintf(stderr, "--difficulty wants easy, normal or hard, got %s\n", difficulty->c_str());
        ExitCode() = 2;
        return;
      }
      options->difficulty = parsed;
    }
    // Asks whether --at was typed, not what it holds: it has a default, so its value cannot tell.
    // Even `--at 0` without --screenshot is refused.
    if ((cmd->count("--at") > 0 || cmd->count("--shot-when") > 0) && options->screenshot.empty()) {
      std::fprintf(stderr, "--at and --shot-when need --screenshot FILE\n");
      ExitCode() = 2;
      return;
    }
    // --lan needs a server of this window's own that listens. With --server the game is played
    // elsewhere, and with --alone the port is 0, so either one beside --lan ends in exit code 2.
    if (options->lan && (!server->empty() || options->localPort == 0)) {
      std::fprintf(stderr, "--lan opens this window's own server to the network: not with --server or --alone\n");
      ExitCode() = 2;
      return;
    }
    // On success this fills serverHost and serverPort; without --server the empty text skips the
    // parse and both keep their initial values.
    if (!server->empty() && !ParseHostPort(*server, options->serverHost, options->serverPort)) {
      std::fprintf(stderr, "--server wants HOST:PORT, got %s\n", server->c_str());
      ExitCode() = 2;
      return;
    }
    // Reached only when no check above has returned, so the session never starts on refused
    // options. Its result becomes the exit code.
    ExitCode() = PlaySession::Run(*options);
  });
}

}  // namespace gb::app

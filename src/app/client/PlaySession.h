#pragma once
// PlaySession: what `gasbound play` runs: the window client from the main menu, with
//   - the room server: embedded in this process by default (its account database in the
//     player's data folder), or a dedicated server at HOST:PORT;
//   - `bots` computer-controlled players, each a whole headless client of its own on the
//     same server, stepped on a thread of their own beside the window client's frame
//     (each client is touched by one thread; the loopback network locks itself; the
//     server steps alone between two frames). They log in through their own menus once the player is in a prepare
//     room, so a match never starts without the player; after a match they go on to the
//     next one when the player does;
//   - `autopilot`: the computer brain drives the player too (the menus included);
//   - `graphics`: the graphics setting for this run (else the stored one); Auto's pick is
//     made from the first seconds of frame times in the game room;
//   - `localPort`: a game already listening on this computer's port is offered in the menu
//     ("Join it"); otherwise the embedded server listens there for the next window. A
//     profile is played by one window at a time: a second window on the default profile
//     takes a profile of its own ("window-2", ...);
//   - `screenshot` at `at` seconds of game-room time (or the first moment after it that
//     `shotWhen` names): the picture is saved, the scene it shows printed, and the
//     program ends (0 when it shows the game room).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/Difficulty.h"
#include "common/Log.h"
#include "lobby/GameSettings.h"

namespace gb {

struct PlayOptions {
  std::string serverHost;  // empty: the embedded server
  std::uint16_t serverPort = 0;
  // A changed key of the dedicated server replaces the kept one instead of being refused.
  bool trustNewKey = false;
  std::string name;  // typed into the menu's nickname field
  int bots = 7;
  bool autopilot = false;
  // Skill level 1..5 of every bot; 0: the difficulty's levels.
  int botSkill = 0;
  // The bots' difficulty; none: the player's setting (the menu's settings).
  std::optional<Difficulty> difficulty;
  // Skill level 1..5 of the autopilot.
  int autopilotSkill = 3;
  std::string screenshot;
  float at = 0.0f;
  // With a screenshot: wait after `at` for a moment worth a picture: "hit" (the player's
  // own shot has just hit), "death" (the death panel is up), "spectate" (watching the
  // killer, the panels folded away), "gas" (the player takes gas damage), "win" (the Winner
  // banner over the result panel). Empty: at `at`.
  std::string shotWhen;
  // Seconds of the prepare room's countdown when this process's clients are its master.
  float countDown = 30.0f;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::optional<GameSettings::Graphics> graphics;
  // A test of a lost link: the player's link is cut for this many seconds (0: never), once
  // a match, dropLinkAt seconds of game-room time into it.
  float dropLink = 0.0f;
  float dropLinkAt = 10.0f;
  // Where the embedded server keeps its accounts and the bots their preferences.
  std::filesystem::path dataFolder;
  // Lines of this level and above reach the terminal; the whole log (info and above, or
  // debug when this is debug) goes to DATA/logs/gasbound.log, rotated.
  std::string logLevel = "warning";
  // The port of this computer on which the embedded server also listens (a second window
  // finds it there), and on which a game already running is looked for first and offered
  // in the menu. 0: neither (a screenshot run only looks).
  std::uint16_t localPort = 0;
  // The embedded server listens on every network interface (a LAN game: others join with
  // `--server THIS-HOST:PORT`) instead of this computer's only.
  bool lan = false;
  // A profile of its own (empty: the default one): its own nickname, settings and device
  // token (so its own account), and its own bots and log, for a second window on one
  // machine. Letters, digits, '-' and '_' only (it names folders).
  std::string profile;
};

// "debug", "info", "warning", "error" (anything else: warning).
LogLevel ParseLogLevel(const std::string& name);

class PlaySession {
 public:
  // Whether `name` may name a profile: 1 to 32 letters, digits, '-' or '_'.
  static bool ValidProfileName(const std::string& name);
  // $XDG_DATA_HOME/gasbound when that is an absolute path, else ~/.local/share/gasbound.
  static std::filesystem::path DefaultDataFolder();
  // Runs until the window closes (or the screenshot is taken); the process exit code.
  static int Run(const PlayOptions& options);
};

}  // namespace gb

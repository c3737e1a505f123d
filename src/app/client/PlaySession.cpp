#include "app/client/PlaySession.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "app/client/BackgroundStep.h"
#include "app/client/GameClient.h"
#include "app/client/LinkCut.h"
#include "app/client/MenuPilot.h"
#include "app/client/ProfileLock.h"
#include "app/loop/GraphicsProfile.h"
#include "app/loop/WindowLoop.h"
#include "bots/BotController.h"
#include "bots/BotDifficulty.h"
#include "bots/BotTraits.h"
#include "characters/Actor.h"
#include "common/ConstData.h"
#include "common/Log.h"
#include "content/GameRoomScene.h"
#include "content/GameScenes.h"
#include "hud/DamageIndicator.h"
#include "hud/DeathPanel.h"
#include "hud/MatchHud.h"
#include "hud/ShotFeedback.h"
#include "hud/Spectator.h"
#include "lobby/Account.h"
#include "lobby/GameSettings.h"
#include "lobby/MainLogic.h"
#include "lobby/MainUI.h"
#include "lobby/PrepareLogic.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetRoom.h"
#include "platform/net/ServerContact.h"
#include "platform/prefs/FilePreferences.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WindowPlatform.h"
#include "server/EmbeddedServer.h"

namespace gb {
namespace {

namespace fs = std::filesystem;

// Names a player reads at a glance; none starts with a digit, as the menu requires.
constexpr std::array<const char*, 19> kBotNames{"Ada",  "Boris", "Cleo",  "Dmitri", "Edda", "Finn", "Greta",
                                                "Hugo", "Ines",  "Jonas", "Kira",   "Lenz", "Mila", "Nils",
                                                "Olga", "Pavel", "Quinn", "Runa",   "Sven"};

std::string BotName(int index) {
  const std::string base = kBotNames[static_cast<std::size_t>(index) % kBotNames.size()];
  const int round = index / static_cast<int>(kBotNames.size());
  return round == 0 ? base + " (bot)" : fmt::format("{}{} (bot)", base, round + 1);
}

// The bots take the personalities in turn and the difficulty's levels by threes, so that
// each personality meets every level; an exact level overrides the difficulty.
BotTraits BotTraitsFor(int index, int skill, Difficulty difficulty) {
  const auto personality = static_cast<BotTraits::Personality>(index % 3);
  return skill > 0 ? BotTraits::For(personality, skill) : BotDifficulty::Traits(personality, difficulty, index / 3);
}

// Everything of one run, destroyed in reverse order: the bots and the window before the
// player's client, every client before the server whose network they use.
class Session {
 public:
  explicit Session(const PlayOptions& options) : options_(options) {}

  int Run() {
    if (!ChooseProfile()) return 1;
    const fs::path data = DataFolder();
    std::error_code ec;
    fs::create_directories(data / "bots", ec);
    // The account database and the bots' tokens are the player's alone.
    fs::permissions(RootDataFolder(), fs::perms::owner_all, fs::perm_options::replace, ec);
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace, ec);
    OpenLog(data);
    const int code = Play(data);
    if (windowRan_)
      Say(fmt::format("gasbound: {}{}", Summary(), logFile_.empty() ? "" : "; the log is in " + logFile_));
    log::CloseFile();
    return code;
  }

  ~Session() {
    botsStep_.Wait();
    bots_.clear();
    platform_.reset();
    player_.reset();
    server_.reset();
  }

 private:
  // The terminal says what it is doing at the start and at the end, warnings and errors
  // in between; the file keeps everything.
  void OpenLog(const fs::path& data) {
    const LogLevel print = ParseLogLevel(options_.logLevel);
    log::SetPrintLevel(print);
    const fs::path file = data / "logs" / "gasbound.log";
    std::string why;
    if (log::OpenFile(file, print == LogLevel::Debug ? LogLevel::Debug : LogLevel::Info, 2 * 1024 * 1024, 3, &why)) {
      logFile_ = file.string();
    } else {
      log::Warning("No log file {}: {}", file.string(), why);
    }
  }

  static void Say(const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
  }

  std::string Where() const {
    if (!options_.serverHost.empty()) return fmt::format("{}:{}", options_.serverHost, options_.serverPort);
    if (server_ && server_->ListeningPort())
      return fmt::format("this computer's own server (other windows join on {}:{})", ListenHost(),
                         *server_->ListeningPort());
    return "this computer's own server";
  }

  std::string ListenHost() const { return options_.lan ? "0.0.0.0" : "127.0.0.1"; }
  std::string LocalAddress() const { return fmt::format("127.0.0.1:{}", options_.localPort); }

  // Two windows on one profile would play one account twice: a window whose default
  // profile another window plays takes the first free "window-N"; a named profile in use
  // is refused.
  bool ChooseProfile() {
    if (profileLock_.Take(DataFolderOf(options_.profile))) return true;
    if (!options_.profile.empty()) {
      Say(fmt::format("gasbound: profile {} is played by another window; choose another with --profile NAME",
                      options_.profile));
      return false;
    }
    for (int n = 2; n <= kMostWindows; ++n) {
      const std::string name = fmt::format("window-{}", n);
      if (!profileLock_.Take(DataFolderOf(name))) continue;
      options_.profile = name;
      Say(fmt::format("gasbound: another window plays the default profile; this one plays as profile {}", name));
      return true;
    }
    Say(fmt::format("gasbound: {} windows already play on this computer; close one first", kMostWindows));
    return false;
  }

  // Before this window's server opens its door: does a game listen on this computer's
  // port already (another window, or a dedicated server)? One quick try, said nowhere.
  void LookForLocalGame() {
    if (options_.localPort == 0 || !options_.serverHost.empty()) return;
    ReconnectRule once;
    once.budget = 0.0;
    once.attemptTimeout = kLookSeconds;
    localGame_ = !ServerContact::Reach(
        "127.0.0.1", options_.localPort, [](const std::string&) {}, once);
    if (localGame_) log::Info("A game is running on this computer at {}", LocalAddress());
  }

  // The menu offers the game found, until the player has played here or there.
  void OfferLocalGame(Scene& scene) {
    if (!localGame_ || joinedLocal_ || botsAdded_ || scene.Name() != MainLogic::kSceneName) return;
    MainUI* menu = scene.FindComponent<MainUI>(true);
    if (menu == nullptr) return;
    menu->OfferLocalGame(LocalAddress());
    menu->joinLocalAction.Add([this] {
      if (joinedLocal_) return;
      joinedLocal_ = true;
      player_->UseServer("127.0.0.1", options_.localPort);
      log::Info("This window plays in the game at {}", LocalAddress());
    });
  }

  std::string Summary() const {
    const auto seconds = static_cast<long>(playedSeconds_);
    const std::string played =
        seconds >= 60 ? fmt::format("{} min {} s", seconds / 60, seconds % 60) : fmt::format("{} s", seconds);
    return fmt::format("played {} match{} in {}", matches_, matches_ == 1 ? "" : "es", played);
  }

  int Play(const fs::path& data) {
    LookForLocalGame();
    if (options_.serverHost.empty()) {
      server::EmbeddedOptions embedded;
      embedded.database = (RootDataFolder() / "accounts.db").string();
      // A screenshot run is a tool's: it may show the offer, but its server is its own.
      if (options_.localPort != 0 && !localGame_ && options_.screenshot.empty()) {
        embedded.listen =
            server::EmbeddedListen{ListenHost(), options_.localPort, (RootDataFolder() / "server.key").string()};
      }
      server_ = std::make_unique<server::EmbeddedServer>(embedded);
    }
    Say(fmt::format("gasbound {}: playing on {} with {} bot{}{}", ConstData::Version, Where(), options_.bots,
                    options_.bots == 1 ? "" : "s", logFile_.empty() ? "" : "; log in " + logFile_));
    if (localGame_)
      Say(fmt::format("gasbound: a game is running on this computer ({}): the menu offers to join it", LocalAddress()));
    log::Info("gasbound {} started: server {}, {} bots, data in {}", ConstData::Version, Where(), options_.bots,
              data.string());
    if (!options_.serverHost.empty()) {
      // Before any window: a server that is not there is said at once, with its cause.
      if (const auto failed = ServerContact::Reach(options_.serverHost, options_.serverPort)) {
        Say(fmt::format("gasbound: cannot play on {}: {}", Where(), failed->Reason()));
        return 1;
      }
    }
    GameClientOptions player_options;
    player_options.name = "player";
    player_options.headless = false;
    // The profile is this window's alone (its lock): a killed window takes its seat back.
    player_options.keepResumeRecord = true;
    if (!options_.profile.empty()) {
      player_options.prefsFolder = FilePreferences::DefaultFolder() / "profiles" / options_.profile;
    }
    player_ = std::make_unique<GameClient>(player_options);
    WindowOptions window;
    window.title = "Gasbound";
    window.width = options_.width;
    window.height = options_.height;
    window.fullscreen = options_.fullscreen;
    window.hidden = !options_.screenshot.empty();
    // A window nobody can see would play on until killed; a screenshot run needs none.
    window.mustBeSeen = options_.screenshot.empty();
    window.vsync = options_.screenshot.empty();
    std::string error;
    platform_ = WindowPlatform::Open(player_->client(), window, &error);
    if (!platform_) {
      log::Error("No window: {}", error);
      return 1;
    }
    player_->client().scenes().sceneLoaded.Add([this](Scene& scene) { OfferLocalGame(scene); });
    if (!Prepare(*player_)) return 1;
    // This run's nickname, even for a returning player: the menu shows it ("Playing as")
    // and the login stores it, as a typed one is.
    if (!options_.name.empty()) Account::Of(player_->client()).nickname = options_.name;
    // The settings' fullscreen is the window's; F11 still switches it for the moment.
    GameSettings& settings = GameSettings::Of(player_->client());
    if (settings.fullscreen && !options_.fullscreen) platform_->window().SetFullscreen(true);
    settings.changed.Add([this] {
      platform_->window().SetFullscreen(GameSettings::Of(player_->client()).fullscreen);
      ApplyGraphics();
    });
    if (options_.graphics) settings.graphics = *options_.graphics;
    ApplyGraphics();
    if (options_.autopilot) {
      BotController::Attach(player_->client(),
                            BotTraits::For(BotTraits::Personality::Offensive, options_.autopilotSkill), 4242);
      // Long enough on the result panel for a person watching to read it.
      if (BotController* brain = BotController::Of(player_->client())) {
        brain->nextMatchDelay = std::max(brain->nextMatchDelay, kAutopilotResultSeconds);
      }
      playerPilot_.emplace(MenuPilot(options_.name));
    }
    WindowLoopOptions loop;
    loop.screenshot = options_.screenshot;
    // A screenshot run steps the game at a steady 30 frames a second of game time.
    if (!options_.screenshot.empty()) loop.fixedDeltaTime = 1.0f / 30.0f;
    loop.beforeFrame = [this](float dt) { StepOthers(dt); };
    loop.afterFrame = [this](float dt) { return AfterFrame(dt); };
    player_->client().scenes().sceneLoaded.Add([this](Scene& scene) {
      if (scene.Name() == GameRoomScene::kName) ++matches_;
    });
    windowRan_ = true;
    const int code = RunWindowLoop(player_->client(), *platform_, loop);
    botsStep_.Wait();
    if (!options_.screenshot.empty()) {
      fmt::print("Screenshot {} taken in scene {} after {:.1f} s of game-room time\n", options_.screenshot, shotScene_,
                 gameRoomTime_);
      std::fflush(stdout);
      if (code == 0 && shotScene_ != GameRoomScene::kName) return 1;
    }
    return code;
  }

  bool Prepare(GameClient& c) {
    if (server_) {
      c.UseLoopback(server_->Network());
    } else {
      c.UseServer(options_.serverHost, options_.serverPort);
      c.net().SetTrustNewKey(options_.trustNewKey);
    }
    GameScenes::Of(c.client()).countDownDuration = options_.countDown;
    return c.Start();
  }

  // The setting onto the renderer; Auto measures at High until it has picked.
  void ApplyGraphics() {
    GameSettings& s = GameSettings::Of(player_->client());
    if (s.graphics != GameSettings::Graphics::Auto) {
      picker_.Reset();
      s.effectiveGraphics = s.graphics;
    } else if (!autoPick_) {
      s.effectiveGraphics = GameSettings::Graphics::High;
    } else {
      s.effectiveGraphics = *autoPick_;
    }
    platform_->renderer().graphics = GraphicsProfile::For(s.effectiveGraphics);
  }

  // Auto's measuring: real frame times (a screenshot run's steps are fixed) in the game room.
  void MeasureFrame() {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - lastFrame_).count();
    lastFrame_ = now;
    GameSettings& s = GameSettings::Of(player_->client());
    if (s.graphics != GameSettings::Graphics::Auto || autoPick_ || player_->SceneName() != GameRoomScene::kName) return;
    if (auto pick = picker_.Feed(ms)) {
      autoPick_ = pick;
      log::Info("Graphics: Auto picked {}", GameSettings::GraphicsName(*pick));
      ApplyGraphics();
    }
  }

  // The profile's own data (bots, log); the embedded server's accounts stay shared.
  fs::path RootDataFolder() const {
    return options_.dataFolder.empty() ? PlaySession::DefaultDataFolder() : options_.dataFolder;
  }
  fs::path DataFolder() const { return DataFolderOf(options_.profile); }
  fs::path DataFolderOf(const std::string& profile) const {
    return profile.empty() ? RootDataFolder() : RootDataFolder() / "profiles" / profile;
  }

  void AddBots() {
    const fs::path data = DataFolder();
    // The setting as it is when the player reaches the prepare room.
    const Difficulty difficulty = options_.difficulty.value_or(GameSettings::Of(player_->client()).difficulty);
    for (int i = 0; i < options_.bots; ++i) {
      GameClientOptions o;
      o.name = BotName(i);
      o.prefsFolder = data / "bots" / fmt::format("bot{:02d}", i + 1);
      o.keepResumeRecord = true;
      auto bot = std::make_unique<GameClient>(o);
      if (!Prepare(*bot)) continue;
      BotController::Attach(bot->client(), BotTraitsFor(i + 1, options_.botSkill, difficulty),
                            1000 + static_cast<unsigned>(i));
      botPilots_.emplace_back(MenuPilot(o.name));
      bots_.push_back(std::move(bot));
    }
    log::Info("{} computer-controlled players joined ({})", bots_.size(), DifficultyName::Of(difficulty));
  }

  // The bots' frame runs on a thread of its own while the window thread runs the
  // player's: first the bots' last frame is waited for, then the server takes in what
  // every client sent and answers, alone (so what a client reads next is the same
  // whichever thread got there first), then the bots' next frame starts.
  void StepOthers(float dt) {
    botsStep_.Wait();
    if (!botsAdded_ && !joinedLocal_ && player_->SceneName() == PrepareLogic::kSceneName) {
      botsAdded_ = true;
      AddBots();
    }
    HoldBotsForThePlayer();
    if (server_) server_->Step(dt);
    if (server_) server_->Pump();
    if (bots_.empty()) return;
    botsStep_.Start([this, dt] {
      for (std::size_t i = 0; i < bots_.size(); ++i) {
        bots_[i]->Step(dt);
        botPilots_[i].Step(bots_[i]->client(), dt);
      }
    });
  }

  // A bot whose match is over goes on when the player has left that match, so the next
  // prepare room does not start without the player.
  void HoldBotsForThePlayer() {
    const NetRoom* mine = player_->net().CurrentRoom();
    const bool player_in_match = player_->SceneName() == GameRoomScene::kName && mine != nullptr;
    for (auto& bot : bots_) {
      BotController* brain = BotController::Of(bot->client());
      if (brain == nullptr) continue;
      const NetRoom* theirs = bot->net().CurrentRoom();
      brain->nextMatch = !player_in_match || theirs == nullptr || theirs->Name() != mine->Name();
    }
  }

  WindowLoopOptions::Next AfterFrame(float dt) {
    MeasureFrame();
    playedSeconds_ += dt;
    if (playerPilot_) playerPilot_->Step(player_->client(), dt);
    linkCut_.Step(*player_);
    if (options_.screenshot.empty()) return WindowLoopOptions::Next::Continue;
    totalTime_ += dt;
    if (player_->SceneName() == GameRoomScene::kName) gameRoomTime_ += dt;
    // Long enough for the road through the menu, the prepare room and the whole wait (and
    // for a moment to come, most of a match).
    const float give_up = options_.at + options_.countDown + (options_.shotWhen.empty() ? 120.0f : 300.0f);
    if ((gameRoomTime_ >= options_.at && MomentCame(dt)) || totalTime_ >= give_up) {
      shotScene_ = player_->SceneName();
      return WindowLoopOptions::Next::Screenshot;
    }
    return WindowLoopOptions::Next::Continue;
  }

  // Whether this frame shows what `shotWhen` asks for.
  bool MomentCame(float dt) {
    if (options_.shotWhen.empty()) return true;
    if (player_->SceneName() != GameRoomScene::kName) return false;
    MatchHud* hud = player_->client().scene().FindComponent<MatchHud>(true);
    if (hud == nullptr) return false;
    // The dead character leaves the scene while its death panel is up: the panel tells
    // the death as well.
    const Actor* me = hud->LocalActor();
    const bool panel_up = hud->deathPanel && hud->deathPanel->panel && hud->deathPanel->panel->ActiveInHierarchy();
    const bool dead = panel_up || (me != nullptr && me->Died());
    if (me == nullptr && !dead) return false;
    deadTime_ = dead ? deadTime_ + dt : 0.0f;
    if (options_.shotWhen == "hit") {
      if (!hud->shotFeedback) return false;
      for (const auto& n : hud->shotFeedback->Numbers()) {
        if (n.live && n.age < 0.1f) return true;
      }
      return false;
    }
    if (options_.shotWhen == "death") return deadTime_ >= 1.0f;
    if (options_.shotWhen == "spectate") {
      if (deadTime_ < Spectator::kDelay + 1.0f || !hud->spectator) return false;
      if (!hud->spectator->Folded()) hud->spectator->SetFolded(true);
      return deadTime_ >= Spectator::kDelay + 1.5f && hud->spectator->Watched() > 0;
    }
    if (options_.shotWhen == "gas") return hud->damageIndicator && hud->damageIndicator->GasStrength() > 0.6f;
    if (options_.shotWhen == "win") {
      // The banner stands on the result panel: shown with it, once the player is the last.
      winTime_ = hud->winnerBanner && hud->winnerBanner->ActiveInHierarchy() ? winTime_ + dt : 0.0f;
      return winTime_ >= 1.0f;
    }
    return true;
  }

  static constexpr float kAutopilotResultSeconds = 6.0f;
  // A server on this computer answers within milliseconds.
  static constexpr double kLookSeconds = 0.3;
  static constexpr int kMostWindows = 9;

  PlayOptions options_;
  ProfileLock profileLock_;
  // A game listens on this computer's port (found before this window's server started),
  // and the player took the menu's offer to join it.
  bool localGame_ = false;
  bool joinedLocal_ = false;
  float deadTime_ = 0.0f;
  float winTime_ = 0.0f;
  // --drop-link: once a match, the player's link is cut when its time in the match comes.
  LinkCut linkCut_{options_.dropLink, options_.dropLinkAt};
  std::unique_ptr<server::EmbeddedServer> server_;
  std::unique_ptr<GameClient> player_;
  std::unique_ptr<WindowPlatform> platform_;
  std::vector<std::unique_ptr<GameClient>> bots_;
  // The menus of the clients nobody sits at: the player's with --autopilot, each bot's.
  std::optional<MenuPilot> playerPilot_;
  std::vector<MenuPilot> botPilots_;
  // Declared last: it goes first, so no bot is stepped while the others are torn down.
  BackgroundStep botsStep_;
  bool botsAdded_ = false;
  float totalTime_ = 0.0f;
  double playedSeconds_ = 0.0;
  int matches_ = 0;
  bool windowRan_ = false;
  std::string logFile_;
  float gameRoomTime_ = 0.0f;
  std::string shotScene_ = "(none)";
  AutoPicker picker_;
  std::optional<GameSettings::Graphics> autoPick_;
  std::chrono::steady_clock::time_point lastFrame_ = std::chrono::steady_clock::now();
};

}  // namespace

LogLevel ParseLogLevel(const std::string& name) {
  if (name == "debug") return LogLevel::Debug;
  if (name == "info") return LogLevel::Info;
  if (name == "error") return LogLevel::Error;
  return LogLevel::Warning;
}

bool PlaySession::ValidProfileName(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

fs::path PlaySession::DefaultDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && fs::path(xdg).is_absolute()) return fs::path(xdg) / "gasbound";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : ".") / ".local" / "share" / "gasbound";
}

int PlaySession::Run(const PlayOptions& options) {
  Session session(options);
  return session.Run();
}

}  // namespace gb

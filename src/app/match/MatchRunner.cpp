#include "app/match/MatchRunner.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "app/client/GameClient.h"
#include "app/client/MenuPilot.h"
#include "app/match/StepPool.h"
#include "bots/BotController.h"
#include "bots/BotDifficulty.h"
#include "characters/Actor.h"
#include "common/Log.h"
#include "hud/GameUI.h"
#include "hud/GameUIResultPanel.h"
#include "lobby/Account.h"
#include "lobby/MainLogic.h"
#include "lobby/PrepareLogic.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/Client.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetRoom.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RemoteCallRefusals.h"
#include "platform/ui/Label.h"
#include "rules/HitPlausibility.h"
#include "server/EmbeddedServer.h"

namespace gb::app {

struct MatchRunner::Seat {
  int index = 0;
  BotPick pick;
  std::unique_ptr<GameClient> game;
  std::unique_ptr<MenuPilot> pilot;
  BotController* bot = nullptr;
  // The current match as this client lives it.
  const Scene* matchScene = nullptr;
  Ref<GameRoomLogic> logic;  // of the match it is in, if any
  double matchStart = 0.0;
  std::vector<MatchDeath> deaths;
  std::vector<std::uint64_t> hpHistory;
  int refusedAtStart = 0;
  std::uint64_t callsRefusedAtStart = 0;
  NetClient::Stats statsAtStart;
  double loginAt = 0.0;
  double lastFrame = 0.0;  // wall seconds of its last frame
  // This match's cut link (MatchOptions::dropLinkSeconds) and what came of it.
  double linkCutSeconds = 0.0;
  int resumes = 0;
  bool seatLost = false;
};

namespace {

using Personality = BotTraits::Personality;

constexpr const char* kGameRoom = "GameRoom";
// Seconds between two bots' logins and between their next-match presses, so that the
// first makes a room and the others find it rather than each making its own.
float Gap(const MatchOptions& o) { return 0.5f + 2.0f * static_cast<float>(o.latencyMs + o.jitterMs) / 1000.0f; }

// One applied hit or heal as a number: whose character, its hit points and armour after.
std::uint64_t HpEvent(int owner, float hp, float armor) {
  std::uint32_t hp_bits = 0;
  std::uint32_t armor_bits = 0;
  std::memcpy(&hp_bits, &hp, sizeof hp_bits);
  std::memcpy(&armor_bits, &armor, sizeof armor_bits);
  std::uint64_t x = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(owner)) << 32) ^ hp_bits ^
                    (static_cast<std::uint64_t>(armor_bits) * 0x9e3779b97f4a7c15ull);
  // splitmix64's finaliser: nearby values spread over all bits.
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// The roster player this client still counts alive when it counts one (0 otherwise).
int WinnerSeenBy(const GameRoomLogic& logic) {
  if (logic.roster.liveCount != 1) return 0;
  for (const GameRoomLogic::RosterEntry& entry : logic.roster.entries) {
    if (!entry.died) return entry.player.number;
  }
  return 0;
}

// The rank on the client's own result panel, as its player reads it (0: not shown). The
// controller's playerRank follows every later death, the panel keeps the player's own.
int RankShownBy(const GameRoomLogic& logic) {
  const GameUI* hud = logic.links.gameUI.get();
  if (hud == nullptr || !hud->resultPanel || !hud->resultPanel->rankText) return 0;
  if (!hud->resultPanel->gameObject().ActiveInHierarchy()) return 0;
  const std::string& text = hud->resultPanel->rankText->Text();
  int rank = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    rank = rank * 10 + (c - '0');
    if (rank > 1000) return 0;
  }
  return rank;
}

}  // namespace

// --- options

bool MatchOptions::ParseMix(const std::string& text, std::vector<BotPick>& out, std::string& error) {
  out.clear();
  if (text == "all") {
    for (Personality p : {Personality::Offensive, Personality::Defensive, Personality::Hidensive}) {
      for (int s = BotTraits::kMinSkill; s <= BotTraits::kMaxSkill; ++s) out.push_back({p, s});
    }
    return true;
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string entry = text.substr(start, comma - start);
    const std::size_t colon = entry.find(':');
    BotPick pick;
    if (!BotTraits::Parse(entry.substr(0, colon), pick.personality)) {
      error = fmt::format("unknown personality '{}' (offensive, defensive or hidensive)", entry.substr(0, colon));
      return false;
    }
    if (colon != std::string::npos) {
      const std::string level = entry.substr(colon + 1);
      if (level.size() != 1 || level[0] < '1' || level[0] > '5') {
        error = fmt::format("level '{}' of '{}' is not 1 to 5", level, entry);
        return false;
      }
      pick.skill = level[0] - '0';
    } else {
      pick.skill = 0;  // the default level, filled in by PickOf
    }
    out.push_back(pick);
    start = comma + 1;
  }
  return true;
}

BotPick MatchOptions::PickOf(int player_index) const {
  static const Personality kTurns[] = {Personality::Offensive, Personality::Defensive, Personality::Hidensive};
  BotPick pick;
  if (mix.empty()) {
    pick.personality = kTurns[player_index % 3];
    pick.skill = skill;
  } else {
    pick = mix[static_cast<std::size_t>(player_index) % mix.size()];
    if (pick.skill == 0) pick.skill = skill;
  }
  if (pick.skill == 0) {
    // By threes, so that each personality meets every level of the difficulty.
    pick.skill = BotDifficulty::Level(difficulty, player_index / 3);
    pick.byDifficulty = true;
  }
  if (newcomer > 0 && player_index == 0) {
    pick.skill = newcomer;
    pick.byDifficulty = false;
  }
  return pick;
}

BotTraits MatchOptions::TraitsOf(int player_index) const {
  const BotPick pick = PickOf(player_index);
  return pick.byDifficulty ? BotDifficulty::Traits(pick.personality, difficulty, player_index / 3)
                           : BotTraits::For(pick.personality, pick.skill);
}

// --- the runner

MatchRunner::MatchRunner(MatchOptions options) : options_(std::move(options)) {}

MatchRunner::~MatchRunner() {
  // The clients first (their connections close), then the server, then their files.
  seats_.clear();
  server_.reset();
  std::error_code ignored;
  if (!prefsRoot_.empty()) std::filesystem::remove_all(prefsRoot_, ignored);
}

int MatchRunner::SeatSeed(int index) const {
  // Bot seeds follow from the level seed: one run, one set of bots.
  return options_.seed * 7919 + index * 104729 + 1;
}

GameClient& MatchRunner::ClientAt(int i) { return *seats_.at(static_cast<std::size_t>(i))->game; }

bool MatchRunner::Start(std::string& error) {
  if (options_.players < 2 || options_.players > ConstData::MaxPlayer) {
    error = fmt::format("--players must be 2 to {}", ConstData::MaxPlayer);
    return false;
  }
  std::string host;
  std::uint16_t port = 0;
  if (!options_.server.empty()) {
    const std::size_t colon = options_.server.rfind(':');
    const std::string digits = colon == std::string::npos ? "" : options_.server.substr(colon + 1);
    if (colon == std::string::npos || digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) ||
        std::stoi(digits) < 1 || std::stoi(digits) > 65535) {
      error = fmt::format("--server '{}' is not HOST:PORT", options_.server);
      return false;
    }
    host = options_.server.substr(0, colon);
    port = static_cast<std::uint16_t>(std::stoi(digits));
  } else {
    server::EmbeddedOptions embedded;
    embedded.network.delay = options_.latencyMs / 1000.0;
    embedded.network.jitter = options_.jitterMs / 1000.0;
    embedded.network.loss = options_.loss;
    embedded.network.seed = static_cast<std::uint64_t>(options_.seed) * 31u + 7u;
    server_ = std::make_unique<server::EmbeddedServer>(embedded);
  }
  prefsRoot_ = std::filesystem::temp_directory_path() /
               fmt::format("gasbound-match-{}-{}", ::getpid(), reinterpret_cast<std::uintptr_t>(this));
  currentSeed_ = options_.seed;
  for (int i = 0; i < options_.players; ++i) {
    auto seat = std::make_unique<Seat>();
    seat->index = i;
    seat->pick = options_.PickOf(i);
    GameClientOptions o;
    o.name = fmt::format("Bot{:02d}", i + 1);
    o.seed = static_cast<std::uint64_t>(SeatSeed(i));
    o.prefsFolder = prefsRoot_ / o.name;
    o.headless = true;
    o.roomGroup = options_.room;
    seat->game = std::make_unique<GameClient>(o);
    if (server_) {
      seat->game->UseLoopback(server_->Network());
    } else {
      seat->game->UseServer(host, port);
    }
    if (!seat->game->Start()) {
      error = "the game's data tables do not load";
      return false;
    }
    Client& client = seat->game->client();
    BotController& bot = BotController::Attach(client, options_.TraitsOf(i), o.seed);
    seat->bot = &bot;
    seat->pilot = std::make_unique<MenuPilot>(o.name);
    // One after another, so that they meet in one room rather than each making its own.
    seat->loginAt = 0.5 + Gap(options_) * static_cast<float>(i);
    // The runner lets each go on once it has read the match.
    bot.nextMatch = false;
    bot.nextMatchDelay = 0.0f;
    Seat* raw = seat.get();
    client.scenes().sceneLoaded.Add([this, raw](Scene& scene) { OnSceneLoaded(*raw, scene); });
    Actor::Events(client).DieEventDelegate.Add([raw, &client](int killer, int dead) {
      if (client.scene().Name() != kGameRoom || &client.scene() != raw->matchScene) return;
      const GameRoomLogic* logic = client.scene().FindComponent<GameRoomLogic>();
      if (logic == nullptr || logic->result.leavingRoom) return;
      raw->deaths.push_back({client.time().GameTime() - raw->matchStart, killer, dead});
    });
    // Every character's hit points as this client applies them, for the history digest.
    Actor::Events(client).ActorCreateDelegate.Add([raw](Actor* actor) {
      actor->HPChangeDelegate.Add([raw, actor](float hp, float) {
        if (&actor->scene() != raw->matchScene) return;
        raw->hpHistory.push_back(HpEvent(actor->OwnerId(), hp, actor->armor));
      });
    });
    NetClient& net = client.Get<NetClient>();
    net.reconnected.Add([raw] { ++raw->resumes; });
    net.disconnected.Add([raw](DisconnectCause cause) {
      if (cause == DisconnectCause::LinkLost) raw->seatLost = true;
    });
    seats_.push_back(std::move(seat));
  }
  if (options_.threads > 1 && server_) pool_ = std::make_unique<StepPool>(options_.threads);
  return LoadAccounts(error);
}

void MatchRunner::OnSceneLoaded(Seat& seat, Scene& scene) {
  Client& client = scene.client();
  if (scene.Name() == PrepareLogic::kSceneName) {
    // The master's choice counts: every client is told the same seed.
    if (auto* prepare = scene.FindComponent<PrepareLogic>()) {
      prepare->randomSeed = false;
      prepare->fixedSeed = currentSeed_;
      // Long enough for the last bot to arrive.
      const float arrive = Gap(options_) * static_cast<float>(options_.players) + 2.0f;
      if (options_.prepareCountdown) prepare->countDownDuration = std::max(*options_.prepareCountdown, arrive);
    }
    return;
  }
  seat.logic = Ref<GameRoomLogic>();
  if (scene.Name() != kGameRoom) return;
  seat.matchScene = &scene;
  seat.matchStart = client.time().GameTime();
  seat.deaths.clear();
  seat.hpHistory.clear();
  seat.refusedAtStart = HitPlausibility::Of(client).Refused();
  const RemoteCallRefusals& calls = RemoteCallRefusals::Of(client);
  seat.callsRefusedAtStart = calls.Refused() + calls.NotSent();
  seat.statsAtStart = client.Get<NetClient>().GetStats();
  seat.linkCutSeconds = 0.0;
  seat.resumes = 0;
  seat.seatLost = false;
  if (auto* logic = scene.FindComponent<GameRoomLogic>()) {
    seat.logic = Ref<GameRoomLogic>(logic);
    // Before the set-up (the controller's first frame) computes the start radius.
    if (options_.zoneStartDelay) logic->zone.startDelay = *options_.zoneStartDelay;
    if (options_.zoneSpeed) logic->zone.decreaseSpeed = *options_.zoneSpeed;
    if (options_.waitForJoin) logic->clock.waitDuration = *options_.waitForJoin;
  }
}

void MatchRunner::StepClients() {
  const float dt = options_.frameSeconds;
  auto step_one = [this, dt](int i) {
    Seat& seat = *seats_[static_cast<std::size_t>(i)];
    const auto start = std::chrono::steady_clock::now();
    seat.game->Step(dt);
    seat.lastFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The menus one after another, so that the first makes a room and the others find it.
    if (gameTime_ >= seat.loginAt && FirstHasItsRoom(seat)) seat.pilot->Step(seat.game->client(), dt);
  };
  if (pool_) {
    pool_->Run(ClientCount(), step_one);
  } else {
    for (int i = 0; i < ClientCount(); ++i) step_one(i);
  }
  frames_.Add(seats_);
}

// --- frame figures: one client's frame, averaged over the clients and over windows of a
// second of game time, so the peak of a match shows and not one odd frame.

void MatchRunner::FrameFigures::Reset() { *this = FrameFigures{}; }

void MatchRunner::FrameFigures::Add(const std::vector<std::unique_ptr<Seat>>& seats) {
  if (seats.empty()) return;
  double sum = 0.0;
  for (const auto& seat : seats) {
    sum += seat->lastFrame;
    worst = std::max(worst, seat->lastFrame);
  }
  const double mean_now = sum / static_cast<double>(seats.size());
  total += mean_now;
  ++frames;
  window += mean_now;
  if (++windowFrames >= 50) {
    peak = std::max(peak, window / windowFrames);
    window = 0.0;
    windowFrames = 0;
  }
}

void MatchRunner::DropLinkWhenDue() {
  const int i = options_.dropLinkPlayer - 1;
  if (i < 0 || i >= ClientCount()) return;
  Seat& seat = *seats_[static_cast<std::size_t>(i)];
  if (linkCut_.Step(*seat.game)) seat.linkCutSeconds = linkCut_.Seconds();
}

void MatchRunner::Step() {
  const double dt = options_.frameSeconds;
  DropLinkWhenDue();
  if (server_) {
    server_->Step(dt);
    StepClients();
    server_->Pump();
  } else {
    // Real time against a real server: a frame never runs ahead of the clock.
    using Clock = std::chrono::steady_clock;
    static thread_local Clock::time_point next = Clock::now();
    StepClients();
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt));
    const Clock::time_point now = Clock::now();
    if (next > now) {
      std::this_thread::sleep_until(next);
    } else if (now - next > std::chrono::seconds(1)) {
      next = now;  // fell far behind: do not race to catch up
    }
  }
  gameTime_ += dt;
}

bool MatchRunner::StepUntil(const std::function<bool()>& done, double max_seconds) {
  // Looked at every few frames: the checks read every client's scene.
  constexpr int kFramesPerCheck = 5;
  const double until = gameTime_ + max_seconds;
  while (gameTime_ < until) {
    if (done()) return true;
    for (int i = 0; i < kFramesPerCheck && gameTime_ < until; ++i) Step();
  }
  return done();
}

GameRoomLogic* MatchRunner::LogicOf(const Seat& seat) {
  GameRoomLogic* logic = seat.logic.get();
  if (logic == nullptr || logic->IsDestroyed() || &seat.game->client().scene() != &logic->scene()) return nullptr;
  return logic;
}

bool MatchRunner::AllInMatch() const {
  // Every bot in one match: the same room, each with its character, none missing from the
  // roster (players of other programs may be in it too).
  const NetRoom* first_room = seats_.empty() ? nullptr : seats_[0]->game->net().CurrentRoom();
  for (const auto& seat : seats_) {
    GameRoomLogic* logic = LogicOf(*seat);
    if (logic == nullptr || logic->local.actor.get() == nullptr) return false;
    const NetRoom* room = seat->game->net().CurrentRoom();
    if (room == nullptr || first_room == nullptr || room->Name() != first_room->Name()) return false;
    if (static_cast<int>(logic->PreparedPlayers().size()) < options_.players) return false;
    for (const auto& other : seats_) {
      const int number = other->game->net().LocalNumber();
      const auto& roster = logic->PreparedPlayers();
      if (std::none_of(roster.begin(), roster.end(), [number](const NetPlayer& p) { return p.number == number; }))
        return false;
    }
  }
  return true;
}

bool MatchRunner::FirstHasItsRoom(const Seat& seat) const {
  // Over a real network a join sent a moment after the first bot's room was asked for may
  // find no room yet and make one of its own: the others wait until the first is in its
  // prepare room. In process the stagger alone does it (and keeps the seeds' matches).
  if (server_ || seat.index == 0) return true;
  return seats_[0]->game->SceneName() == PrepareLogic::kSceneName;
}

int MatchRunner::ForeignPlayers() const {
  if (seats_.empty()) return 0;
  const GameRoomLogic* logic = LogicOf(*seats_[0]);
  return logic != nullptr ? static_cast<int>(logic->PreparedPlayers().size()) - options_.players : 0;
}

std::string MatchRunner::GaveUp() const {
  for (const auto& seat : seats_) {
    const auto& gave_up = MainLogic::Shared(seat->game->client()).gaveUp;
    if (gave_up) return fmt::format("{} gave up on the server: {}", seat->game->Name(), gave_up->Reason());
  }
  return "";
}

bool MatchRunner::LoadAccounts(std::string& error) {
  if (options_.accountsFile.empty() || !std::filesystem::exists(options_.accountsFile)) return true;
  std::ifstream in(options_.accountsFile);
  if (!in) {
    error = fmt::format("--accounts {}: cannot be read", options_.accountsFile);
    return false;
  }
  std::map<std::string, std::pair<int, std::string>> known;
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    std::string token;
    int id = -1;
    if (!(fields >> name >> id >> token) || id < 0 || token.size() > 256) {
      error = fmt::format("--accounts {}: line {} is not 'name id token'", options_.accountsFile, line_number);
      return false;
    }
    known[name] = {id, token};
  }
  for (auto& seat : seats_) {
    auto it = known.find(seat->game->Name());
    if (it == known.end()) continue;
    Account& account = Account::Of(seat->game->client());
    account.id = it->second.first;
    account.token = it->second.second;
    account.nickname = seat->game->Name();
    Account::SaveAccount(seat->game->client());
  }
  return true;
}

void MatchRunner::SaveAccounts() {
  if (options_.accountsFile.empty() || accountsSaved_) return;
  accountsSaved_ = true;
  // Tokens are the accounts' secrets: the file is the owner's alone, written whole and then
  // put in place, so a run that stops halfway leaves the old file.
  const std::string temp = options_.accountsFile + ".new";
  {
    std::ofstream out(temp, std::ios::trunc);
    std::filesystem::permissions(temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    out << "# gasbound match accounts: name id token (secret; keep this file to yourself)\n";
    for (auto& seat : seats_) {
      const Account& account = Account::Of(seat->game->client());
      if (account.id >= 0 && !account.token.empty())
        out << seat->game->Name() << ' ' << account.id << ' ' << account.token << '\n';
    }
    if (!out) {
      log::Error("--accounts {}: could not be written", options_.accountsFile);
      return;
    }
  }
  std::error_code failed;
  std::filesystem::rename(temp, options_.accountsFile, failed);
  if (failed) log::Error("--accounts {}: could not be written: {}", options_.accountsFile, failed.message());
}

bool MatchRunner::AllOver() const {
  for (const auto& seat : seats_) {
    // A client that lost its seat with its link is out of this match.
    if (seat->seatLost) continue;
    GameRoomLogic* logic = LogicOf(*seat);
    if (logic == nullptr) return false;
    if (logic->roster.liveCount > 1 || !seat->bot->MatchOver()) return false;
  }
  return true;
}

MatchClientReport MatchRunner::Read(Seat& seat, double game_seconds) const {
  MatchClientReport r;
  r.name = seat.game->Name();
  r.personality = seat.pick.personality;
  r.skill = seat.pick.skill;
  r.deaths = seat.deaths;
  r.hpHistory = seat.hpHistory;
  r.refusedHits = HitPlausibility::Of(seat.game->client()).Refused() - seat.refusedAtStart;
  const RemoteCallRefusals& calls = RemoteCallRefusals::Of(seat.game->client());
  r.refusedCalls = calls.Refused() + calls.NotSent() - seat.callsRefusedAtStart;
  r.refusedCallReason = calls.LastReason();
  NetClient& net = seat.game->net();
  r.player = net.LocalNumber();
  if (GameRoomLogic* logic = LogicOf(seat)) {
    r.winner = WinnerSeenBy(*logic);
    r.rank = RankShownBy(*logic);
    r.kills = logic->result.killed;
    if (logic->links.dungeon) r.levelHash = logic->links.dungeon->Hash();
    // Its own character, still this client's to drive.
    if (logic->local.actor) {
      const NetworkView* view = logic->local.actor->gameObject().GetComponent<NetworkView>();
      r.inCharacter = view != nullptr && view->IsMine() && view->OwnerNumber() == net.LocalNumber();
    }
  }
  r.linkCutSeconds = seat.linkCutSeconds;
  r.resumes = seat.resumes;
  r.seatLost = seat.seatLost;
  const NetClient::Stats& now = net.GetStats();
  const double s = std::max(game_seconds, 1e-3);
  r.bytesUpPerSecond = static_cast<double>(now.bytesSent - seat.statsAtStart.bytesSent) / s;
  r.bytesDownPerSecond = static_cast<double>(now.bytesReceived - seat.statsAtStart.bytesReceived) / s;
  r.messagesUpPerSecond = static_cast<double>(now.messagesSent - seat.statsAtStart.messagesSent) / s;
  r.messagesDownPerSecond = static_cast<double>(now.messagesReceived - seat.statsAtStart.messagesReceived) / s;
  return r;
}

MatchReport MatchRunner::RunMatch(int index) {
  using Clock = std::chrono::steady_clock;
  MatchReport report;
  report.index = index;
  report.seed = currentSeed_;
  report.players = options_.players;
  // Deaths seen on two clients less than a network delay and two frames apart have no order.
  report.concurrentWindow = 2.0 * (options_.latencyMs + options_.jitterMs) / 1000.0 + 3.0 * options_.frameSeconds;

  std::string gave_up;
  if (!StepUntil(
          [this, &gave_up] {
            gave_up = GaveUp();
            return !gave_up.empty() || AllInMatch();
          },
          options_.reachSeconds) ||
      !gave_up.empty()) {
    if (!gave_up.empty()) {
      report.fault = gave_up;
      return report;
    }
    std::string where;
    for (const auto& seat : seats_) {
      const NetRoom* room = seat->game->net().CurrentRoom();
      where += fmt::format(" {} in {} ({})", seat->game->Name(), seat->game->client().scene().Name(),
                           room != nullptr ? room->Name() : std::string("no room"));
    }
    report.fault = fmt::format("the clients did not all get into one match within {:.0f} game seconds:{}",
                               options_.reachSeconds, where);
    return report;
  }
  SaveAccounts();
  report.foreignPlayers = ForeignPlayers();
  const double start = gameTime_;
  const Clock::time_point match_wall_start = Clock::now();
  frames_.Reset();
  const bool ended = StepUntil(
      [this, &gave_up] {
        gave_up = GaveUp();
        return !gave_up.empty() || AllOver();
      },
      options_.boundSeconds);
  report.gameSeconds = gameTime_ - start;
  for (auto& seat : seats_) report.clients.push_back(Read(*seat, report.gameSeconds));
  if (options_.newcomer > 0 && !report.clients.empty()) report.newcomer = report.clients.front().player;
  report.wallSeconds = std::chrono::duration<double>(Clock::now() - match_wall_start).count();
  report.clientFrameMeanMs = frames_.frames > 0 ? 1000.0 * frames_.total / frames_.frames : 0.0;
  report.clientFramePeakMs = 1000.0 * frames_.peak;
  report.clientFrameWorstMs = 1000.0 * frames_.worst;
  if (!gave_up.empty()) {
    report.fault = gave_up;
    return report;
  }
  if (!ended) {
    report.fault = fmt::format("the match did not end within {:.0f} game seconds", options_.boundSeconds);
    return report;
  }

  // On to the next match: the bots press next match one after another.
  currentSeed_ = options_.seed + index + 1;
  const double released = gameTime_;
  const bool left = StepUntil(
      [this, released] {
        bool all_left = true;
        for (const auto& seat : seats_) {
          if (gameTime_ - released >= Gap(options_) * static_cast<float>(seat->index) && FirstHasItsRoom(*seat))
            seat->bot->nextMatch = true;
          if (seat->game->client().scene().Name() == kGameRoom) all_left = false;
        }
        return all_left;
      },
      30.0 + Gap(options_) * static_cast<float>(options_.players));
  for (auto& seat : seats_) seat->bot->nextMatch = false;
  if (!left) report.fault = "the clients did not all leave the match through the next-match button";
  return report;
}

}  // namespace gb::app

#pragma once
// MatchRunner: whole matches without a window, every player a bot client. Each bot is a
// full game client (GameClient: its own Client, its own connection, the game's scenes) with
// a BotController as its hands; it logs in through the main menu, is matched into a room,
// waits in the prepare room, plays, reads its result panel and presses next match, as a
// person would. The server cannot tell the bots from people.
//
// Two ways to run:
//   - in process (no `server`): an embedded room server on the loopback network, with the
//     given loss, latency and jitter, time simulated as fast as the machine runs it (every
//     client and the server step the same fixed frame; clients may step on several
//     threads, each client on one thread at a time);
//   - against a real `gasbound server` (`server` = HOST:PORT) over ENet, in real time.
//
// A match is over when every client knows only one player is alive and shows its result
// panel; the runner then reads every client's record (MatchReport) and lets the bots go on
// to the next match, staggered so that they meet in one room again.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/client/LinkCut.h"
#include "app/match/MatchReport.h"
#include "bots/BotTraits.h"
#include "common/Difficulty.h"

namespace gb {
class GameClient;
class GameRoomLogic;
class Scene;
namespace server {
class EmbeddedServer;
}
}  // namespace gb

namespace gb::app {

struct BotPick {
  BotTraits::Personality personality = BotTraits::Personality::Offensive;
  int skill = 3;
  // The level came from the difficulty, whose reaction times go with it.
  bool byDifficulty = false;
};

struct MatchOptions {
  int players = 20;
  // The level seed of the first match; match k plays seed + k, and the bots' own seeds
  // follow from it.
  int seed = 1;
  int matches = 1;
  // Cycled over the players; empty: offensive, defensive, hidensive in turn at `skill`.
  std::vector<BotPick> mix;
  // The level of every bot the mix gives none; 0: by `difficulty`.
  int skill = 0;
  Difficulty difficulty = Difficulty::Normal;
  // A level for the first player alone (a newcomer among the others; 0: none). The report
  // follows that player (MatchReport::newcomer).
  int newcomer = 0;
  // In process only.
  double loss = 0.0;  // share of unreliable packets lost, 0..1
  double latencyMs = 0.0;
  double jitterMs = 0.0;
  int threads = 1;
  // HOST:PORT of a real server; empty runs one in process.
  std::string server;
  // The room group the bots are matched in: a run with a name meets only bots of runs with
  // that name, so runs side by side on one server keep to their own rooms.
  std::string room;
  // A file of the bots' accounts ("name id token" a line, kept owner-only): read at start so
  // the bots log in to the accounts they made before, written once they are all in a match.
  // A real server allows a host only so many new accounts an hour.
  std::string accountsFile;
  // Game seconds a match may take, and to get every client into it.
  double boundSeconds = 900.0;
  double reachSeconds = 240.0;
  float frameSeconds = 0.02f;
  // Shorter matches for tests: the danger zone's start delay and speed, the wait for
  // players that never arrive, and the prepare room's countdown.
  std::optional<float> zoneStartDelay;
  std::optional<float> zoneSpeed;
  std::optional<float> waitForJoin;
  std::optional<float> prepareCountdown;
  // A test of a lost link: the link of player `dropLinkPlayer` (1-based, in login order)
  // is cut for `dropLinkSeconds` (0: never), once a match, `dropLinkAt` game seconds into it.
  double dropLinkSeconds = 0.0;
  int dropLinkPlayer = 2;
  double dropLinkAt = 15.0;

  // Parses "offensive:5,defensive:1" (personality, optional level) or "all" (every
  // personality at every level); false with `error` on anything else.
  static bool ParseMix(const std::string& text, std::vector<BotPick>& out, std::string& error);
  BotPick PickOf(int player_index) const;
  BotTraits TraitsOf(int player_index) const;
};

class MatchRunner {
 public:
  explicit MatchRunner(MatchOptions options);
  ~MatchRunner();
  MatchRunner(const MatchRunner&) = delete;
  MatchRunner& operator=(const MatchRunner&) = delete;

  // Makes the server (in process) and the bot clients; false with `error` when not.
  bool Start(std::string& error);
  // Plays match `index` (0-based) from wherever the bots are to its end, then sends them
  // on through the next-match button.
  MatchReport RunMatch(int index);

  int ClientCount() const { return static_cast<int>(seats_.size()); }
  GameClient& ClientAt(int i);
  double GameTime() const { return gameTime_; }

  struct Seat;

 private:
  void Step();
  void StepClients();
  bool StepUntil(const std::function<bool()>& done, double max_seconds);
  void OnSceneLoaded(Seat& seat, Scene& scene);
  // Cuts the chosen client's link once a match, when its time comes.
  void DropLinkWhenDue();
  static GameRoomLogic* LogicOf(const Seat& seat);
  bool AllInMatch() const;
  bool AllOver() const;
  MatchClientReport Read(Seat& seat, double game_seconds) const;
  int SeatSeed(int index) const;
  bool LoadAccounts(std::string& error);
  void SaveAccounts();
  // Every seat's client in one room with the same roster, and how many players in it the
  // run did not start.
  int ForeignPlayers() const;
  bool FirstHasItsRoom(const Seat& seat) const;
  // A client whose menu gave up on the server (its reconnect rule ran out), with why; "".
  std::string GaveUp() const;

  struct FrameFigures {
    double total = 0.0;  // sum over frames of the mean client frame
    int frames = 0;
    double window = 0.0;
    int windowFrames = 0;
    double peak = 0.0;
    double worst = 0.0;
    void Reset();
    void Add(const std::vector<std::unique_ptr<Seat>>& seats);
  };

  MatchOptions options_;
  LinkCut linkCut_{options_.dropLinkSeconds, options_.dropLinkAt};
  FrameFigures frames_;
  std::unique_ptr<server::EmbeddedServer> server_;
  std::vector<std::unique_ptr<Seat>> seats_;
  std::filesystem::path prefsRoot_;
  double gameTime_ = 0.0;
  int currentSeed_ = 0;
  bool accountsSaved_ = false;
  std::unique_ptr<class StepPool> pool_;
};

}  // namespace gb::app

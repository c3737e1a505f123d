#pragma once
// GameScenes: the game's three scenes by name, registered with a client in one call, so
// that the window client, headless clients, bots, `gasbound match` and the tests all run
// the same scenes:
//   "Main"         the main menu (MainLogic, MainUI): login and matchmaking;
//   "PrepareRoom"  the wait for players and the countdown (PrepareLogic);
//   "GameRoom"     the match (GameRoomLogic), set up before its first frame.
// Settings that change how a client's scenes are configured (a shorter countdown for a
// quick match, a fixed seed) are the client's Options, read whenever a scene is built.
namespace gb {

class Client;

class GameScenes {
 public:
  struct Options {
    // Seconds of the prepare room's countdown.
    float countDownDuration = 30.0f;
    // Off: every match this client starts as master uses fixedSeed.
    bool randomSeed = true;
    int fixedSeed = 0;
  };
  static Options& Of(Client& client);

  static void Register(Client& client);
};

}  // namespace gb

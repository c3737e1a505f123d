#pragma once
// BotController: a computer-controlled player's hands in a match. It lives in its client's
// persistent scene (made after the client's GameInput, so its button clicks reach the
// readers in the next frame, as a person's taps on the HUD do) and every frame of a match
// fills its view from its own client (BotPerception), lets the brain decide and writes the
// decision into GameInput: the move and aim axes and the roll, reload and first-aid
// clicks; a gun switch or replace is a tap on the HUD's weapon panel. Once its match is
// over for it (the result panel is shown) it presses the panel's next-match button after
// a pause, when `nextMatch` allows. Outside a match it lets go of the controls; the main
// menu is the menu pilot's. The server sees only what a person's client would send.
#include <cstdint>

#include "bots/BotBrain.h"
#include "bots/BotNavigator.h"
#include "bots/BotPerception.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Client;
class GameRoomLogic;
class Scene;

class BotController : public Component {
 public:
  // Makes the controller of `client` (once; a second call returns the first).
  static BotController& Attach(Client& client, const BotTraits& traits, std::uint64_t seed);
  static BotController* Of(Client& client);

  // Presses the result panel's next-match button `nextMatchDelay` seconds after the panel
  // appears; whoever must see the match out first (the person at `gasbound play`, the
  // runner reading every client's result) holds it meanwhile.
  bool nextMatch = true;
  float nextMatchDelay = 2.0f;
  // Off: the controller lets go of the controls and does nothing (a person takes over).
  bool driving = true;

  BotBrain& brain() { return brain_; }
  const BotView& LastView() const { return view_; }
  const BotCommand& LastCommand() const { return command_; }
  // Whether the result panel of the current match is shown (the match is over for it).
  bool MatchOver() const { return resultShownAt_ >= 0.0; }

  BotController(const BotTraits& traits, std::uint64_t seed);
  void Update() override;

 private:
  void InMatch(Scene& scene, GameRoomLogic& logic);
  void Apply(const BotCommand& cmd, GameRoomLogic& logic);
  void TapWeaponPanel(const BotCommand& cmd, GameRoomLogic& logic);
  void Release();
  void WatchResult(GameRoomLogic& logic);
  void PressNextMatch(GameRoomLogic& logic);

  BotBrain brain_;
  BotPerception perception_;
  BotNavigator navigator_;
  BotView view_;
  BotCommand command_;
  const Scene* matchScene_ = nullptr;
  Ref<GameRoomLogic> logic_;
  bool sceneChanged_ = true;
  double resultShownAt_ = -1.0;
  double rollPressedAt_ = -100.0;
  double firstAidPressedAt_ = -100.0;
  bool released_ = true;
};

}  // namespace gb

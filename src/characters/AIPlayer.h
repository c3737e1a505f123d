#pragma once
// AIPlayer: the character controller of a character without a person behind it. It keeps
// the character in the rules of the level as Player does (gas in dangerous rooms, death by
// falling, pickups, monster alerts, the velocity report for smoothing) and upgrades its
// weapons when it stands on a better one with every slot full (WeaponUpgradeRule), but it
// never moves, turns, aims, fires or rolls by itself.
//
// The bots of `gasbound match` and `gasbound play --bots` do not use it: they are whole
// clients whose BotController drives an ordinary Player through GameInput, so the server
// cannot tell them from people. AIPlayer is for a character set up in place on one client.
//
// Hooks: Awake binds the upgrade to its own step-on event; unlike Player it neither looks
// up `actor` (the character's configuration sets it) nor adds an audio listener. Start is
// Player's (controller, animator, transform sync, minimap marker, default gun). Update
// replaces Player's: the velocity report and the level rules only, also for a dead
// character (a dead character ignores further hits).
#include "characters/Player.h"

namespace gb {

class AIPlayer : public Player {
 public:
  // Declared for the bots' personalities (BotTraits presets them); this controller itself
  // behaves the same whatever the type.
  enum class PersonalType { Offensive = 0, Defensive = 1, Hidensive = 2 };

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void StepOnOffWeaponAction(int gun_id, bool on_off);

  EventHandle stepHandle_ = 0;
};

}  // namespace gb

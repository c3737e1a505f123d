#pragma once
// BotTraits: everything that makes one computer-controlled player differ from another, in
// one place. The brain reads only these numbers; a personality is a preset of them and the
// skill level (1 weakest .. 5 strongest) scales the ones that are about skill rather than
// taste. Tuning a bot means changing this table, never the brain's rules.
//
//   trait             range    what it does in the brain
//   aimSkill          0..1     how quickly the aim swings onto a target and how much of
//                              the target's motion it leads
//   aimError          radians  spread of the bot's own aiming error (0 = perfect)
//   reactionTime      seconds  from first seeing an enemy to the first shot at it
//   aggression        0..1     how far it goes to look for a fight and how close it closes
//                              in; 0 keeps away from everyone it sees
//   selfPreservation  0..1     hit points (as a share of the maximum) below which it heals,
//                              and how readily it rolls out of fire
//   itemGreed         0..1     how far it walks for an item it could use
//   retaliation       bool     fights back whoever hurt it, even when not aggressive
//   lootSeconds       seconds  after the drop it loots before it seeks fights (BotAggression)
//   zoneAggression    0..1     how much more it wants a fight as the safe area shrinks
//   gasLead           seconds  how long before the gas reaches a room it leaves it
//   dodgeSkill        0..1     how often it rolls out of the way of a shot it sees coming
//   retreatAt         0..1     hit points (share) below which it breaks off a fight it is
//                              losing
//   patient           bool     plays the last gas as a wait: lets the gas and the others
//                              work while it outlasts them (every preset does: a
//                              level 1 that fought on won as often as a level 2)
//   endgameSeconds    seconds  from how long before the last room turns Danger it plays
//                              that wait (BotBrain's Endgame)
#include <string>
#include <string_view>

#include "characters/AIPlayer.h"

namespace gb {

struct BotTraits {
  // The computer-controlled player's declared personalities; here they get their meaning.
  using Personality = AIPlayer::PersonalType;
  static constexpr int kMinSkill = 1;
  static constexpr int kMaxSkill = 5;

  Personality personality = Personality::Offensive;
  int skill = 3;

  float aimSkill = 0.6f;
  float aimError = 0.15f;
  float reactionTime = 0.4f;
  float aggression = 0.5f;
  float selfPreservation = 0.4f;
  float itemGreed = 0.5f;
  bool retaliation = true;
  float lootSeconds = 10.0f;
  float zoneAggression = 0.3f;
  float gasLead = 8.0f;
  float dodgeSkill = 0.5f;
  float retreatAt = 0.3f;
  bool patient = true;
  // From this long before the last room turns Danger a bot plays the last gas as a wait.
  static constexpr float kEndgameSeconds = 40.0f;
  float endgameSeconds = kEndgameSeconds;

  // How far a bot sees (the top-down view of a person's screen) and shoots.
  static constexpr float kViewRange = 16.0f;

  // The preset of a personality at a skill level; levels outside 1..5 are clamped.
  static BotTraits For(Personality personality, int skill);

  static std::string_view Name(Personality personality);
  // "offensive", "defensive", "hidensive" (any case); false for anything else.
  static bool Parse(std::string_view text, Personality& out);
};

}  // namespace gb

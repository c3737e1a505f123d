#pragma once
// MatchRecord: what a client keeps in its profile of the match it plays on a server, so
// that after its process starts again (and takes its seat back, see NetClient's
// ResumedAfterRestart) it goes on with the same match: the level's seed and the roster
// the match started with, and its character's last hit points, armour, position and gun slot.
// The character part is written when it changes (hit points, armour, gun) and at most once a
// second for the position; a restart puts the character back as it was then.
#include <optional>
#include <string>
#include <vector>

#include "common/MathTypes.h"
#include "platform/net/NetTypes.h"

namespace gb {

class Preferences;

struct MatchRecord {
  // The room the match is played in; a record of another room is not this match's.
  std::string room;
  int seed = 0;
  std::vector<NetPlayer> roster;

  struct Character {
    float hp = 0.0f;
    float armor = 0.0f;
    Vec3 position{0.0f};
    int gunIndex = 0;
    bool operator==(const Character&) const = default;
  };
  std::optional<Character> character;

  // The record kept for `room`, if there is one and it reads back whole.
  static std::optional<MatchRecord> Load(const Preferences& prefs, const std::string& room);
  // The match part (room, seed, roster), at the start of the match.
  void StoreMatch(Preferences& prefs) const;
  static void StoreCharacter(Preferences& prefs, const Character& character);
};

}  // namespace gb

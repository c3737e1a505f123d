#pragma once
// MatchRecord: what a client keeps in its profile of the match it plays on a server, so
// that after its process starts again (and takes its seat back, see NetClient's
// ResumedAfterRestart) it goes on with the same match:
//   - the match: the level's seed and the roster the match started with, at its start;
//   - every character's hit points, armour and hit-point history as this client last had
//     them (Vitals): the room replays to the restarted client only what it missed while
//     away, so its copies start from these, and the shots that name an earlier place in a
//     shooter's history are judged as on the other clients;
//   - its own character's last position, gun slot, ammunition, first-aid kits, kills and,
//     once dead, rank.
// The characters' part is written whenever the own character changes (its position at most
// once a second) and at most every quarter second for the others; a restart puts everything
// back as it was then.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/MathTypes.h"
#include "platform/net/NetTypes.h"
#include "rules/HitHistory.h"

namespace gb {

class Preferences;

struct MatchRecord {
  // The room the match is played in; a record of another room is not this match's.
  std::string room;
  int seed = 0;
  std::vector<NetPlayer> roster;

  struct GunAmmo {
    int slot = 0;
    int gunId = 0;  // the gun the slot held: a slot that holds another now is not put back
    int clip = 0;
    int reserve = 0;
    bool operator==(const GunAmmo&) const = default;
  };
  struct Character {
    Vec3 position{0.0f};
    int gunIndex = 0;
    std::vector<GunAmmo> ammo;
    int firstAid = 0;
    int kills = 0;
    // The rank its death gave it; 0 while it lives.
    int rank = 0;
    bool operator==(const Character&) const = default;
  };
  std::optional<Character> character;

  struct Vitals {
    float hp = 0.0f;
    float armor = 0.0f;
    HitHistory::Record history;
    bool operator==(const Vitals&) const = default;
  };
  // By player number.
  std::map<int, Vitals> vitals;

  // The record kept for `room`, if there is one and its match part reads back whole. A
  // characters' part that does not read back is left out (with a warning).
  static std::optional<MatchRecord> Load(const Preferences& prefs, const std::string& room);
  // The match part (room, seed, roster), at the start of the match; the last match's
  // characters are forgotten.
  void StoreMatch(Preferences& prefs) const;
  // The characters' part; `own` null leaves the own character's record as it is.
  static void StoreCharacters(Preferences& prefs, const Character* own, const std::map<int, Vitals>& vitals);
};

}  // namespace gb

#pragma once
// HitSource: what a player's shot tells the receivers of its hit (HitPlausibility): the
// weapon that fired it and the shooter's place in its own hit-point history when it fired
// (HitHistory::VitalsSeen on the shooter's client). Hits that no player's weapon deals (gas, a
// fall, a monster, the match controller) carry none.

namespace gb {

struct HitSource {
  int weaponId = 0;
  int firedAt = 0;
};

}  // namespace gb

#pragma once
// What a hit is, in two separate words:
//   DamageType   how it meets a character, as every client's remote call carries it (the
//                wire value): Normal is taken by armour first, Gas goes past armour;
//   DamageCause  what dealt it, for the rules of the damage entry (Damage): a player's
//                weapon, the gas of a dangerous room, a fall below the level, a monster's
//                shot, or the match controller's removal of a player who may not play.
// The cause is not sent: a receiver reads it from the attacker id (KillerId), which the
// hit carries and the die event passes on unchanged.
#include <cstdint>

#include "common/KillerId.h"

namespace gb {

// Wire values; a receiver refuses any other (HitAuthority).
enum class DamageType : std::int32_t { Normal = 0, Gas = 1 };

enum class DamageCause : std::uint8_t { Weapon, Gas, Fall, Monster, Removal };

// The cause an attacker id stands for, on a receiver. Ids that name nothing (0, -4 .. -999)
// read as a weapon's; the authority refuses them from anyone (HitAuthority).
constexpr DamageCause CauseOfAttacker(int attacker) {
  if (attacker == KillerId::Gas) return DamageCause::Gas;
  if (attacker == KillerId::Fall) return DamageCause::Fall;
  if (attacker == KillerId::NotJoined) return DamageCause::Removal;
  if (KillerId::IsMonster(attacker)) return DamageCause::Monster;
  return DamageCause::Weapon;
}

}  // namespace gb

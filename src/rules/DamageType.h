#pragma once
// What a hit is, in two separate words:
//   DamageType   how it meets a character, as every client's remote call carries it (the
//                wire value): Normal is taken by armour first, Gas goes past armour;
//   DamageCause  what dealt it, for the rules of the damage entry (Damage): a player's
//                weapon, the gas of a dangerous room, a fall below the level, a monster's
//                shot, or the match controller's removal of a player who may not play.
// The cause is not sent: a receiver has the attacker id (KillerId), which the hit carries
// and the die event passes on unchanged.
#include <cstdint>

namespace gb {

// Wire values; a receiver refuses any other (HitAuthority).
enum class DamageType : std::int32_t { Normal = 0, Gas = 1 };

enum class DamageCause : std::uint8_t { Weapon, Gas, Fall, Monster, Removal };

}  // namespace gb

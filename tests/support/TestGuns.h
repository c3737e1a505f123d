#pragma once
// Guns for tests that need a character to hold weapons but not to fire them: the base Gun
// with the shipped tables' weapon resources ("Weapons/HandGun" ...), which loads its clip
// on its first frame as a weapon class does. The hand gun (weapon 1) holds 12 and has
// infinite ammunition; the others hold 30 of at most 200.
//
// Also a weapon the receivers' hit checks know that deals any damage up to 10,000 at any
// pace, for tests whose subject is what a player's hit does rather than whether a gun could
// deal it: `target->Hit(27, Actor::Normal, shooter_number, AnyDamageShot(shooter))`.
#include "rules/HitSource.h"

namespace gb {
class Actor;
class Client;
}  // namespace gb

namespace gb::test {

inline constexpr int kAnyDamageWeapon = 90;

// Registers (replacing) the six weapon resources of the shipped weapon table, and the
// limits of kAnyDamageWeapon.
void RegisterTestGuns(Client& client);
// A shot of kAnyDamageWeapon fired now by `shooter` (its character on the shooting client).
HitSource AnyDamageShot(const Actor* shooter);

}  // namespace gb::test

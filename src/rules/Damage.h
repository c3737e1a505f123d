#pragma once
// Damage: the one entry every hurt goes through (a projectile, the laser's beam, a
// grenade's blast, a monster's shot, the gas of a dangerous room, a fall, the match
// controller's removal). It has two halves, because hit points are not authoritative
// anywhere and every client applies every hit to its own copy of the target:
//
//   Inflict  on the client that detects the hit (the shooter's, or the owner's for gas and
//            falls). It refuses, in this order, a target that is dead already, a weapon's
//            hit on its own shooter's character, an amount or place that is not a number
//            (or an amount below zero), and a player weapon's hit above what that weapon
//            can deal in one call (its row in the weapon limits, HitPlausibility); what
//            passes is spread to every copy by the target (DamageTarget::SendHit).
//   Admit    on every client, before a copy applies a hit it received: who may send it
//            (HitAuthority), a body takes no more, nothing after the match is decided (a
//            character), numbers only, and whether the game's weapons could have dealt a
//            player's hit (HitPlausibility).
//
// Gas and falls keep their fixed amounts; they are not judged against a weapon.
#include <optional>

#include "common/MathTypes.h"
#include "rules/DamageType.h"
#include "rules/HitSource.h"

namespace gb {

class Client;
class Component;
class DamageTarget;

// Where a hit met its target and the way it travelled, in world space.
struct HitPlace {
  Vec3 point{0.0f};
  Vec3 direction{0.0f};
};

struct DamageRequest {
  // Who is hurt.
  DamageTarget* target = nullptr;
  // What touched it: the projectile, beam or blast, the monster's shot, the character that
  // stands in gas or fell, the match controller. Named in the log of a refusal.
  const Component* inflictor = nullptr;
  // Who is credited: a player number, or a KillerId (gas, fall, removal, a monster's id).
  // Passed unchanged to the die event.
  int attacker = 0;
  float amount = 0.0f;
  DamageType type = DamageType::Normal;
  DamageCause cause = DamageCause::Weapon;
  // None: the target's own default place (its front, at chest height).
  std::optional<HitPlace> place;
  // A player's weapon hit: the weapon and when it fired (HitPlausibility).
  HitSource source;
};

// A hit as a receiver got it, in the target's local space.
struct ReceivedHit {
  float amount = 0.0f;
  int type = 0;  // the wire's DamageType, not yet checked
  Vec3 localPoint{0.0f};
  Vec3 localDirection{0.0f};
  int attacker = 0;
  HitSource source;
};

class Damage {
 public:
  enum class Outcome {
    Sent,     // spread to every copy
    Dead,     // the target is a body already: a projectile flies on
    OwnShot,  // a weapon's hit on its shooter's own character: it flies on
    Refused,  // not a number, below zero, or above the weapon's maximum: logged
    NoTarget,
  };

  // The amount of the removal hit: more than any character's hit points and armour.
  static constexpr float kRemovalAmount = 9999.0f;

  static Outcome Inflict(Client& client, const DamageRequest& hit);

  // Takes a player who may not play out of the match (not in the roster, or counted out
  // already): a Normal hit of kRemovalAmount credited to KillerId::NotJoined, which kills the
  // character on every client with the die event naming that id (the kill line shows
  // "(VOID)") and the death effect. `controller` is the match controller that decides it.
  static Outcome RemoveFromMatch(Client& client, DamageTarget& player, const Component& controller);

  // Whether a weapon's hit on `target` would hurt its own shooter.
  static bool IsOwnShot(const DamageTarget& target, int attacker);

  // A receiver's checks before its copy of `target` applies `hit`. False: nothing changes
  // (the reason is logged and counted where the rules say).
  static bool Admit(Client& client, const DamageTarget& target, const ReceivedHit& hit);

 private:
  static bool Finite(const DamageRequest& hit);
  static bool AboveWeaponMaximum(Client& client, const DamageRequest& hit);
  // Whether a player's hit on a character, relayed by the server, is one the game's weapons
  // could have dealt (HitPlausibility); true for every other hit.
  static bool WithinWeapons(Client& client, const DamageTarget& target, const ReceivedHit& hit);
};

}  // namespace gb

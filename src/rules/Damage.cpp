#include "rules/Damage.h"

#include <cmath>

#include "common/KillerId.h"
#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkView.h"
#include "rules/CharacterDirectory.h"
#include "rules/DamageTarget.h"
#include "rules/HitAuthority.h"
#include "rules/HitHistory.h"
#include "rules/HitPlausibility.h"

namespace gb {
namespace {

bool AllFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool FiniteAmount(float amount) { return std::isfinite(amount) && amount >= 0.0f; }

const char* InflictorName(const DamageRequest& hit) {
  return hit.inflictor != nullptr ? hit.inflictor->gameObject().Name().c_str() : "nothing";
}

}  // namespace

Damage::Outcome Damage::Inflict(Client& client, const DamageRequest& hit) {
  DamageTarget* target = hit.target;
  if (target == nullptr) return Outcome::NoTarget;
  if (target->Died()) return Outcome::Dead;
  if (hit.cause == DamageCause::Weapon && IsOwnShot(*target, hit.attacker)) return Outcome::OwnShot;
  if (!Finite(hit)) {
    log::Warning("{0}: hit by {1} not sent, damage {2} from {3} below zero or not a number, or its place not a number",
                 target->TargetName(), InflictorName(hit), hit.amount, hit.attacker);
    return Outcome::Refused;
  }
  if (AboveWeaponMaximum(client, hit)) {
    log::Warning("{0}: hit by {1} not sent, damage {2} from {3} is above what weapon {4} deals", target->TargetName(),
                 InflictorName(hit), hit.amount, hit.attacker, hit.source.weaponId);
    return Outcome::Refused;
  }
  target->SendHit(hit);
  return Outcome::Sent;
}

Damage::Outcome Damage::RemoveFromMatch(Client& client, DamageTarget& player, const Component& controller) {
  DamageRequest removal;
  removal.target = &player;
  removal.inflictor = &controller;
  removal.attacker = KillerId::NotJoined;
  removal.amount = kRemovalAmount;
  removal.type = DamageType::Normal;
  removal.cause = DamageCause::Removal;
  return Inflict(client, removal);
}

bool Damage::IsOwnShot(const DamageTarget& target, int attacker) {
  return target.TargetKind() == DamageTarget::Kind::Character && target.TargetNumber() == attacker;
}

bool Damage::Finite(const DamageRequest& hit) {
  if (!FiniteAmount(hit.amount)) return false;
  return !hit.place || (AllFinite(hit.place->point) && AllFinite(hit.place->direction));
}

bool Damage::AboveWeaponMaximum(Client& client, const DamageRequest& hit) {
  if (hit.cause != DamageCause::Weapon) return false;
  // A weapon the limits do not know is left to the receivers, which refuse it in a room.
  const HitPlausibility::WeaponLimit* limit = HitPlausibility::Of(client).FindWeapon(hit.source.weaponId);
  if (limit == nullptr) return false;
  return !HitPlausibility::WithinOneCall(*limit, hit.amount);
}

bool Damage::Admit(Client& client, const DamageTarget& target, const ReceivedHit& hit) {
  // Characters and monsters are judged alike but for what only a character has: a damage
  // type on the wire (a monster's call carries none, and a monster takes only a player's own
  // shot), a hit place that its copy uses, an end of the match, and weapon limits.
  const bool character = target.TargetKind() == DamageTarget::Kind::Character;
  const NetworkView* view = target.TargetView();
  HitAuthority& authority = HitAuthority::Of(client);
  const bool sender_may =
      character ? authority.AcceptHit(view, hit.attacker, hit.type) : authority.AcceptMonsterHit(view, hit.attacker);
  if (!sender_may) return false;
  if (target.Died()) return false;  // a body takes no more hits, shows no more effects
  // The match is decided: the last player standing is not hurt any more (a shot of the
  // player who died a moment before, the gas, a monster).
  if (character && authority.MatchDecided()) return false;
  // Values from another client: a NaN would make the target unkillable on every copy, a
  // negative hit would heal it (and grow a character's armour).
  const bool place_finite = !character || (AllFinite(hit.localPoint) && AllFinite(hit.localDirection));
  if (!FiniteAmount(hit.amount) || !place_finite) {
    log::Warning("{0}: hit refused, damage {1} from {2}", target.TargetName(), hit.amount, hit.attacker);
    return false;
  }
  return !character || WithinWeapons(client, target, hit);
}

bool Damage::WithinWeapons(Client& client, const DamageTarget& target, const ReceivedHit& hit) {
  // Only a player's shot that arrived through the server is judged against the weapons.
  const NetworkView* view = target.TargetView();
  const int sender = view != nullptr ? view->CurrentRpcSender() : 0;
  if (hit.attacker <= 0 || sender <= 0) return true;
  const HitHistory* shooter = CharacterDirectory::Of(target.TargetComponent().scene()).Find<HitHistory>(hit.attacker);
  return HitPlausibility::Of(client).Accept(target.TargetNumber(), shooter, sender, hit.amount, hit.source.weaponId,
                                            hit.source.firedAt, view->CurrentRpcRelayTime());
}

}  // namespace gb

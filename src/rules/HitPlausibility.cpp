/*
 * Judges whether a player's shot could have come from the game's weapons, from the shooter's
 * hit-point history, the weapon's limits and the server's relay times. Accept asks Judge for a
 * reason, and an empty one means the hit passes; otherwise Refuse counts it. Judge keeps state
 * between calls, the last beam delivery for each sender and victim and a bucket of hits for each
 * sender and weapon, so it must run once per received hit. WithinOneCall uses none of that state,
 * which lets the sending side ask it beforehand. Reset ends a match's state.
 */
#include "rules/HitPlausibility.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/net/NetClient.h"
#include "rules/HitHistory.h"
#include "rules/RemoteCalls.h"

namespace gb {

HitPlausibility& HitPlausibility::Of(Client& client) { return client.Get<HitPlausibility>(); }

const HitPlausibility::WeaponLimit* HitPlausibility::FindWeapon(int weapon_id) const {
  auto it = weapons_.find(weapon_id);
  return it != weapons_.end() ? &it->second : nullptr;
}

// The slowest weapon's flight plus the grace; with no weapons loaded it is the grace alone.
double HitPlausibility::LongestLateness() const {
  double flight = 0.0;
  for (const auto& [id, limit] : weapons_) flight = std::max(flight, static_cast<double>(limit.flightSeconds));
  return flight + kLateGrace;
}

bool HitPlausibility::Accept(int victim, const HitHistory* shooter, int sender, float damage, int weapon_id,
                             int fired_at, double relay_time) {
  // A client without the game's weapons (a test of the rules of hit points alone) has
  // nothing to judge a weapon by; the game's clients always have them.
  if (weapons_.empty()) return true;
  const std::string why = Judge(victim, shooter, sender, damage, weapon_id, fired_at, relay_time);
  if (why.empty()) return true;
  return Refuse(sender, fmt::format("{} on player {} from player {} refused as implausible: {}",
                                    calls::character::Hit::kName, victim, sender, why));
}

std::string HitPlausibility::Judge(int victim, const HitHistory* shooter, int sender, float damage, int weapon_id,
                                   int fired_at, double relay_time) {
  if (shooter == nullptr) return "the shooter has no character in this match";
  // A place equal to VitalsSeen is valid: the shooter had taken every call this copy has. With 3
  // calls seen, places 0 to 3 pass and 4 is refused.
  if (fired_at < 0 || fired_at > shooter->VitalsSeen()) {
    return fmt::format("fired at place {} of the shooter's hit-point history, which has {}", fired_at,
                       shooter->VitalsSeen());
  }
  // The place of the death itself still passes, as that shot left before the shooter had the
  // killing call: with a death at place 2, a shot from 2 counts and one from 3 does not.
  if (shooter->Died() && fired_at > shooter->DeathIndex()) {
    return fmt::format("fired at place {} of its history, after its death at place {}", fired_at,
                       shooter->DeathIndex());
  }
  const WeaponLimit* limit = FindWeapon(weapon_id);
  if (limit == nullptr) return fmt::format("weapon {} is not one of the game's", weapon_id);
  if (fired_at < shooter->VitalsSeen()) {
    // Fired before the shooter had the call at fired_at: the hit comes within a flight of it.
    const double unseen = shooter->VitalsRelayTime(fired_at);
    const double late = relay_time - unseen;
    // A negative time is unknown, and the lateness is then not judged.
    if (unseen >= 0.0 && relay_time >= 0.0 && late > limit->flightSeconds + kLateGrace) {
      return fmt::format("fired at place {} of its history, {:.2f} s before this hit, longer than weapon {} flies",
                         fired_at, late, weapon_id);
    }
  }
  double most = limit->damage;
  if (limit->beam) {
    const std::pair<int, int> key{sender, victim};
    // A beam is allowed damage for the time since its last delivery to this victim, at most one
    // interval. A first delivery, or one with an earlier relay time than the last, gets the whole
    // interval.
    auto last = lastDelivery_.find(key);
    const double since =
        last != lastDelivery_.end() && relay_time >= last->second ? relay_time - last->second : limit->deliveryInterval;
    // For example, 10 damage, 2 pieces and 0.2 s since the last delivery, with an interval of 0.5
    // s, allow 20 times 0.2 s plus the jitter.
    most = limit->damage * limit->beamPieces *
           (std::min(since, static_cast<double>(limit->deliveryInterval)) + kBeamJitter);
    lastDelivery_[key] = relay_time;
  }
  if (!WithinLimit(damage, most)) {
    return fmt::format("{:.2f} damage, weapon {} deals at most {:.2f} in one call", damage, weapon_id, most);
  }
  // Comes last because it uses up a hit: one refused by the checks above takes nothing from the
  // bucket.
  if (!TakeFromBucket(sender, weapon_id, *limit, relay_time)) {
    return fmt::format("more hits than weapon {} fires ({:.2f} shots a second, {} hits a shot)", weapon_id,
                       limit->shotsPerSecond, limit->hitsPerShot);
  }
  return {};
}

bool HitPlausibility::WithinLimit(double damage, double most) {
  // A float sum on the shooter's client may land a hair above the product.
  return damage <= most * 1.0001 + 1e-4;
}

bool HitPlausibility::WithinOneCall(const WeaponLimit& limit, double damage) {
  double most = limit.damage;
  if (limit.beam) {
    // Takes the full interval, the most Judge ever grants a beam, so a hit refused here would fail
    // there too.
    most = limit.damage * limit.beamPieces * (static_cast<double>(limit.deliveryInterval) + kBeamJitter);
  }
  return WithinLimit(damage, most);
}

bool HitPlausibility::TakeFromBucket(int sender, int weapon_id, const WeaponLimit& limit, double relay_time) {
  // The bucket holds one burst and starts full. With 8 hits a shot and a burst of 2 it holds 16,
  // and 2 shots a second refill 16 hits a second plus the tolerance.
  const double capacity = static_cast<double>(limit.hitsPerShot) * std::max(limit.burstShots, 1);
  const double refill = static_cast<double>(limit.hitsPerShot) * limit.shotsPerSecond * (1.0 + kRateTolerance);
  auto [it, fresh] = buckets_.try_emplace({sender, weapon_id}, Bucket{capacity, relay_time});
  Bucket& bucket = it->second;
  if (!fresh && relay_time > bucket.at) {
    bucket.hits = std::min(capacity, bucket.hits + (relay_time - bucket.at) * refill);
  }
  // Never moves back: after a hit with an older relay time, the same stretch would otherwise be
  // refilled twice.
  bucket.at = std::max(bucket.at, relay_time);
  if (bucket.hits < 1.0) return false;
  bucket.hits -= 1.0;
  return true;
}

bool HitPlausibility::Refuse(int sender, const std::string& why) {
  ++refused_;
  // A sender's first refusal is logged at once; later ones show up in the total that Reset logs.
  if (++refusedBySender_[sender] == 1) {
    const std::string line = fmt::format("{} (later ones from this player are only counted)", why);
    if (NetClient* net = client_.Find<NetClient>()) {
      net->WarnAboutPeer(sender, line);
    } else {
      log::Warning("{}", line);
    }
  }
  return false;
}

void HitPlausibility::Reset() {
  // The counts must be logged before they are cleared. The overall `refused_` is kept and runs on.
  for (const auto& [sender, count] : refusedBySender_) {
    log::Warning("{}: {} implausible hit(s) from player {} refused in this match", client_.Name(), count, sender);
  }
  refusedBySender_.clear();
  buckets_.clear();
  lastDelivery_.clear();
}

}  // namespace gb

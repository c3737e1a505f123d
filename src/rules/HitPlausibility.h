#pragma once
// HitPlausibility: whether a player's hit on a character could have come from the game's
// own weapons. Every receiving client runs it on every relayed hit from a player's weapon
// before applying it, after the sender rules of HitAuthority, and only on what it would
// apply (a hit on a body or after the match's end changes nothing and is not judged). A hit
// passes when:
//   - its shooter is in the match (a character of this scene) and was alive when it fired:
//     the hit names where the shooter stood in its own hit-point history when the shot
//     went out (`fired_at`, HitHistory::VitalsSeen on the shooter's client), and the shooter's
//     death is a place in that history, the same on every client. A grenade thrown or a
//     beam gathered before the death still counts; a shot fired after it never does. A
//     shot cannot be older than its weapon's flight (plus kLateGrace) counted from the
//     relay of the first call the shooter had not seen, so no shooter claims an old place;
//   - the weapon it names is one of the game's, and the call's damage is at most that
//     weapon's damage (a beam: its damage a second times the time since its last
//     delivery to that victim, at most one delivery interval, times its pieces, with a
//     margin for jitter);
//   - the shooter's hits with that weapon, each pellet counted, stay within its fire rate:
//     a bucket of `hitsPerShot` x `burstShots` hits that refills at the fire rate plus 10 %.
// Time is the server's relay stamp of each call, so every client decides alike and a refused
// hit is refused everywhere. The weapons' limits come from their configuration (the content
// layer registers them); a weapon without limits is refused, and a client that knows no
// weapons at all (tests of the hit-point rules alone) judges nothing.
//
// A refusal is counted, logged in full the first time for each sender and summed up per
// sender when the match ends (Reset), and the hit is not applied.
#include <map>
#include <string>
#include <utility>

namespace gb {

class Client;
class HitHistory;

class HitPlausibility {
 public:
  struct WeaponLimit {
    float damage = 0.0f;  // most one call may carry; a beam: per second of contact per piece
    float shotsPerSecond = 0.0f;
    int hitsPerShot = 1;  // pellets; a blast or a beam: every character it can reach at once
    int burstShots = 1;   // shots whose hits may arrive together (flight times differ)
    bool beam = false;
    int beamPieces = 1;
    float deliveryInterval = 0.0f;  // a beam's seconds between deliveries
    // Longest a shot of it takes from the gun to its hit (a projectile's flight, a fuse).
    float flightSeconds = 0.0f;
  };
  // Extra seconds a hit may arrive after the first call its shooter had not seen when it
  // fired (the shooter's round trip, a resent packet).
  static constexpr double kLateGrace = 1.5;
  // Extra seconds a beam's delivery may cover (relay jitter between two deliveries).
  static constexpr double kBeamJitter = 0.25;
  // Share above the fire rate the bucket refills at.
  static constexpr double kRateTolerance = 0.1;

  explicit HitPlausibility(Client& client) : client_(client) {}
  static HitPlausibility& Of(Client& client);

  void SetWeapon(int weapon_id, const WeaponLimit& limit) { weapons_[weapon_id] = limit; }
  const WeaponLimit* FindWeapon(int weapon_id) const;
  // The most a hit may come after the first call its shooter had not seen (the longest
  // flight of the game's weapons and kLateGrace): what a kept history must hold the times of.
  double LongestLateness() const;

  // The hit of `sender`'s weapon on the character of player `victim`; `shooter` is the
  // shooter's character on this client (null: none in this scene). relay_time: the server's
  // stamp, seconds.
  bool Accept(int victim, const HitHistory* shooter, int sender, float damage, int weapon_id, int fired_at,
              double relay_time);

  // Whether one call of the weapon may carry `damage`, whenever it comes: a shot's damage;
  // a beam's the most one delivery gathers (every piece on the target for a whole interval
  // and the jitter). The sender's side of the limit (Damage::Inflict); a receiver narrows a
  // beam's by the time since its last delivery.
  static bool WithinOneCall(const WeaponLimit& limit, double damage);

  // A new match: every shooter starts afresh; the refusals of the last are summed up in
  // the log, one line per sender.
  void Reset();
  // Hits refused on this client since it started.
  int Refused() const { return refused_; }

 private:
  static bool WithinLimit(double damage, double most);
  std::string Judge(int victim, const HitHistory* shooter, int sender, float damage, int weapon_id, int fired_at,
                    double relay_time);
  bool TakeFromBucket(int sender, int weapon_id, const WeaponLimit& limit, double relay_time);
  bool Refuse(int sender, const std::string& why);

  struct Bucket {
    double hits = 0.0;
    double at = 0.0;
  };
  Client& client_;
  std::map<int, WeaponLimit> weapons_;
  std::map<std::pair<int, int>, Bucket> buckets_;       // (shooter, weapon)
  std::map<std::pair<int, int>, double> lastDelivery_;  // (shooter, victim) of a beam
  std::map<int, int> refusedBySender_;                  // this match
  int refused_ = 0;
};

}  // namespace gb

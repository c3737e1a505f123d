#pragma once
// HitHistory: a character's place in the one order of its hit-point calls (hits and heals,
// as the server relayed them), which every client's copy goes through alike. A player's
// shot carries the place its shooter stood at when it fired (HitSource::firedAt); the
// receivers judge it against the shooter's history here (HitPlausibility). The character
// implements it.
#include <cstddef>
#include <vector>

namespace gb {

class HitHistory {
 public:
  // What a client keeps of a history so that, started again, it judges the shots that
  // name it as the others do (MatchRecord): the count, the death's place, and the relay
  // times of the calls a shot may still name without being too late. Every earlier call
  // was relayed before `earlierBefore`, so a hit naming one of them arrives at least the
  // window late and is refused here as everywhere, though its own time is not kept.
  struct Record {
    int seen = 0;
    int deathIndex = -1;
    // -1: no earlier call has a known time (none was relayed, or the times were unknown).
    double earlierBefore = -1.0;
    // Relay times of the places seen - recentTimes.size() .. seen - 1.
    std::vector<double> recentTimes;
    bool operator==(const Record&) const = default;
    // Whether it adds up: no more times than calls, a death (if any) among them.
    bool Valid() const {
      return seen >= 0 && recentTimes.size() <= static_cast<std::size_t>(seen) && deathIndex >= -1 && deathIndex < seen;
    }
  };

  virtual ~HitHistory() = default;

  virtual bool Died() const = 0;
  // Hit-point calls taken so far, the one being run not yet counted.
  virtual int VitalsSeen() const = 0;
  // The place of the call that killed the character (-1 while it lives).
  virtual int DeathIndex() const = 0;
  // The server's relay time of the call at `index` (-1: unknown, or one run on this client).
  virtual double VitalsRelayTime(int index) const = 0;

 protected:
  HitHistory() = default;
  HitHistory(const HitHistory&) = default;
  HitHistory& operator=(const HitHistory&) = default;
};

}  // namespace gb

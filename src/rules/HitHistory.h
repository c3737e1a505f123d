#pragma once
// HitHistory: a character's place in the one order of its hit-point calls (hits and heals,
// as the server relayed them), which every client's copy goes through alike. A player's
// shot carries the place its shooter stood at when it fired (HitSource::firedAt); the
// receivers judge it against the shooter's history here (HitPlausibility). The character
// implements it.

namespace gb {

class HitHistory {
 public:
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

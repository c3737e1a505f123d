#pragma once
// DamageTarget: what the damage entry (Damage) can hurt, a character or a monster. Hits
// reach their target through this alone, so the code that deals damage (weapons, the
// monsters' shots, the room rules, the match controller) knows no character or monster
// class. Actor and Mob implement it; a collider's object answers GetComponent<DamageTarget>.
//
// The entry calls SendHit only for a hit it let through on the sending client, and the
// target's remote-call receiver asks Damage::Admit before it applies one.
#include <string>

namespace gb {

class Component;
class NetworkView;
struct DamageRequest;

class DamageTarget {
 public:
  enum class Kind { Character, Monster };

  virtual ~DamageTarget() = default;

  virtual Kind TargetKind() const = 0;
  virtual bool Died() const = 0;
  // The player number a character stands for (its owner's); 0 for a monster.
  virtual int TargetNumber() const = 0;
  // The target's component: its transform places a hit, its life token keeps weak references.
  virtual Component& TargetComponent() = 0;
  virtual const Component& TargetComponent() const = 0;
  // The networked object the target's hits travel on (null: not networked, calls run here).
  virtual const NetworkView* TargetView() const = 0;
  // How log lines name it ("Actor(3)", "Mob").
  virtual std::string TargetName() const = 0;
  // Spreads a hit the entry let through to every copy of the target.
  virtual void SendHit(const DamageRequest& hit) = 0;

 protected:
  DamageTarget() = default;
  DamageTarget(const DamageTarget&) = default;
  DamageTarget& operator=(const DamageTarget&) = default;
};

}  // namespace gb

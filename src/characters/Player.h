#pragma once
// Player: the controller of the local player's character, added on the owner's client
// only (the copies elsewhere follow the transform stream). Every frame it reads the
// engine axes "Horizontal"/"Vertical" plus the virtual axes of GameInput, walks and turns
// the character, pulls or releases the current gun's trigger while the aim axes are
// outside the dead zone, blends the run animation relative to the facing, runs the roll,
// deals gas damage in dangerous rooms and kills a character that fell out of the level.
// Its trigger callbacks collect pickups, wake the monsters of the room it stands in and
// track the weapon pickup it stands on while all slots are full.
//
// Hooks, in the order the engine runs them: Awake (finds the Actor, adds the audio
// listener), Start (takes the controller, animator and transform sync, shows the minimap
// marker, takes the default gun unless the character was taken over), Update. A computer-controlled variant overrides
// them.
#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "rules/DamageType.h"

namespace gb {

class Actor;
class Animator;
class CharacterController;
class Item;
class Collider;
class TransformSync;

class Player : public Component {
 public:
  // A value counts as zero inside (-kAxisDeadZone, kAxisDeadZone).
  static constexpr float kAxisDeadZone = 0.1f;
  // Keeps the character on the ground while it walks (not while it rolls).
  static constexpr float kGravityPull = 5.0f;
  static constexpr float kFallLimit = -10.0f;
  static constexpr float kFallDamage = 9999.0f;
  static constexpr int kDefaultGunAmmo = 999;

  Actor* actor = nullptr;
  // A character made for this control takes the default gun on start; one it took over
  // (after a restart) already holds its guns.
  bool takeDefaultGun = true;
  // (weapon id, on): stepped onto (true) or off (false) a weapon pickup that cannot be
  // taken because every slot is full.
  Event<int, bool> stepOnOffWeaponAction;

  // Starts a roll in the direction of the movement input; false while rolling or
  // without movement input. The caller applies the cool-down.
  bool Roll();
  void SwitchGun(int idx);
  // Takes the weapon pickup the character stands on into slot idx, dropping the gun the
  // slot held as a pickup; nothing without one.
  void ReplaceGun(int idx);

  // What the frame left behind, for the HUD and tests.
  const Vec3& Movement() const { return movement; }
  float RollingTimer() const { return rollingTimer; }
  float TimeStayInDangerRoom() const { return timeStayInDangerRoom; }
  Item* StepOnItem() const { return stepOnItem.get(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 protected:
  // Tells the transform sync the velocity: zero once dead, otherwise `movement`.
  void ApplySynchronizedValues();
  // The gas and fall rules, the same for every controller of a character.
  void ApplyLevelRules();
  // Movement input: engine axes plus virtual axes, not clamped (both sources add up).
  Vec2 MoveInput() const;

  float timeStayInDangerRoom = 0.0f;
  bool stayInDangerRoom = false;

 private:
  // A hit of the level (gas, a fall) on this character, through the damage entry.
  void HurtByLevel(float amount, DamageType type, DamageCause cause, int attacker);
  void UpdateRoll(float dt);
  void UpdateWalk(float dt);
  void SetRun(float x, float y);
  void PickUp(Item& item);
  // Removes a pickup from the level on every client.
  void CollectItem(Item& item);
  void StepOff();

  CharacterController* characterController = nullptr;
  Animator* animator = nullptr;
  TransformSync* transformView = nullptr;
  Vec3 movement{0.0f};
  float rollingTimer = 0.0f;
  Vec2 rollingDir{0.0f};
  Ref<Item> stepOnItem;
  // The weapon of stepOnItem, so the step-off is raised also when somebody else takes the
  // pickup away (its Ref then turns null and no exit arrives).
  int stepOnGunId_ = 0;
};

}  // namespace gb

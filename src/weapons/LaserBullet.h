#pragma once
// LaserBullet: the energy laser's beam, a child object of its gun. While active it traces
// a path from its position along its forward direction: a straight piece of at most
// maxSegmentLength, then up to maxReflection bounces off whatever it meets, each bounce
// laid flat (a beam in a top-down game stays in the horizontal plane). It draws the path
// with its LineRenderer (maxReflection + 2 points) and shows a hit effect at every bounce.
//
// On the shooter's client alone it gathers damage per character and per monster it
// touches (damage per second x frame time, so a target crossed by two pieces gathers
// twice as fast) and delivers the gathered amounts every doDamageInterval and once more
// when it is hidden. Every other client's beam is drawn the same way and harms nobody.
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/physics/Layers.h"
#include "weapons/Bullet.h"

namespace gb {

class Component;
class DamageTarget;
class GameObject;
class LineRenderer;

class LaserBullet : public Bullet {
 public:
  // Configuration.
  float maxSegmentLength = 10.0f;
  // Bounces after the first piece: the beam has at most maxReflection + 1 pieces.
  int maxReflection = 2;
  float doDamageInterval = 0.3f;
  // Radius of the swept sphere that finds what the beam touches.
  float laserWidth = 0.2f;
  Ref<LineRenderer> laserLine;
  // One per piece (at least maxReflection + 1); placed where that piece ends on something.
  std::vector<Ref<GameObject>> hitEffects;

  LaserBullet() { type = BulletType::Laser; }

  // Switches the beam on at start_pos, looking along dir. player_collider is not used:
  // the beam starts outside its shooter and the shooter is never damaged by it.
  void Fire(int player_id, const Vec3& start_pos, const Vec3& dir, Collider* player_collider) override;
  // Turns the beam to look along dir.
  void ReAim(const Vec3& dir);
  // Delivers what was gathered and switches the beam off.
  void Hide();

  // Damage gathered on a character or a monster and not yet delivered.
  float Gathered(const DamageTarget& target) const;

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  // What one target has gathered; the weak reference notices a target that is gone.
  struct Entry {
    Ref<Component> life;
    DamageTarget* target = nullptr;
    float amount = 0.0f;
  };
  using Tally = std::vector<Entry>;

  void Trace(float dt);
  void Gather(GameObject& hit, float amount);
  void Deliver();
  void DeliverTo(Tally& tally, const HitSource& now);
  bool IsShootersClient();

  // Characters and monsters apart: every delivery reaches the characters first.
  Tally hitList;
  Tally hitMobList;
  float damageTimer = 0.0f;
  LayerBits traceMask_ = 0;
};

}  // namespace gb

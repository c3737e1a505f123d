#pragma once
// LaserGun: the energy laser. It fires a continuous beam (its LaserBullet) for as long as
// the trigger is held and energy lasts. Instead of clip and reserve it has one store of
// energy, drained by energyCostPerSec while firing and refilled by ammunition pickups; the
// clip value it reports is the energy rounded up, and its reserve is always 0 after the
// first frame. It never reloads.
//
// Energy, trigger and damage live on the owner's client. Every other client follows the
// owner's state stream (one flag: firing) and switches its copy of the beam on and off;
// that copy is traced and drawn the same way and follows its character's facing, but
// deals no damage. While the beam is on, the looping fireSound plays on the gun.
#include <string>

#include "platform/audio/IAudio.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetObserver.h"
#include "weapons/Gun.h"

namespace gb {

class LaserBullet;

class LaserGun : public Gun, public NetObserver {
 public:
  // Configuration, after Gun's.
  float energyCostPerSec = 10.0f;
  Ref<LaserBullet> laserBullet;
  std::string fireSound = "LaserShot";

  // The energy left, rounded up to a whole number (0.1 shows 1, 99.9 shows 100).
  int ClipRemain() const override;
  bool Firing() const override { return triggerDown; }
  // Adds energy up to ammoMax; true when anything was taken.
  bool FillAmmo(int ammo_count) override;
  // Starts the beam (when there is energy); TriggerUp and CancelFire stop it.
  void TriggerDown() override;
  void TriggerUp() override;
  void CancelFire() override;
  void OnNetInstantiate(NetworkView& view) override;

  float EnergyRemain() const { return energyRemain; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnNetSerialize(NetStream& stream) override;

 protected:
  // The energy is the clip (and any reserve) put back.
  void SetAmmo(int clip, int reserve) override;

 private:
  void StopFiring();
  void BeamOn();
  void BeamOff();
  void StopSound();
  Vec3 OwnerForward() const;

  float energyRemain = 0.0f;
  AudioHandle soundObj = 0;
};

}  // namespace gb

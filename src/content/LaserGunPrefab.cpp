/*
 * Builds the laser weapon as a tree of objects: the gun at the root, the muzzle below it, and the
 * beam with its sparks below the muzzle. Register stores the build function under the weapon's
 * resource path, and the function runs on the root object it is given. The beam is made before the
 * LaserGun component, which then keeps references to both muzzle and beam.
 */
#include "content/LaserGunPrefab.h"

#include "content/WeaponTable.h"
#include "content/WeaponVisuals.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/render/LineRenderer.h"
#include "weapons/LaserBullet.h"
#include "weapons/LaserGun.h"

namespace gb {

// A reference rather than a copy, so both names read the same row.
const LaserStats& LaserGunPrefab::kLaser = WeaponTable::kLaser;

namespace {

LaserBullet& BuildBeam(GameObject& muzzle, const LaserStats& config) {
  Scene& scene = muzzle.scene();
  GameObject* beam = scene.CreateObject("LaserBeam", &muzzle.transform());
  auto* line = beam->AddComponent<LineRenderer>();
  line->SetWidth(config.beamWidth);
  line->color = WeaponVisuals::Accent(config.gunID);
  // The beam's points are world positions, so the muzzle's own movement must not be applied to
  // them again.
  line->useWorldSpace = true;
  auto* bullet = beam->AddComponent<LaserBullet>();
  bullet->maxSegmentLength = config.maxSegmentLength;
  bullet->maxReflection = config.maxReflection;
  bullet->doDamageInterval = config.doDamageInterval;
  bullet->laserWidth = config.laserWidth;
  bullet->laserLine = Ref<LineRenderer>(line);
  // The bound is inclusive because a beam reflected n times has n + 1 pieces: a maxReflection of 2
  // gives HitEffect0 to HitEffect2. Each spark's index in hitEffects matches its piece.
  for (int i = 0; i <= config.maxReflection; ++i) {
    GameObject* spark = scene.CreateObject("HitEffect" + std::to_string(i), &beam->transform());
    WeaponVisuals::Of(scene.client()).AddSpark(*spark, config.gunID);
    bullet->hitEffects.emplace_back(spark);
  }
  return *bullet;
}

void BuildLaserGun(GameObject& root) {
  const LaserStats& config = LaserGunPrefab::kLaser;
  Scene& scene = root.scene();
  root.AddComponent<NetworkView>();
  WeaponVisuals::Of(root.client()).AddGun(root, config.gunID);
  GameObject* muzzle = scene.CreateObject("Muzzle", &root.transform());
  muzzle->transform().SetLocalPosition(WeaponVisuals::Muzzle(config.gunID));
  LaserBullet& beam = BuildBeam(*muzzle, config);

  auto* gun = root.AddComponent<LaserGun>();
  gun->gunID = config.gunID;
  gun->gunType = Gun::GunType::Laser;
  gun->gunAnimType = Gun::GunAnimType::Rifle;
  gun->muzzlePosition = Ref<GameObject>(muzzle);
  gun->ammoMax = config.energyMax;
  gun->bulletType = Bullet::BulletType::Laser;
  // The damage here is a rate per second, not an amount per hit.
  gun->bulletDamage = config.beamDamagePerSecond;
  gun->energyCostPerSec = config.energyCostPerSec;
  gun->fireSound = config.fireSound;
  gun->laserBullet = Ref<LaserBullet>(&beam);
}

}  // namespace

void LaserGunPrefab::Register(Client& client) {
  client.resources().RegisterPrefab(WeaponTable::kLaser.resource, BuildLaserGun);
}

}  // namespace gb

#include "support/TestGuns.h"

#include "characters/Actor.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkView.h"
#include "rules/HitPlausibility.h"
#include "weapons/Gun.h"

namespace gb::test {
namespace {

class LoadedGun : public Gun {
 public:
  // The clip is filled here rather than on construction, because the prefab sets clipSize only
  // after adding the component.
  void Start() override {
    clipRemain = clipSize;
    AmmoCountChanged();
  }
};

}  // namespace

void RegisterTestGuns(Client& client) {
  const char* kNames[] = {"Weapons/HandGun",         "Weapons/Rifle",     "Weapons/Shotgun",
                          "Weapons/GrenadeLauncher", "Weapons/CircleGun", "Weapons/LaserGun"};
  for (int i = 0; i < 6; ++i) {
    // Relies on the hand gun being first in kNames.
    const bool hand_gun = i == 0;
    client.resources().RegisterPrefab(kNames[i], [hand_gun](GameObject& root) {
      root.AddComponent<NetworkView>();
      auto* gun = root.AddComponent<LoadedGun>();
      gun->clipSize = hand_gun ? 12 : 30;
      gun->infiniteAmmo = hand_gun;
      gun->ammoMax = 200;
    });
  }
  HitPlausibility::WeaponLimit any;
  any.damage = 10000.0f;
  any.shotsPerSecond = 100.0f;
  any.hitsPerShot = 20;
  any.burstShots = 20;
  HitPlausibility::Of(client).SetWeapon(kAnyDamageWeapon, any);
}

HitSource AnyDamageShot(const Actor* shooter) {
  // Without a shooter the shot carries 0 in place of the vitals that shooter has seen.
  return HitSource{kAnyDamageWeapon, shooter != nullptr ? shooter->VitalsSeen() : 0};
}

}  // namespace gb::test

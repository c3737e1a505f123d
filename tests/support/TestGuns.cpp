/*
 * Registers one builder per weapon name, each making an object with a NetworkView and a gun that
 * fills its own clip in Start.
 */
#include "support/TestGuns.h"

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkView.h"
#include "weapons/Gun.h"

namespace gb::test {
namespace {

class LoadedGun : public Gun {
 public:
  void Start() override {
    // Filling waits for Start because the builder sets clipSize only after AddComponent has
    // returned.
    clipRemain = clipSize;
    AmmoCountChanged();
  }
};

}  // namespace

void RegisterTestGuns(Client& client) {
  const char* kNames[] = {"Weapons/HandGun",         "Weapons/Rifle",     "Weapons/Shotgun",
                          "Weapons/GrenadeLauncher", "Weapons/CircleGun", "Weapons/LaserGun"};
  for (int i = 0; i < 6; ++i) {
    const bool hand_gun = i == 0;
    // The flag is captured by value since the builder can run after the loop has ended.
    client.resources().RegisterPrefab(kNames[i], [hand_gun](GameObject& root) {
      root.AddComponent<NetworkView>();
      auto* gun = root.AddComponent<LoadedGun>();
      gun->clipSize = hand_gun ? 12 : 30;
      gun->infiniteAmmo = hand_gun;
      gun->ammoMax = 200;
    });
  }
}

}  // namespace gb::test

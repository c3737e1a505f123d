/*
 * Each update applies synchronized values before the level rules, while a step-on event separately
 * weighs the held guns against the offered one and may replace a slot.
 */
#include "characters/AIPlayer.h"

#include <array>

#include "characters/Actor.h"
#include "characters/WeaponUpgradeRule.h"
#include "weapons/Gun.h"

namespace gb {

void AIPlayer::Awake() {
  stepHandle_ = stepOnOffWeaponAction.Add([this](int gun_id, bool on_off) { StepOnOffWeaponAction(gun_id, on_off); });
}

void AIPlayer::Start() { Player::Start(); }

void AIPlayer::Update() {
  if (actor == nullptr) return;
  ApplySynchronizedValues();
  ApplyLevelRules();
}

void AIPlayer::StepOnOffWeaponAction(int gun_id, bool on_off) {
  if (!on_off || actor == nullptr) return;
  std::array<int, ConstData::MaxGuns> slots{};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // An empty slot stays 0, and the array index is the slot number ReplaceGun receives.
    if (const Gun* gun = actor->guns[i].get()) slots[i] = gun->gunID;
  }
  const int slot = WeaponUpgradeRule::SlotFor(slots, gun_id);
  if (slot >= 0) ReplaceGun(slot);
}

}  // namespace gb

#pragma once
// WeaponUpgradeRule: which slot a computer-controlled player gives up for a weapon it
// stands on while all its slots are full. A higher weapon id counts as a better weapon;
// slot 0 holds the default weapon and is never given up; slot 1 is preferred to slot 2.
// AIPlayer applies it on its step-on event, the bot brain on the HUD's replace offer.
#include <array>

#include "common/ConstData.h"

namespace gb {

class WeaponUpgradeRule {
 public:
  // The slot to replace with weapon `gun_id` (1 or 2), or -1 to keep every gun.
  // `slot_guns` holds the weapon id of each slot.
  static int SlotFor(const std::array<int, ConstData::MaxGuns>& slot_guns, int gun_id);
};

}  // namespace gb

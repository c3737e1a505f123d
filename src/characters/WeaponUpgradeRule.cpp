/*
 * Compares weapon ids strictly, so a gun of equal id is kept.
 */
#include "characters/WeaponUpgradeRule.h"

namespace gb {

int WeaponUpgradeRule::SlotFor(const std::array<int, ConstData::MaxGuns>& slot_guns, int gun_id) {
  if (slot_guns[1] < gun_id) return 1;
  if (slot_guns[2] < gun_id) return 2;
  return -1;
}

}  // namespace gb

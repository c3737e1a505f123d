#include "weapons/Item.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetValue.h"
#include "platform/net/NetworkView.h"
#include "platform/render/LocalHeightTween.h"

namespace gb {
namespace {

// The whole text must be the number: "12 " or "12x" would otherwise give 12 from a cell
// that was plainly mistyped.
template <class T>
std::optional<T> ParseWhole(const std::string& text) {
  T value{};
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int> Item::AmmoCount() const { return ParseWhole<int>(itemParam1); }
void Item::SetAmmoCount(int count) { itemParam1 = std::to_string(count); }

std::optional<float> Item::HPHeal() const {
  auto heal = ParseWhole<float>(itemParam1);
  // "nan" and "inf" parse, but a kit that heals by them would poison the hit points.
  if (heal && !std::isfinite(*heal)) return std::nullopt;
  return heal;
}
void Item::SetHPHeal(float heal) { itemParam1 = fmt::format("{}", heal); }

std::optional<int> Item::ItemCount() const { return ParseWhole<int>(itemParam1); }
void Item::SetItemCount(int count) { itemParam1 = std::to_string(count); }

void Item::Awake() { netView = gameObject().GetComponent<NetworkView>(); }

void Item::OnNetInstantiate(NetworkView& view) {
  netView = &view;
  // Only a dropped gun carries data (its clip plus reserve); placed items and monster
  // drops keep their configured amount, whatever data they came with.
  const NetValues& data = view.InstantiationData();
  if (data.empty() || itemType != Weapon) return;
  if (auto ammo = FromNetValue<int>(data[0])) SetAmmoCount(*ammo);
}

void Item::Start() {
  if (!itemObject) return;
  // The bob rises waveHeight above where the visual rests and comes back, forever.
  const float rest = itemObject->transform().LocalPosition().y;
  LocalHeightTween::Bob(*itemObject, rest + waveHeight, waveDuration);
}

}  // namespace gb

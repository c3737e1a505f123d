/*
 * Applies the master's room changes to the local copy first, then passes them to the NetClient for
 * sending. Each setter checks for the master before it touches anything, so a refused change
 * returns false and leaves the copy as it was.
 */
#include "platform/net/NetRoom.h"

#include "common/Log.h"
#include "platform/net/NetClient.h"
#include "platform/net/wire/Codec.h"

namespace gb {

const NetValue* NetRoom::Property(const std::string& key) const {
  auto it = props_.find(key);
  return it == props_.end() ? nullptr : &it->second;
}

bool NetRoom::SetCustomProperties(const NetProperties& changed) {
  if (!net_->IsMasterClient()) {
    log::Warning("Room properties are changed by the master client only");
    return false;
  }
  NetProperties merged = props_;
  for (const auto& [key, value] : changed) merged[key] = value;
  // The limits apply to the merged whole, not to the change alone: with {a, b} held, setting {b,
  // c} is measured as three entries. Merging adds or overwrites keys and removes none.
  if (!wire::RoomPropsFit(merged)) {
    log::Warning("Room properties not changed: the room holds at most {} of them, {} bytes in all", wire::kMaxValues,
                 wire::kMaxRoomPropsBytes);
    return false;
  }
  props_ = std::move(merged);
  // Sends the changed keys, not the merged map.
  net_->SendRoomProps(changed, std::nullopt, std::nullopt);
  return true;
}

bool NetRoom::SetIsOpen(bool open) {
  if (!net_->IsMasterClient()) {
    log::Warning("The room is opened or closed by the master client only");
    return false;
  }
  isOpen_ = open;
  net_->SendRoomProps({}, open, std::nullopt);
  return true;
}

bool NetRoom::SetIsVisible(bool visible) {
  if (!net_->IsMasterClient()) {
    log::Warning("The room is shown or hidden by the master client only");
    return false;
  }
  isVisible_ = visible;
  net_->SendRoomProps({}, std::nullopt, visible);
  return true;
}

}  // namespace gb

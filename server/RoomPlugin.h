#pragma once
// Server-side room plug-ins, named by the client that creates a room. A plug-in sees the
// room's creation and may set its properties before the creator joins.
#include <memory>
#include <string>

#include "platform/net/NetValue.h"

namespace gb::server {

class RoomPlugin {
 public:
  virtual ~RoomPlugin() = default;
  virtual void OnRoomCreated(NetProperties& properties) = 0;
};

}  // namespace gb::server

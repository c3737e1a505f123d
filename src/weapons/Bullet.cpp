#include "weapons/Bullet.h"

#include "platform/engine/Client.h"
#include "platform/net/NetClient.h"

namespace gb {

int Bullet::LocalPlayerNumber(Client& client) {
  const NetClient* net = client.Find<NetClient>();
  return net != nullptr && net->InRoom() ? net->LocalNumber() : 0;
}

}  // namespace gb

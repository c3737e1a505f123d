#pragma once
// LocalCharacter: makes this client's networked character ("Players/Player") at a point,
// with a skin picked from the player number, so that players are told apart at a glance.
// The prepare room and the match set-up both place the local character through it.
#include "common/MathTypes.h"

namespace gb {

class Actor;
class Client;

class LocalCharacter {
 public:
  // Null when the character could not be made (no room, prefab unknown).
  static Actor* Create(Client& client, const Vec3& position);
};

}  // namespace gb

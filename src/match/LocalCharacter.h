#pragma once
// LocalCharacter: makes this client's networked character ("Players/Player") at a point,
// with a skin picked from the player number, so that players are told apart at a glance.
// The prepare room and the match set-up both place the local character through it. When
// the scene has a local control layer (PlayerLogic) the character is made through it, so
// it gets its controller and its HUD; otherwise it is a bare character.
#include "common/MathTypes.h"

namespace gb {

class Actor;
class Client;

class LocalCharacter {
 public:
  // Null when the character could not be made (no room, prefab unknown).
  static Actor* Create(Client& client, const Vec3& position);
  // Takes this player's character that is already in the room (made before this client's
  // process started again) as the local character: its controller and HUD, as Create gives.
  static void Adopt(Client& client, Actor& actor);
  // This player's own character in the scene, made by its process before a restart (null
  // when there is none).
  static Actor* FindOwn(Client& client);
};

}  // namespace gb

#pragma once
// HitEvents: what this client learns about hits, for the HUD's feedback; nothing of the
// game's rules listens here. Per client (HitEvents::Of), so clients in one process keep
// their own.
//   sent     this client sent a hit (its shot touched a character or a monster): the
//            shooter's own prediction, raised the moment the hit goes out, before the
//            server relays it back and hit points change;
//   applied  this client applied a hit to its copy of a character (after the relay),
//            with what the copy lost.
#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/engine/Ref.h"

namespace gb {

class Client;
class GameObject;

struct HitReport {
  Ref<GameObject> target;
  // The target character's player number; 0 for a monster.
  int targetNumber = 0;
  // World point of the hit and the direction the hit travelled (world, may be zero).
  Vec3 point{0.0f};
  Vec3 direction{0.0f};
  // Sent: the damage asked for; applied: hit points and armour the copy lost.
  float damage = 0.0f;
  int damageType = 0;
  int fromId = 0;
};

struct HitEvents {
  static HitEvents& Of(Client& client);

  Event<const HitReport&> sent;
  Event<const HitReport&> applied;
};

}  // namespace gb

#pragma once
// MonsterBars: a small health bar over each hurt monster, so a player in a fight sees how
// close it is to going down. Monsters carry no name (the kill feed calls them "Monster"),
// and an unhurt one shows nothing: the bar is there only once the monster is hurt and
// while it lives, so a room of idle monsters stays clear, and no tag is taken for a
// player's. It is the players' bar (HealthBar, as on their name tags), drawn under every
// name tag. Monsters are looked up twice a second (they come in waves), then followed
// every late update.
#include <vector>

#include "common/MathTypes.h"
#include "hud/HealthBar.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class GameObject;
class MatchHud;
class Mob;

class MonsterBars : public Component {
 public:
  // World units from a monster's feet to its bar.
  static constexpr float kHeadHeight = 2.1f;
  static constexpr Vec2 kBarSize{44.0f, 5.0f};

  Ref<MatchHud> hud;
  // Where the bars are made (a stretched element of the HUD, under the name tags).
  Ref<GameObject> layer;

  struct Bar {
    Ref<Mob> mob;
    Ref<GameObject> root;
    HealthBar health;
  };
  // The bar over a monster, or null while none shows.
  const Bar* BarOf(const Mob& mob) const;

  void LateUpdate() override;

 private:
  void FindMonsters();
  Bar& MakeBar(Mob& mob);
  // Shows, fills and places the bar; false when it is not shown.
  bool Show(Bar& bar);

  std::vector<Bar> bars_;
  float findTimer_ = 0.0f;
};

}  // namespace gb

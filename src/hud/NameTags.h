#pragma once
// NameTags: a tag over every living character: its nickname in the player's accent colour
// and, under it, a small health bar (the palette's full, amber and red). The local
// player's tag carries a white arrow above the name, all match long. Tags are screen-space
// UI, so they draw over walls; they follow their characters every late update. A state
// text (for example "Reconnecting...") shows in grey between the name and the bar.
//
// Where characters crowd (the prepare room's start, a melee), tags would lie over one
// another and the last one made would hide the rest, the local player's included: then the
// local ring reads as another player's. So the local tag is drawn over every other and
// stays over its own character, and each other tag that would overlap a tag already placed
// is lifted above it (lowest on the screen first, so the nearest keeps its place), at most
// kMaxLift; past that it stays at its character, under the local tag. A tag whose character
// stands just under the top of the screen is held down so that all of it shows.
#include <map>
#include <string>
#include <vector>

#include "common/MathTypes.h"
#include "hud/HealthBar.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Actor;
class GameObject;
class HudShape;
class Image;
class Label;
class MatchHud;

class NameTags : public Component {
 public:
  // World units from a character's feet to where its tag sits.
  static constexpr float kHeadHeight = 2.3f;
  static constexpr Vec2 kBarSize{56.0f, 6.0f};
  static constexpr float kNameSize = 17.0f;
  // Canvas units a crowded tag may rise above its character.
  static constexpr float kMaxLift = 120.0f;

  Ref<MatchHud> hud;
  // Where the tags are made (a stretched element of the HUD).
  Ref<GameObject> layer;

  struct Tag {
    int number = 0;
    Ref<GameObject> root;
    Ref<Image> plate;
    Ref<Label> name;
    Ref<Label> state;
    HealthBar health;
    Ref<HudShape> arrow;
    std::string stateText;
    int namesVersion = -1;
    bool seen = false;
    bool local = false;
    // Where the tag's bottom centre belongs (screen pixels) and its extent (canvas units).
    Vec2 anchor{0.0f};
    Vec2 extent{0.0f};
  };
  // The tag of a player's character, or null while it has none.
  const Tag* TagOf(int player_number) const;
  // Empty clears it.
  void SetStateText(int player_number, std::string text);

  void LateUpdate() override;

 private:
  Tag& MakeTag(int player_number, bool local);
  void EnsureLayers();
  void Place(Tag& tag, Actor& actor);
  void Fill(Tag& tag, Actor& actor, bool local);
  // Sets every shown tag's screen place: the local one at its character, the others lifted
  // clear of the tags placed before them.
  void Declutter();

  // Under `layer`: the other players' tags, then the local player's (drawn after, so over).
  Ref<GameObject> others_;
  Ref<GameObject> own_;
  std::map<int, Tag> tags_;
  std::map<int, std::string> stateTexts_;
};

}  // namespace gb

#pragma once
// CharacterLook: what tells characters apart on screen, on every character object:
//   - the accent band in the player's roster accent (RosterAccent), the colour of its name
//     tag;
//   - the local marker, a bright ring with a dark rim on the floor under the local
//     character only, so it reads on every floor colour;
//   - the silhouette through walls (the body's occluded colour, in the accent): always
//     for the local character; for another character only while the local character
//     could see it (no wall on the line between them), so walls hide nobody the player
//     could see from where they stand, and reveal nobody else;
//   - the skins in the client's palette (the skin materials are recoloured when the
//     palette changes).
// A dead character shows no marker and no silhouette.
#include <string>

#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Actor;
class Client;
class GameObject;
class MeshRenderer;

class CharacterLook : public Component {
 public:
  Ref<MeshRenderer> body;
  Ref<MeshRenderer> band;
  Ref<GameObject> localMarker;

  // Seconds between two looks of the roster and of the line of sight.
  static constexpr float kAccentInterval = 1.0f;
  static constexpr float kSightInterval = 0.15f;
  static constexpr float kLocalSilhouetteAlpha = 0.85f;
  static constexpr float kOtherSilhouetteAlpha = 0.6f;

  // Registers the skin materials (ConstData::SkinCount of them) in the client's
  // palette, or recolours them after the palette changed.
  // The material name ("PlayerSkin03") and path ("PlayerSkins/PlayerSkin03") of the game's
  // skin `skin_id` (1..ConstData::SkinCount).
  static std::string SkinName(int skin_id);
  static std::string SkinPath(int skin_id);
  static void RefreshSkins(Client& client);

  void Awake() override;
  void LateUpdate() override;

 private:
  bool IsLocal() const;
  bool LocalCanSee();

  Actor* actor_ = nullptr;
  Vec4 accent_{1.0f};
  float accentTimer_ = 0.0f;
  float sightTimer_ = 0.0f;
  bool seen_ = false;
};

}  // namespace gb

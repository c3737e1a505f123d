#pragma once
// Builds the HUD's reading of the match (MatchHud and its pieces) on the HUD made by
// GameHudBuilder: an overlay canvas under the HUD's panels (name tags, damage numbers and
// hit markers, the gas line, the kill feed, the hurt glows) and one over them (the death
// panel, the spectate bar), the winner banner on the result panel and the prepare room's
// waiting hint. `camera` and `rig` are the player camera and its rig.
namespace gb {

class Camera;
class FollowCameraRig;
class GameUI;
class MatchHud;
class Scene;

class MatchHudBuilder {
 public:
  static constexpr int kUnderSortOrder = -1;
  static constexpr int kOverSortOrder = 5;

  static MatchHud* Build(Scene& scene, GameUI& ui, Camera* camera, FollowCameraRig* rig, bool prepare_room);
};

}  // namespace gb

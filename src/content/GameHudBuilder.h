#pragma once
// Builds the in-match HUD's canvas: the background that catches pointer firing, the info
// banner, the message line, the top panel with the counts, the player's panels and
// controls (HudControlsBuilder), and the result panel with its next-match button, bound
// to GameUI's next-match request.
namespace gb {

class GameUI;
class Scene;

class GameHudBuilder {
 public:
  static GameUI* Build(Scene& scene);
};

}  // namespace gb

#pragma once
// Builds the in-match HUD's canvas: the info banner, the message line, the top panel with
// the counts and the result panel with its next-match button, bound to GameUI's
// next-match request. The weapon, map and action panels are added by their own builders.
namespace gb {

class GameUI;
class Scene;

class GameHudBuilder {
 public:
  static GameUI* Build(Scene& scene);
};

}  // namespace gb

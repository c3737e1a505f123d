#pragma once
// Builds the player's part of the in-match HUD on GameUI's canvas: the weapon panel (three
// slots with icon, clip/reserve, key hint and replace button), the health bar with the
// hit points and the reload bar under the character, the minimap panel with its toggle,
// the movement stick (left) and the action panel (right: aim stick, roll, reload and first
// aid with cool-down overlays and the kit count), and the desktop controls that feed the
// same inputs from keys, mouse and pad.
namespace gb {

class GameUI;
class Scene;

class HudControlsBuilder {
 public:
  static void Build(Scene& scene, GameUI& ui);
};

}  // namespace gb

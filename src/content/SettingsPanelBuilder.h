#pragma once
// Builds the settings panel (SettingsPanel) on a canvas of its own above everything else
// of a scene; it starts closed. The menu, the prepare room and the match each build one.
namespace gb {

class Scene;
class SettingsPanel;

class SettingsPanelBuilder {
 public:
  static constexpr int kSortOrder = 100;
  static SettingsPanel* Build(Scene& scene);
};

}  // namespace gb

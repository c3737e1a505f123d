#pragma once
// SettingsApplier: lives in a client's persistent scene and carries the settings into
// every scene: the UI scale onto its canvases and the touch-controls choice onto its HUD,
// when a scene is made and whenever the settings change; Esc opens and closes the scene's
// settings panel. It also lets the keyboard and a game pad work the menus: in the main
// menu and in the open settings panel, Up/Down/Tab (the pad's d-pad) move a highlight over
// the controls, Return/Space (pad A) press the highlighted one, Left/Right change a
// slider, and pad B or Start closes the settings.
#include <map>

#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Canvas;
class Client;
class GameObject;
class Scene;
class Selectable;

class SettingsApplier : public Component {
 public:
  // Made once per client (at its start); a second call returns the first.
  static SettingsApplier& Attach(Client& client);

  // The control the keyboard highlight is on, or null.
  Selectable* Highlighted() const { return highlighted_.get(); }

  void Update() override;

 private:
  void ApplyToScene(Scene& scene);
  void Navigate(Scene& scene);
  void PlaceFrame();

  int sceneSerial_ = 0;
  int appliedSerial_ = -1;
  int appliedVersion_ = -1;
  std::map<const Canvas*, Vec2> baseResolution_;
  Ref<Selectable> highlighted_;
  Ref<Selectable> framed_;
  bool wasTyping_ = false;
  Ref<GameObject> frame_[4];
};

}  // namespace gb

#pragma once
// The "Main" scene: the main menu's widgets (title, login panel with the nickname field
// and the login button, loading, info and error panels, account values, version) and its
// controller MainLogic with MainUI.
namespace gb {

class MainLogic;
class Scene;

class MainScene {
 public:
  static MainLogic* Build(Scene& scene);
};

}  // namespace gb

#pragma once
// DebugDrawing: developer lines over the match, shown only while the "Debug drawing"
// setting is on: each room's volume outlined in its danger state's colour (white normal,
// amber warned, the gas colour in danger) and the danger circle at the master's radius.
// Nothing of it is drawn, or made, while the setting is off.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class GameObject;
class GameRoomLogic;
class LineRenderer;

class DebugDrawing : public Component {
 public:
  Ref<GameRoomLogic> logic;

  static constexpr int kCircleSegments = 64;

  bool Shown() const { return shown_; }

  void LateUpdate() override;

 private:
  void Make();

  bool shown_ = false;
  Ref<GameObject> root_;
  std::vector<Ref<LineRenderer>> rooms_;
  Ref<LineRenderer> circle_;
};

}  // namespace gb

#pragma once
// ViewerCamera: the free camera of the level viewer. Its object is the point on the
// ground looked at; the Camera child sits `distance` away, `pitch` degrees above the
// ground, behind it (towards -z). WASD or the arrows move the point (faster when farther
// away, Shift for more), Q and E or the mouse wheel zoom out and in; the pad's sticks do the same.
#include "platform/engine/Component.h"

namespace gb {

class Camera;

class ViewerCamera : public Component {
 public:
  float distance = 60.0f;
  float pitch = 62.0f;
  float minDistance = 8.0f;
  float maxDistance = 400.0f;
  Camera* camera = nullptr;

  void LateUpdate() override;
  void Place();
};

}  // namespace gb

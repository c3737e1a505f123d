/*
 * Turns each frame's input into a shift of the looked-at point and a new `distance`, from which
 * Place() then sets the camera.
 */
#include "app/loop/ViewerCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/input/IInput.h"
#include "platform/render/Camera.h"

namespace gb {

void ViewerCamera::Place() {
  if (camera == nullptr) return;
  const float p = glm::radians(pitch);
  // At the default pitch 62 and distance 60 this is about 53 up and 28 back.
  camera->transform().SetLocalPosition(Vec3(0, std::sin(p) * distance, -std::cos(p) * distance));
  camera->transform().SetLocalRotation(EulerDegrees(pitch, 0, 0));
}

void ViewerCamera::LateUpdate() {
  const float dt = client().time().DeltaTime();
  {
    const IInput* input = &IInput::Of(client());
    const float boost = input->GetKey(Key::LeftShift) ? 3.0f : 1.0f;
    const Vec2 move(input->GetAxis("Horizontal"), input->GetAxis("Vertical"));
    transform().Translate(Vec3(move.x, 0, move.y) * (distance * 0.9f * boost * dt));
    float zoom = input->GetAxis("AimVertical");
    if (input->GetKey(Key::Q)) zoom -= 1.0f;
    if (input->GetKey(Key::E)) zoom += 1.0f;
    // The exponential makes zoom proportional: one wheel unit takes 60 to about 53, and the clamp
    // keeps `distance` above zero.
    distance =
        std::clamp(distance * std::exp(-zoom * 1.2f * dt - input->WheelDelta() * 0.12f), minDistance, maxDistance);
  }
  Place();
}

}  // namespace gb

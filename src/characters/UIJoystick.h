#pragma once
// UIJoystick: an on-screen stick. The component sits on the knob; dragging the knob moves
// it up to MovementRange screen pixels from its rest position and writes the deflection
// (each axis -1..1, length at most 1) into two GameInput axes; releasing it puts the knob
// back and writes exactly 0. There is no dead zone here: the character applies its own.
// With the default axes it is the movement stick; set to AimX/AimY it aims and fires.
#include "characters/GameInput.h"
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/ui/PointerEvents.h"

namespace gb {

class RectTransform;

class UIJoystick : public Component, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
 public:
  int MovementRange = 100;
  GameInput::InputAxis horizontalAxis = GameInput::InputAxis::MoveX;
  GameInput::InputAxis verticalAxis = GameInput::InputAxis::MoveY;

  // The knob's rest position in screen pixels.
  const Vec3& StartPos() const { return m_StartPos; }
  bool Dragged() const { return dragged_; }

  void Start() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;

 private:
  RectTransform* Knob() const;
  void TakeRestPosition();
  void MoveKnob(const Vec2& screen_position);
  void UpdateVirtualAxes(const Vec2& knob);

  Vec3 m_StartPos{0.0f};
  // The knob's layout position at rest: the screen rest position is taken again from it
  // whenever the stick is pressed, so a resized window does not leave the stick off-centre.
  Vec2 restAnchored_{0.0f};
  bool dragged_ = false;
};

}  // namespace gb

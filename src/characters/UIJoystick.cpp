/*
 * Turns pointer events on the knob into two GameInput axis values. Start stores the layout rest
 * position and a press renews the screen rest position from it. Drag events then go through
 * MoveKnob, which limits the offset, and UpdateVirtualAxes, which divides it by the range. Release
 * takes the same path with the rest position itself, so both axes end at exactly 0.
 */
#include "characters/UIJoystick.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace gb {

RectTransform* UIJoystick::Knob() const { return gameObject().GetComponent<RectTransform>(); }

void UIJoystick::Start() {
  if (RectTransform* knob = Knob()) restAnchored_ = knob->anchoredPosition;
  TakeRestPosition();
}

void UIJoystick::TakeRestPosition() {
  RectTransform* knob = Knob();
  if (knob == nullptr) return;
  knob->anchoredPosition = restAnchored_;
  const Vec2 p = knob->ScreenPosition();
  m_StartPos = Vec3(p.x, p.y, 0.0f);
}

void UIJoystick::OnPointerDown(const PointerEventData&) {
  // The knob only moves once it is dragged; until then only the rest position is renewed.
  if (!dragged_) TakeRestPosition();
}

void UIJoystick::OnDrag(const PointerEventData& event) {
  dragged_ = true;
  MoveKnob(event.position);
}

void UIJoystick::OnPointerUp(const PointerEventData&) {
  dragged_ = false;
  MoveKnob(Vec2(m_StartPos));
}

void UIJoystick::OnDisable() {
  // A stick hidden while held must not leave the character walking.
  if (dragged_) OnPointerUp(PointerEventData{});
}

void UIJoystick::MoveKnob(const Vec2& screen_position) {
  const Vec2 start(m_StartPos);
  const Vec2 d = screen_position - start;
  // Only the length is limited, the direction stays: with a range of 100, an offset of (300, 400)
  // has length 500, is cut to 100, and the axes become 0.6 and 0.8.
  const float angle = std::atan2(d.y, d.x);
  const float r = std::clamp(glm::length(d), 0.0f, static_cast<float>(MovementRange));
  const Vec2 knob_pos = start + r * Vec2(std::cos(angle), std::sin(angle));
  if (RectTransform* knob = Knob()) knob->SetScreenPosition(knob_pos);
  UpdateVirtualAxes(knob_pos);
}

void UIJoystick::UpdateVirtualAxes(const Vec2& knob) {
  // A range of 0 pins the knob to its rest position; dividing by 1 then gives 0 instead of NaN.
  const float range = MovementRange > 0 ? static_cast<float>(MovementRange) : 1.0f;
  GameInput& input = GameInput::Of(client());
  input.SetAxis(horizontalAxis, (knob.x - m_StartPos.x) / range);
  input.SetAxis(verticalAxis, (knob.y - m_StartPos.y) / range);
}

}  // namespace gb

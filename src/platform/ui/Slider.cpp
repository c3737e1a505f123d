/*
 * Funnels each change of value through Set(), which limits and rounds it and raises the event only
 * if the result differs. Pointer input becomes a fraction of the rect's width first.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace gb {

float Slider::NormalizedValue() const {
  // Also keeps an empty range from dividing by zero.
  if (max_ <= min_) return 0.0f;
  return (value_ - min_) / (max_ - min_);
}

void Slider::SetMinValue(float min_value) {
  min_ = min_value;
  Set(value_, true);
}

void Slider::SetMaxValue(float max_value) {
  max_ = max_value;
  Set(value_, true);
}

void Slider::SetNormalizedValue(float normalized) {
  Set(min_ + (max_ - min_) * std::clamp(normalized, 0.0f, 1.0f), true);
}

void Slider::Set(float value, bool notify) {
  // With an inverted range the minimum wins, as an empty range has only one value.
  float v = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
  if (max_ < min_) v = min_;
  if (wholeNumbers) v = std::round(v);
  // Compared after limiting and rounding, so a drag within one whole step raises nothing.
  if (v == value_) return;
  value_ = v;
  if (notify) onValueChanged.Raise(value_);
}

void Slider::SetFromPointer(const Vec2& screen_position) {
  const RectTransform* rect = rectTransform();
  if (rect == nullptr || !IsInteractable()) return;
  const Rect r = rect->ScreenRect();
  if (r.size.x <= 0.0f) return;
  // With a left edge of 100 and a width of 200, x = 150 gives 0.25; positions beyond the ends are
  // clamped in SetNormalizedValue().
  SetNormalizedValue((screen_position.x - r.min.x) / r.size.x);
}

void Slider::OnPointerDown(const PointerEventData& event) {
  Selectable::OnPointerDown(event);
  if (event.button == PointerButton::Left) SetFromPointer(event.position);
}

void Slider::OnDrag(const PointerEventData& event) {
  if (event.button == PointerButton::Left) SetFromPointer(event.position);
}

}  // namespace gb

#pragma once
// Slider: a value between minValue and maxValue (left to right), set by code or by
// pressing and dragging along it while it is interactable. The value always lies within
// the range: changing a limit moves the value into the new range. onValueChanged is raised
// whenever the value changes.
#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace gb {

class Slider : public Selectable, public IDragHandler {
 public:
  Event<float> onValueChanged;
  bool wholeNumbers = false;
  Vec4 backgroundColor{0.1f, 0.1f, 0.12f, 0.85f};
  Vec4 fillColor{0.3f, 0.85f, 0.35f, 1.0f};

  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  float Value() const { return value_; }
  // 0 at minValue, 1 at maxValue (0 when the range is empty).
  float NormalizedValue() const;

  void SetMinValue(float min_value);
  void SetMaxValue(float max_value);
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  void SetNormalizedValue(float normalized);

  void OnPointerDown(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;

 private:
  void Set(float value, bool notify);
  void SetFromPointer(const Vec2& screen_position);

  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
};

}  // namespace gb

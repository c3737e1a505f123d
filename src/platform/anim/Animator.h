#pragma once
// Animator: the animation state machine's parameter block on an animated object.
// Headless: it keeps named bool, int, float and trigger parameters, layer weights and the
// active animation set (an override of the base controller's clips, swapped by name), and
// draws nothing. The window client's skinning reads the same values; tests read them to
// see what a character shows (its death pose number, its roll speed).
//
// - A parameter that was never set reads as false / 0 / 0.0.
// - A trigger stays set until it is consumed (ConsumeTrigger) or reset (ResetTrigger), as
//   a state machine uses it; TriggerCount says how often it was set in total.
// - Layer 0 always has weight 1; other layers start at weight 1 until set.
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace gb {

class Animator : public Component {
 public:
  void SetBool(std::string_view name, bool value);
  void SetInteger(std::string_view name, int value);
  void SetFloat(std::string_view name, float value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  bool GetBool(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  bool IsTriggerSet(std::string_view name) const;
  // Clears the trigger and says whether it was set.
  bool ConsumeTrigger(std::string_view name);
  int TriggerCount(std::string_view name) const;

  void SetLayerWeight(int layer, float weight);
  float GetLayerWeight(int layer) const;

  // The animation set in use; empty for the base controller's own clips.
  const std::string& AnimationSet() const { return animationSet_; }
  void SetAnimationSet(std::string name) { animationSet_ = std::move(name); }

 private:
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, bool, std::less<>> triggers_;
  std::map<std::string, int, std::less<>> triggerCounts_;
  std::map<int, float> layerWeights_;
  std::string animationSet_;
};

}  // namespace gb

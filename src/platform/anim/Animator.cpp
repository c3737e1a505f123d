/*
 * Stores animation parameters in one map per type, written through Put and read through Read, so
 * setting a value adds a missing name and reading never does. A trigger is kept twice: as a flag
 * that ConsumeTrigger or ResetTrigger clears, and as a count that neither of them touches.
 */
#include "platform/anim/Animator.h"

namespace gb {
namespace {

template <class Map, class V>
void Put(Map& map, std::string_view name, V value) {
  // The maps compare with std::less<>, so the lookup works on the string_view itself; a
  // std::string is built only when a new name goes in.
  auto it = map.find(name);
  if (it == map.end()) {
    map.emplace(std::string(name), value);
  } else {
    it->second = value;
  }
}

template <class Map>
auto Read(const Map& map, std::string_view name) -> typename Map::mapped_type {
  auto it = map.find(name);
  return it == map.end() ? typename Map::mapped_type{} : it->second;
}

}  // namespace

void Animator::SetBool(std::string_view name, bool value) { Put(bools_, name, value); }
void Animator::SetInteger(std::string_view name, int value) { Put(ints_, name, value); }
void Animator::SetFloat(std::string_view name, float value) { Put(floats_, name, value); }

void Animator::SetTrigger(std::string_view name) {
  Put(triggers_, name, true);
  // Setting a trigger that is still set counts again but leaves one flag: two calls followed by
  // two ConsumeTrigger calls give a count of 2, then true and false.
  Put(triggerCounts_, name, Read(triggerCounts_, name) + 1);
}

void Animator::ResetTrigger(std::string_view name) {
  auto it = triggers_.find(name);
  if (it != triggers_.end()) it->second = false;
}

bool Animator::GetBool(std::string_view name) const { return Read(bools_, name); }
int Animator::GetInteger(std::string_view name) const { return Read(ints_, name); }
float Animator::GetFloat(std::string_view name) const { return Read(floats_, name); }
bool Animator::IsTriggerSet(std::string_view name) const { return Read(triggers_, name); }
int Animator::TriggerCount(std::string_view name) const { return Read(triggerCounts_, name); }

bool Animator::ConsumeTrigger(std::string_view name) {
  auto it = triggers_.find(name);
  if (it == triggers_.end() || !it->second) return false;
  it->second = false;
  return true;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer == 0) return;  // the base layer always plays fully
  layerWeights_[layer] = weight;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer == 0) return 1.0f;
  auto it = layerWeights_.find(layer);
  return it == layerWeights_.end() ? 1.0f : it->second;
}

}  // namespace gb

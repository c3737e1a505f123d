#pragma once
// AnimatorSync: carries chosen bool parameters of the object's Animator in its networked
// object's state stream, so every copy shows what the controlling client's copy plays
// (a walk that is running or not). The controller writes them in the order listed; the others set them.
// Triggers and one-off values are not carried: those are set on every copy by the game's
// own remote calls.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/net/NetObserver.h"

namespace gb {

class Animator;

class AnimatorSync : public Component, public NetObserver {
 public:
  std::vector<std::string> bools;

  void Awake() override;
  void OnNetSerialize(NetStream& stream) override;

 private:
  Animator* animator_ = nullptr;
};

}  // namespace gb

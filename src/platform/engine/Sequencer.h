#pragma once
// Timed sequences ("a burst of shots", "return to the pool after one second") that run
// on an object. A sequence is a step function called when its wait has elapsed; it
// returns the seconds to wait before its next call, or a negative value to finish.
// A sequence ends without another call when its object is deactivated or destroyed
// (even if it is reactivated in the same frame), or when it is stopped by handle.
// Waits count game time; a wait of 0 or less resumes in the next frame. Sequences are
// resumed after all Updates and before LateUpdate.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Ref.h"

namespace gb {

class GameObject;

using SequenceHandle = std::uint64_t;

class Sequencer {
 public:
  using Step = std::function<float()>;

  SequenceHandle Start(GameObject& owner, float first_wait, Step step, double now, std::uint64_t frame);
  void Stop(SequenceHandle handle);
  // Stops every sequence of `owner`.
  void StopAll(const GameObject& owner);
  bool IsRunning(SequenceHandle handle) const;

  void Resume(double now, std::uint64_t frame);

 private:
  struct Entry {
    SequenceHandle handle;
    Ref<GameObject> owner;
    std::uint32_t epoch;
    double dueAt;
    std::uint64_t startFrame;
    Step step;
    bool done = false;
  };
  bool OwnerStillRuns(const Entry& e) const;

  std::vector<Entry> entries_;
  SequenceHandle lastHandle_ = 0;
};

}  // namespace gb

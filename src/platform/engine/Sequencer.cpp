#include "platform/engine/Sequencer.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace gb {
namespace {
// Game time is a sum of float frame steps; this absorbs their rounding so that a wait of
// 1 s at 0.1 s frames ends on the tenth frame, not the eleventh.
constexpr double kTimeSlack = 1e-5;
}  // namespace

SequenceHandle Sequencer::Start(GameObject& owner, float first_wait, Step step, double now, std::uint64_t frame) {
  const SequenceHandle handle = ++lastHandle_;
  entries_.push_back({handle, Ref<GameObject>(&owner), owner.ActivationEpoch(), now + std::max(0.0f, first_wait), frame,
                      std::move(step)});
  return handle;
}

void Sequencer::Stop(SequenceHandle handle) {
  for (auto& e : entries_) {
    if (e.handle == handle) e.done = true;
  }
}

void Sequencer::StopAll(const GameObject& owner) {
  for (auto& e : entries_) {
    if (e.owner.get() == &owner) e.done = true;
  }
}

bool Sequencer::OwnerStillRuns(const Entry& e) const {
  GameObject* owner = e.owner.get();
  return owner != nullptr && !owner->IsDestroyed() && owner->ActiveInHierarchy() && owner->ActivationEpoch() == e.epoch;
}

bool Sequencer::IsRunning(SequenceHandle handle) const {
  for (const auto& e : entries_) {
    if (e.handle == handle) return !e.done && OwnerStillRuns(e);
  }
  return false;
}

void Sequencer::Resume(double now, std::uint64_t frame) {
  // Steps may start new sequences (appended, first resumed next frame) and stop others.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (e.done) continue;
    if (!OwnerStillRuns(e)) {
      e.done = true;
      continue;
    }
    if (e.startFrame >= frame || now + kTimeSlack < e.dueAt) continue;
    Step step = e.step;  // the step may grow entries_, which moves e
    const float wait = step();
    Entry& again = entries_[i];
    if (wait < 0.0f || again.done) {
      again.done = true;
    } else {
      again.dueAt = now + wait;
      again.startFrame = frame;  // a zero wait resumes next frame, not again now
    }
  }
  std::erase_if(entries_, [](const Entry& e) { return e.done; });
}

}  // namespace gb

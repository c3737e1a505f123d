#include "hud/KillFeed.h"

#include <algorithm>

namespace gb {

void KillFeed::Add(Line line) {
  line.age = 0.0f;
  lines_.push_front(std::move(line));
  while (static_cast<int>(lines_.size()) > kMaxLines) lines_.pop_back();
}

void KillFeed::Step(float delta_time) {
  for (Line& line : lines_) line.age += delta_time;
  // The oldest lines are at the back, and they are the first to run out.
  while (!lines_.empty() && lines_.back().age >= kShownSeconds + kFadeSeconds) lines_.pop_back();
}

float KillFeed::Alpha(float age) {
  if (age <= kShownSeconds) return 1.0f;
  return std::clamp(1.0f - (age - kShownSeconds) / kFadeSeconds, 0.0f, 1.0f);
}

std::string KillFeed::Plain(const Line& line) { return line.killer + " [" + line.weapon + "] " + line.victim; }

}  // namespace gb

#pragma once
// KillFeed: the last kills of the match, newest first, as the top-right stack shows them.
// A line stays fully shown for kShownSeconds, then fades out over kFadeSeconds and is
// dropped; at most kMaxLines are kept (a new kill pushes the oldest out). Time comes from
// Step, so a test drives it.
#include <deque>
#include <string>

#include "common/MathTypes.h"

namespace gb {

class KillFeed {
 public:
  static constexpr int kMaxLines = 5;
  static constexpr float kShownSeconds = 6.0f;
  static constexpr float kFadeSeconds = 1.0f;

  struct Line {
    std::string killer;  // a player's nickname, or what killed: "Gas", "Fall", a monster
    std::string weapon;  // empty when the cause is no player
    std::string victim;
    Vec4 killerColour{1.0f};
    Vec4 victimColour{1.0f};
    // The local player killed or died: the line is marked.
    bool local = false;
    float age = 0.0f;
  };

  void Add(Line line);
  void Step(float delta_time);
  void Clear() { lines_.clear(); }

  // Newest first.
  const std::deque<Line>& Lines() const { return lines_; }
  // 1 while shown, falling to 0 over the fade.
  static float Alpha(float age);
  // "Ann [Rifle] Ben", "Gas [] Ben" as one plain line (logs and tests).
  static std::string Plain(const Line& line);

 private:
  std::deque<Line> lines_;
};

}  // namespace gb

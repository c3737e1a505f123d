#pragma once
// MatchClock: the wait for players that never arrive. It starts at set-up; the master
// counts it down and, when it runs out, counts out everyone whose character has not
// appeared. It travels in the controller's state stream, so a new master goes on from it.
namespace gb {

class MatchClock {
 public:
  // Configuration: seconds to wait for the roster's characters.
  float waitDuration = 30.0f;
  float waitTimer = 0.0f;

  void Start() { waitTimer = waitDuration; }
  // Counts the wait down; true in the frame it runs out (once: a wait that is over stays over).
  bool Tick(float dt);
};

}  // namespace gb

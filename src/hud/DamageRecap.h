#pragma once
// DamageRecap: the damage the local player took, kept for the death screen's recap: who
// (a player, the gas, a fall, a monster), with what, and how much in the last kWindow
// seconds before the moment asked about. Hits older than the window are forgotten as new
// ones arrive, so a long match keeps a short list.
#include <string>
#include <vector>

namespace gb {

class DamageRecap {
 public:
  static constexpr double kWindow = 10.0;

  struct Line {
    std::string source;
    std::string weapon;  // empty when the source is no player
    float amount = 0.0f;
    int hits = 0;
  };

  // `time` in seconds of game time, never decreasing between calls.
  void Record(double time, const std::string& source, const std::string& weapon, float amount);
  void Clear() { hits_.clear(); }
  // The hits of (now - kWindow, now], summed per source and weapon, the largest first;
  // equal sums keep the order of their first hit.
  std::vector<Line> Summary(double now) const;
  float Total(double now) const;

 private:
  struct Hit {
    double time;
    std::string source;
    std::string weapon;
    float amount;
  };
  std::vector<Hit> hits_;
};

}  // namespace gb

#pragma once
// ReplayWindow: which packet counters of one direction and channel were taken already.
// Reliable channels arrive in order (the transport sees to it), so their counters must
// only grow; gaps are allowed (a forged packet may have taken the transport's place of a
// real one). Unreliable channels may arrive out of order: the newest counter and the
// kWindow before it are remembered; older ones are refused as too old. Only a packet that
// opened is Accept()ed, so forged packets never move the window.
#include <cstdint>

namespace gb::session {

class ReplayWindow {
 public:
  static constexpr std::uint64_t kWindow = 64;
  enum class Verdict { Fresh, Replayed, TooOld };

  explicit ReplayWindow(bool ordered) : ordered_(ordered) {}
  // Whether `counter` may be taken; changes nothing.
  Verdict Check(std::uint64_t counter) const;
  // Takes a counter that Check found fresh and whose packet opened.
  void Accept(std::uint64_t counter);

 private:
  bool ordered_;
  std::uint64_t top_ = 0;   // the newest counter taken (counters start at 1)
  std::uint64_t seen_ = 0;  // bit i: top_ - i taken (bit 0 is top_ itself)
};

}  // namespace gb::session

/*
 * Judges packet counters against the newest one taken and a bit mask of those just behind it.
 */
#include "platform/net/session/ReplayWindow.h"

namespace gb::session {

ReplayWindow::Verdict ReplayWindow::Check(std::uint64_t counter) const {
  if (counter == 0) return Verdict::TooOld;
  if (counter > top_) return Verdict::Fresh;
  if (ordered_) return Verdict::Replayed;
  const std::uint64_t back = top_ - counter;
  if (back >= kWindow) return Verdict::TooOld;
  return (seen_ >> back) & 1u ? Verdict::Replayed : Verdict::Fresh;
}

void ReplayWindow::Accept(std::uint64_t counter) {
  if (counter > top_) {
    const std::uint64_t ahead = counter - top_;
    // Shifting a 64-bit value by 64 or more is undefined, so a jump that long clears the mask
    // instead.
    seen_ = ahead >= kWindow ? 0 : seen_ << ahead;
    seen_ |= 1u;
    top_ = counter;
    return;
  }
  seen_ |= std::uint64_t{1} << (top_ - counter);
}

}  // namespace gb::session

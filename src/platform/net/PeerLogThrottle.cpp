/*
 * Counts refused messages per sender and picks the level each one is logged at. Warn moves a
 * sender from full warnings to debug lines, and Summarize turns the held-back count into one
 * warning. Flush covers a sender that has gone quiet, for whom Warn no longer runs.
 */
#include "platform/net/PeerLogThrottle.h"

#include <algorithm>
#include <cmath>

#include "common/Log.h"

namespace gb {

void PeerLogThrottle::Warn(int sender, double now, std::string_view line) {
  ++total_;
  Sender& s = senders_[sender];
  ++s.count;
  // With fullLines at 20, messages 1 to 19 pass plainly, the 20th carries the notice and the 21st
  // is the first held.
  if (s.count < limits_.fullLines) {
    log::Warning("{}", line);
  } else if (s.count == limits_.fullLines) {
    // The last full line says what happens next, so a reader does not take the silence
    // for the end of the flood.
    log::Warning(
        "{} (player {} keeps sending such messages: further ones are logged at debug level, counted every "
        "{} s)",
        line, sender, limits_.period);
  } else {
    log::Debug("{}", line);
    if (s.held++ == 0) s.heldSince = now;
    if (now - s.heldSince >= limits_.period) Summarize(sender, s, now);
  }
}

void PeerLogThrottle::Flush(double now) {
  for (auto& [number, s] : senders_) {
    if (s.held > 0 && now - s.heldSince >= limits_.period) Summarize(number, s, now);
  }
}

void PeerLogThrottle::Reset(double now) {
  for (auto& [number, s] : senders_) {
    if (s.held > 0) Summarize(number, s, now);
  }
  senders_.clear();
}

std::uint64_t PeerLogThrottle::Count(int sender) const {
  auto it = senders_.find(sender);
  return it == senders_.end() ? 0 : it->second.count;
}

void PeerLogThrottle::Summarize(int number, Sender& sender, double now) {
  const double seconds = std::max(1.0, std::round(now - sender.heldSince));
  log::Warning("Player {}: {} more refused messages in the last {} s (logged at debug level)", number, sender.held,
               seconds);
  // Only held restarts; count stays, so the sender remains at debug level until Reset.
  sender.held = 0;
}

}  // namespace gb

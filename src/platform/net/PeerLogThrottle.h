#pragma once
// PeerLogThrottle: keeps one peer's bogus messages from flooding this client's log. Every
// client of a room logs what another player sends that it cannot take (a call to a view it
// does not have, a creation of an unknown prefab, a refused hit); a peer sending hundreds
// a second would otherwise make every other client write hundreds of warnings a second.
// The first `fullLines` lines about one sender are warnings; later ones go to debug level,
// and once a period a warning says how many were held back:
//   "Player 7: 480 more refused messages in the last 10 s (logged at debug level)"
// Counting is not throttled: Count() and Total() see every message.
//
// One per NetClient (per client, never global). Player numbers belong to one room, so the
// client calls Reset() when it leaves one. Times are the client's game time, in seconds.
// Lines come formatted; texts from peers must already be wrapped in Printable.
#include <cstdint>
#include <map>
#include <string_view>

namespace gb {

class PeerLogThrottle {
 public:
  struct Limits {
    std::uint64_t fullLines = 20;
    double period = 10.0;
  };
  PeerLogThrottle() = default;
  explicit PeerLogThrottle(Limits limits) : limits_(limits) {}

  // One message from player `sender` that this client refused or ignored, logged as `line`.
  void Warn(int sender, double now, std::string_view line);
  // Writes the summary of every sender whose period is over; called once a frame.
  void Flush(double now);
  // Writes every pending summary, due or not, and forgets all senders (their numbers
  // name other players in the next room). Total() is kept.
  void Reset(double now);

  // Messages from `sender` since the last Reset, and from everybody ever.
  std::uint64_t Count(int sender) const;
  std::uint64_t Total() const { return total_; }
  const Limits& GetLimits() const { return limits_; }

 private:
  struct Sender {
    std::uint64_t count = 0;
    std::uint64_t held = 0;  // at debug level since the last summary
    double heldSince = 0.0;  // when the first of those came
  };
  void Summarize(int number, Sender& sender, double now);

  Limits limits_;
  std::map<int, Sender> senders_;
  std::uint64_t total_ = 0;
};

}  // namespace gb

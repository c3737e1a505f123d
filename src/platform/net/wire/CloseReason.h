#pragma once
// Why the server closes a connection. The server says it twice before the close: as the
// last message (Refused with refusedKind 0, the reason in `reason` and a detail in
// `message`), and as the transport's disconnect data (ENet's 32-bit value; the loopback
// carries it in its event), which also reaches a client that stopped reading and so never
// sees the message. 0 is what a transport reports when the connection was lost without a
// word (a time-out). Values are on the wire: append, never renumber.
#include <cstdint>

namespace gb::wire {

enum class CloseReason : std::uint8_t {
  None = 0,           // lost without a word: timed out
  ServerFull = 1,     // the server holds as many connections as it takes
  WrongVersion = 2,   // detail: the version the server runs
  LoginRefused = 3,   // detail: the account service's reason
  NoLogin = 4,        // connected but did not log in in time
  NotReading = 5,     // did not take in what it was sent
  ShutDown = 6,       // the server is stopping
  Unreadable = 7,     // sent something the server could not read; detail says what
  SessionFailed = 8,  // the secure session could not be set up or broke; detail says how
};

inline constexpr std::uint8_t kMostCloseReason = 8;

// A reason from the wire (a message byte or the disconnect data); out-of-range values come
// back as None, and the caller tells the reason apart by its number.
inline CloseReason CloseReasonFrom(std::uint32_t value) {
  return value <= kMostCloseReason ? static_cast<CloseReason>(value) : CloseReason::None;
}

}  // namespace gb::wire

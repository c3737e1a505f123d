#pragma once
// SessionCipher: one end's seal for a session's payloads, ChaCha20-Poly1305 (IETF) under
// a key per direction. A sealed packet is
//   0xE4 | counter (8 bytes, little-endian) | ciphertext | tag (16 bytes)
// The nonce is the channel and the counter, so a packet moved to the other channel does
// not open; the header is authenticated with it. Each channel counts on its own from 1
// and keeps its own ReplayWindow. A packet that does not open, repeats or is too old is
// refused with the reason and counted; nothing else changes.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/net/session/ReplayWindow.h"
#include "platform/net/session/SessionTypes.h"
#include "platform/net/wire/Messages.h"

namespace gb::session {

inline constexpr std::uint8_t kSealedType = 0xE4;
inline constexpr std::size_t kSealedHeaderBytes = 1 + 8;
inline constexpr std::size_t kTagBytes = 16;
inline constexpr std::size_t kSealOverhead = kSealedHeaderBytes + kTagBytes;

class SessionCipher {
 public:
  enum class Opened { Ok, Unopened, Replayed, TooOld, Malformed };

  SessionCipher(const SessionKey& send_key, const SessionKey& receive_key);
  ~SessionCipher();
  SessionCipher(const SessionCipher&) = delete;
  SessionCipher& operator=(const SessionCipher&) = delete;

  // The sealed packet of `plain` into `out` (replaced).
  void Seal(wire::Channel channel, std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out);
  // Opens `packet` in place: on Ok it holds the plain payload; otherwise it is unchanged
  // in meaning (its bytes may be overwritten) and the reason counted.
  Opened Open(wire::Channel channel, std::vector<std::uint8_t>& packet);
  // Opens a packet this end sealed itself (one the link did not deliver, to be sent again
  // on the session that takes its seat back); false when it is not one of them.
  bool Unseal(wire::Channel channel, std::vector<std::uint8_t>& packet) const;
  // The next counter Seal uses on `channel` (for tests that forge old ones).
  std::uint64_t NextCounter(wire::Channel channel) const { return sendCounter_[Index(channel)] + 1; }
  const SealCounters& Counters() const { return counters_; }

 private:
  static std::size_t Index(wire::Channel channel) { return channel == wire::Channel::Reliable ? 0 : 1; }
  SessionKey sendKey_;
  SessionKey receiveKey_;
  std::uint64_t sendCounter_[2] = {0, 0};
  ReplayWindow windows_[2] = {ReplayWindow(true), ReplayWindow(false)};
  SealCounters counters_;
};

}  // namespace gb::session

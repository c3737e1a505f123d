#pragma once
// The plain types of sealed sessions: keys and the figures a sealed
// end keeps. Every key is libsodium's; nothing here owns a secret beyond its lifetime.
#include <array>
#include <cstdint>
#include <string>

namespace gb::session {

inline constexpr std::size_t kKeyBytes = 32;
using PublicKey = std::array<std::uint8_t, kKeyBytes>;
using SessionKey = std::array<std::uint8_t, kKeyBytes>;

// What one sealed end dropped, and why. A dropped packet costs nothing but itself.
struct SealCounters {
  std::uint64_t sealed = 0;
  std::uint64_t opened = 0;
  std::uint64_t unopened = 0;   // forged, tampered, or sealed under another session's keys
  std::uint64_t replayed = 0;   // a counter seen already
  std::uint64_t tooOld = 0;     // an unreliable packet older than the replay window
  std::uint64_t malformed = 0;  // too short to be a sealed packet, or not one
  std::uint64_t Dropped() const { return unopened + replayed + tooOld + malformed; }
};

// The key's short form for people: 16 bytes of its BLAKE2b hash in hex, in groups of four
// ("3f9a:12bc:..."), as a server prints it and a client quotes it.
std::string Fingerprint(const PublicKey& key);
std::string ToHex(const std::uint8_t* bytes, std::size_t n);
// False when `hex` is not exactly 2 * n hex digits.
bool FromHex(const std::string& hex, std::uint8_t* bytes, std::size_t n);

}  // namespace gb::session

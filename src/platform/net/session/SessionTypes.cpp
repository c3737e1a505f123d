/*
 * Converts keys to and from hex and shortens a public key to a hash that people can compare.
 */
#include "platform/net/session/SessionTypes.h"

#include <sodium.h>

namespace gb::session {

std::string ToHex(const std::uint8_t* bytes, std::size_t n) {
  // One extra byte for the terminating zero sodium_bin2hex writes, removed again below.
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.pop_back();
  return out;
}

bool FromHex(const std::string& hex, std::uint8_t* bytes, std::size_t n) {
  if (hex.size() != n * 2) return false;
  std::size_t got = 0;
  return sodium_hex2bin(bytes, n, hex.data(), hex.size(), nullptr, &got, nullptr) == 0 && got == n;
}

std::string Fingerprint(const PublicKey& key) {
  std::uint8_t hash[16];
  crypto_generichash(hash, sizeof hash, key.data(), key.size(), nullptr, 0);
  const std::string hex = ToHex(hash, sizeof hash);
  std::string out;
  // 16 hash bytes make 32 digits, so 8 groups and 7 colons.
  for (std::size_t i = 0; i < hex.size(); i += 4) {
    if (i > 0) out += ':';
    out += hex.substr(i, 4);
  }
  return out;
}

}  // namespace gb::session

/*
 * Turns claims into sealed text and back. Seal writes them as JSON, encrypts that under a fresh
 * random nonce and encodes nonce, ciphertext and tag as base64. Open undoes the steps in reverse
 * and stops at the first check that fails. The nonces it has taken live in the object, so a server
 * must open its tokens with one ConnectTokens, one call at a time, for a second use to be noticed.
 */
#include "server/ConnectToken.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <vector>

namespace gb::server {
namespace {

// Binds the ciphertext to its purpose: a value sealed with the cluster key for anything
// else does not open as a connect token.
constexpr const char kPurpose[] = "gasbound connect token 1";
constexpr std::size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// A token from a clock far ahead is as suspect as an expired one.
constexpr std::int64_t kClockSlackSeconds = 60;

}  // namespace

const char* TokenVerdictText(TokenVerdict verdict) {
  switch (verdict) {
    case TokenVerdict::Ok: return "ok";
    case TokenVerdict::Malformed: return "not a connect token";
    case TokenVerdict::Forged: return "not sealed with this cluster's key";
    case TokenVerdict::Expired: return "expired";
    case TokenVerdict::WrongServer: return "made for another server";
    case TokenVerdict::Replayed: return "already used";
  }
  return "?";
}

ConnectTokens::ConnectTokens(const ClusterKey& key) : key_(key) { sodium_init(); }

// Unlike a plain memset on memory about to go away, sodium_memzero is not optimised out.
ConnectTokens::~ConnectTokens() { sodium_memzero(key_.data(), key_.size()); }

std::string ConnectTokens::Seal(const ConnectClaims& c) const {
  const std::string plain =
      nlohmann::json{{"a", c.address}, {"r", c.room}, {"u", c.userId}, {"c", c.account}, {"v", c.gameVersion},
                     {"g", c.gold},    {"m", c.gem},  {"x", c.exp},    {"l", c.level},   {"e", c.expiresAt}}
          .dump();
  // Nonce (24 bytes), ciphertext (as long as the JSON), tag (16): 200 bytes of JSON make 240.
  std::vector<unsigned char> out(kNonce + plain.size() + kTag);
  randombytes_buf(out.data(), kNonce);
  unsigned long long n = 0;
  // The purpose is authenticated but not stored in the token, so Open has to pass the same bytes.
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      out.data() + kNonce, &n, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
      reinterpret_cast<const unsigned char*>(kPurpose), sizeof kPurpose - 1, nullptr, out.data(), key_.data());
  // The length counts the terminating zero, which the resize cuts off: 240 bytes need 321, and 320
  // characters remain.
  std::string text(sodium_base64_ENCODED_LEN(out.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(text.data(), text.size(), out.data(), out.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  text.resize(text.find('\0'));
  return text;
}

TokenVerdict ConnectTokens::Open(const std::string& token, const std::string& my_address, std::int64_t now,
                                 ConnectClaims& c) {
  // Decoded bytes are fewer than the characters they come from, so this is large enough. With no
  // end pointer passed, trailing text that is not base64 fails the decoding too.
  std::vector<unsigned char> bin(token.size());
  std::size_t len = 0;
  if (sodium_base642bin(bin.data(), bin.size(), token.data(), token.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      len < kNonce + kTag) {
    return TokenVerdict::Malformed;
  }
  // Cannot wrap below zero, thanks to the length check above.
  std::vector<unsigned char> plain(len - kNonce - kTag);
  unsigned long long n = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &n, nullptr, bin.data() + kNonce, len - kNonce,
                                                 reinterpret_cast<const unsigned char*>(kPurpose), sizeof kPurpose - 1,
                                                 bin.data(), key_.data()) != 0) {
    return TokenVerdict::Forged;
  }
  // Sealed by a server of the cluster: well formed unless a server has a bug.
  const nlohmann::json j =
      nlohmann::json::parse(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n), nullptr, false);
  if (!j.is_object()) return TokenVerdict::Malformed;
  // A missing key or a wrong type throws. Fields read before that stay in `c`, so the claims count
  // only when the verdict is Ok.
  try {
    c.address = j.at("a").get<std::string>();
    c.room = j.at("r").get<std::string>();
    c.userId = j.at("u").get<std::string>();
    c.account = j.at("c").get<std::string>();
    c.gameVersion = j.at("v").get<std::string>();
    c.gold = j.at("g").get<int>();
    c.gem = j.at("m").get<int>();
    c.exp = j.at("x").get<int>();
    c.level = j.at("l").get<int>();
    c.expiresAt = j.at("e").get<std::int64_t>();
  } catch (const nlohmann::json::exception&) {
    return TokenVerdict::Malformed;
  }
  // With now = 1000, expiries from 1000 to 1090 pass (30 s of life, 60 s of slack).
  if (c.expiresAt < now || c.expiresAt > now + kLifetimeSeconds + kClockSlackSeconds) return TokenVerdict::Expired;
  if (c.address != my_address) return TokenVerdict::WrongServer;
  // A nonce past its expiry can be forgotten: the check above already turns its token away.
  std::erase_if(taken_, [now](const auto& e) { return e.second < now; });
  const std::string nonce(reinterpret_cast<const char*>(bin.data()), kNonce);
  // Recorded last, so a token refused for another reason is not used up; emplace reports false
  // when the nonce is already there.
  if (!taken_.emplace(nonce, c.expiresAt).second) return TokenVerdict::Replayed;
  return TokenVerdict::Ok;
}

}  // namespace gb::server

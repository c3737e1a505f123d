/*
 * Seals and opens session packets with ChaCha20-Poly1305, building each nonce from the channel and
 * a per-channel counter. Seal uses the send key and writes the counter into the header, from which
 * Open rebuilds the nonce. Open asks the replay window, decrypts with the receive key and only
 * then records the counter. Unseal instead reverses this end's own Seal.
 */
#include "platform/net/session/SessionCipher.h"

#include <sodium.h>

#include <cstring>

namespace gb::session {
namespace {

// Byte 0 is the channel, bytes 1 to 3 stay zero and bytes 4 to 11 hold the counter, low byte
// first: counter 258 gives nonce[4] = 2 and nonce[5] = 1.
void MakeNonce(wire::Channel channel, std::uint64_t counter, std::uint8_t (&nonce)[12]) {
  std::memset(nonce, 0, sizeof nonce);
  nonce[0] = static_cast<std::uint8_t>(channel);
  for (int i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
}

}  // namespace

static_assert(crypto_aead_chacha20poly1305_ietf_KEYBYTES == kKeyBytes);
static_assert(crypto_aead_chacha20poly1305_ietf_ABYTES == kTagBytes);
static_assert(crypto_aead_chacha20poly1305_ietf_NPUBBYTES == 12);

SessionCipher::SessionCipher(const SessionKey& send_key, const SessionKey& receive_key)
    : sendKey_(send_key), receiveKey_(receive_key) {}

SessionCipher::~SessionCipher() {
  sodium_memzero(sendKey_.data(), sendKey_.size());
  sodium_memzero(receiveKey_.data(), receiveKey_.size());
}

void SessionCipher::Seal(wire::Channel channel, std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out) {
  // Incremented before use, so the first packet carries 1. A counter must not repeat on a channel
  // under the same key, because that would repeat the nonce.
  const std::uint64_t counter = ++sendCounter_[Index(channel)];
  // A 10-byte payload gives 9 + 10 + 16 = 35 bytes.
  out.resize(kSealedHeaderBytes + plain.size() + kTagBytes);
  out[0] = kSealedType;
  for (int i = 0; i < 8; ++i) out[1 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
  std::uint8_t nonce[12];
  MakeNonce(channel, counter, nonce);
  crypto_aead_chacha20poly1305_ietf_encrypt_detached(
      out.data() + kSealedHeaderBytes, out.data() + kSealedHeaderBytes + plain.size(), nullptr, plain.data(),
      plain.size(), out.data(), kSealedHeaderBytes, nullptr, nonce, sendKey_.data());
  ++counters_.sealed;
}

SessionCipher::Opened SessionCipher::Open(wire::Channel channel, std::vector<std::uint8_t>& packet) {
  if (packet.size() < kSealOverhead || packet[0] != kSealedType) {
    ++counters_.malformed;
    return Opened::Malformed;
  }
  std::uint64_t counter = 0;
  for (int i = 0; i < 8; ++i) counter |= static_cast<std::uint64_t>(packet[1 + i]) << (8 * i);
  ReplayWindow& window = windows_[Index(channel)];
  // The window is asked first: a repeat costs no decryption.
  switch (window.Check(counter)) {
    case ReplayWindow::Verdict::Replayed: ++counters_.replayed; return Opened::Replayed;
    case ReplayWindow::Verdict::TooOld: ++counters_.tooOld; return Opened::TooOld;
    case ReplayWindow::Verdict::Fresh: break;
  }
  // Cannot underflow after the size check above; a packet of exactly 25 bytes holds an empty
  // payload.
  const std::size_t plainBytes = packet.size() - kSealOverhead;
  std::uint8_t nonce[12];
  MakeNonce(channel, counter, nonce);
  std::uint8_t* body = packet.data() + kSealedHeaderBytes;
  // In place: the tag is checked over the ciphertext before any byte is decrypted.
  if (crypto_aead_chacha20poly1305_ietf_decrypt_detached(body, nullptr, body, plainBytes, body + plainBytes,
                                                         packet.data(), kSealedHeaderBytes, nonce,
                                                         receiveKey_.data()) != 0) {
    ++counters_.unopened;
    return Opened::Unopened;
  }
  // Recorded only once the tag has verified; otherwise a forged counter could move the window and
  // get genuine packets refused.
  window.Accept(counter);
  // Shifts the payload down over the 9-byte header; memmove is needed because the two ranges can
  // overlap.
  std::memmove(packet.data(), body, plainBytes);
  packet.resize(plainBytes);
  ++counters_.opened;
  return Opened::Ok;
}

// Decrypts with sendKey_, the key Seal used, and leaves the replay windows and counters alone, as
// these packets were never received. The channel must be the one the packet was sealed for, or the
// nonce differs and the tag fails.
bool SessionCipher::Unseal(wire::Channel channel, std::vector<std::uint8_t>& packet) const {
  if (packet.size() < kSealOverhead || packet[0] != kSealedType) return false;
  std::uint64_t counter = 0;
  for (int i = 0; i < 8; ++i) counter |= static_cast<std::uint64_t>(packet[1 + i]) << (8 * i);
  const std::size_t plainBytes = packet.size() - kSealOverhead;
  std::uint8_t nonce[12];
  MakeNonce(channel, counter, nonce);
  std::uint8_t* body = packet.data() + kSealedHeaderBytes;
  if (crypto_aead_chacha20poly1305_ietf_decrypt_detached(body, nullptr, body, plainBytes, body + plainBytes,
                                                         packet.data(), kSealedHeaderBytes, nonce,
                                                         sendKey_.data()) != 0) {
    return false;
  }
  std::memmove(packet.data(), body, plainBytes);
  packet.resize(plainBytes);
  return true;
}

}  // namespace gb::session

// Fuzz target: the wire decoder. Any bytes must decode (or split as a bundle) without a
// crash, and a message that decodes must encode again to a packet of the same kind.
// sources: src/platform/net/wire/Codec.cpp src/platform/net/NetValue.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/net/wire/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> packet(data, size);
  std::vector<std::span<const std::uint8_t>> parts;
  if (gb::wire::SplitBundle(packet, parts)) {
    for (auto part : parts) {
      if (part.data() < data || part.data() + part.size() > data + size) std::abort();
      (void)gb::wire::Decode(part);
    }
  }
  const gb::wire::Decoded d = gb::wire::Decode(packet);
  if (d.status != gb::wire::DecodeStatus::Ok) return 0;
  std::vector<std::uint8_t> again;
  if (!gb::wire::Encode(d.message, again)) std::abort();
  const gb::wire::Decoded d2 = gb::wire::Decode(again);
  if (d2.status != gb::wire::DecodeStatus::Ok || d2.kind != d.kind) std::abort();
  return 0;
}

#pragma once
// The four bytes in front of every packet (see Messages.h): magic "GB", protocol version,
// kind. Whoever must know what a packet is before (or instead of) decoding it reads them
// here, so the layout is written down once.
#include <cstdint>
#include <span>

#include "platform/net/wire/Messages.h"

namespace gb::wire {

struct PacketHeader {
  // False when the packet is shorter than a header; the other fields are then 0.
  bool complete = false;
  bool magic = false;
  std::uint8_t version = 0;
  std::uint8_t kind = 0;

  // A header Decode gets past: the magic and this end's protocol version.
  bool Current() const { return complete && magic && version == kProtocolVersion; }
  bool Is(Kind k) const { return Current() && kind == static_cast<std::uint8_t>(k); }
};

constexpr PacketHeader ReadHeader(std::span<const std::uint8_t> packet) {
  PacketHeader h;
  if (packet.size() < kHeaderBytes) return h;
  h.complete = true;
  h.magic = packet[0] == 'G' && packet[1] == 'B';
  h.version = packet[2];
  h.kind = packet[3];
  return h;
}

}  // namespace gb::wire

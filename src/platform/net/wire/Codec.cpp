/*
 * Turns packets into messages and packs several packets into one bundle. Decode checks the header,
 * then ReadByKind walks the Message variant for the type whose kKind matches and ReadBody parses
 * it. Bundle is not in that variant, so Decode reports one as UnknownKind; receivers must pass it
 * through SplitBundle and decode the pieces.
 */
#include "platform/net/wire/Codec.h"

namespace gb::wire {
namespace {

template <class M>
bool ReadBody(ReadStream& r, Decoded& out) {
  M m;
  // Leftover bytes fail the read too, and out.message is set only after the whole body has parsed.
  if (!m.Serialize(r) || !r.AtEnd()) return false;
  out.message = std::move(m);
  return true;
}

template <std::size_t I = 0>
bool ReadByKind(std::uint8_t kind, ReadStream& r, Decoded& out, bool& known) {
  if constexpr (I == std::variant_size_v<Message>) {
    known = false;
    return false;
  } else {
    using M = std::variant_alternative_t<I, Message>;
    if (static_cast<std::uint8_t>(M::kKind) == kind) {
      // Set before the body is read, so Decode can tell a bad body (Malformed) from a kind it does
      // not know.
      known = true;
      return ReadBody<M>(r, out);
    }
    return ReadByKind<I + 1>(kind, r, out, known);
  }
}

}  // namespace

Decoded Decode(std::span<const std::uint8_t> packet) {
  Decoded out;
  if (packet.size() < kHeaderBytes || packet[0] != 'G' || packet[1] != 'B') return out;
  out.version = packet[2];
  out.kind = packet[3];
  if (out.version != kProtocolVersion) {
    out.status = DecodeStatus::WrongVersion;
    return out;
  }
  ReadStream r(packet.subspan(kHeaderBytes));
  bool known = false;
  const bool ok = ReadByKind(out.kind, r, out, known);
  out.status = !known ? DecodeStatus::UnknownKind : ok ? DecodeStatus::Ok : DecodeStatus::Malformed;
  return out;
}

bool RoomPropsFit(const NetProperties& props) {
  if (props.size() > kMaxValues) return false;
  MeasureStream m;
  NetProperties copy = props;
  return SerializeProps(m, copy) && m.Bytes() <= kMaxRoomPropsBytes;
}

bool IsBundle(std::span<const std::uint8_t> packet) {
  return packet.size() >= kHeaderBytes && packet[0] == 'G' && packet[1] == 'B' && packet[2] == kProtocolVersion &&
         packet[3] == static_cast<std::uint8_t>(Kind::Bundle);
}

void BeginBundle(std::vector<std::uint8_t>& bundle) {
  bundle.assign({'G', 'B', kProtocolVersion, static_cast<std::uint8_t>(Kind::Bundle)});
}

void AppendToBundle(std::vector<std::uint8_t>& bundle, std::span<const std::uint8_t> packet) {
  // The length has 16 bits, low byte first: 300 is written as 0x2c, 0x01. A packet must therefore
  // stay below 65,536 bytes.
  const auto n = static_cast<std::uint16_t>(packet.size());
  bundle.push_back(static_cast<std::uint8_t>(n & 0xff));
  bundle.push_back(static_cast<std::uint8_t>(n >> 8));
  bundle.insert(bundle.end(), packet.begin(), packet.end());
}

bool SplitBundle(std::span<const std::uint8_t> bundle, std::vector<std::span<const std::uint8_t>>& out) {
  out.clear();
  if (!IsBundle(bundle)) return false;
  std::size_t pos = kHeaderBytes;
  while (pos < bundle.size()) {
    const std::size_t left = bundle.size() - pos;
    const std::size_t n =
        left < 2 ? 0 : static_cast<std::size_t>(bundle[pos]) | (static_cast<std::size_t>(bundle[pos + 1]) << 8);
    // The order matters: left < 2 is ruled out before left - 2 is computed, and the length is
    // checked before subspan uses it.
    if (left < 2 || n > left - 2 || IsBundle(bundle.subspan(pos + 2, n))) {
      out.clear();
      return false;
    }
    // The spans point into the bundle's own bytes, so that buffer must outlive them.
    out.push_back(bundle.subspan(pos + 2, n));
    pos += 2 + n;
  }
  return true;
}

bool Encode(const Message& message, std::vector<std::uint8_t>& out) {
  // The visitor passes the concrete type, which selects the template Encode and not this overload
  // again.
  return std::visit([&](const auto& m) { return Encode(m, out); }, message);
}

const char* KindName(std::uint8_t kind) {
  switch (static_cast<Kind>(kind)) {
#define GB_WIRE_NAME(name, number, text, direction) \
  case Kind::name: return text;
    GB_WIRE_MESSAGES(GB_WIRE_NAME)
#undef GB_WIRE_NAME
    case Kind::Bundle: return "bundle";
  }
  return "unknown";
}

}  // namespace gb::wire

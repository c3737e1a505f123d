#pragma once
// Packets to messages and back. Encode refuses a message that breaks a field limit
// (returns false); Decode never trusts the packet: a wrong magic, another protocol
// version, an unknown kind, a truncated body or bytes left over are reported as such.
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "platform/net/wire/Messages.h"

namespace gb::wire {

template <class Ignored, class... M>
struct VariantOf {
  using type = std::variant<M...>;
};
#define GB_WIRE_TYPE(name, number, text, direction) , name
using Message = VariantOf<void GB_WIRE_MESSAGES(GB_WIRE_TYPE)>::type;
#undef GB_WIRE_TYPE

enum class DecodeStatus { Ok, Malformed, WrongVersion, UnknownKind };

struct Decoded {
  DecodeStatus status = DecodeStatus::Malformed;
  std::uint8_t kind = 0;
  std::uint8_t version = 0;
  Message message;
};

template <class M>
bool Encode(const M& message, std::vector<std::uint8_t>& out) {
  out.clear();
  out.push_back('G');
  out.push_back('B');
  out.push_back(kProtocolVersion);
  out.push_back(static_cast<std::uint8_t>(M::kKind));
  WriteStream w(out);
  M copy = message;  // Serialize takes references for all three streams
  if (!copy.Serialize(w)) {
    out.clear();
    return false;
  }
  return true;
}

template <class M>
std::size_t MeasureBytes(const M& message) {
  MeasureStream m;
  M copy = message;
  copy.Serialize(m);
  return kHeaderBytes + m.Bytes();
}

// The encoded size, or none when the writer would refuse the message.
template <class M>
std::optional<std::size_t> Measure(const M& message) {
  MeasureStream m;
  M copy = message;
  if (!copy.Serialize(m)) return std::nullopt;
  return kHeaderBytes + m.Bytes();
}

Decoded Decode(std::span<const std::uint8_t> packet);

// Whether a room may hold these properties: a joiner is sent all of them in one message.
bool RoomPropsFit(const NetProperties& props);

template <class M>
constexpr Kind KindOf(const M&) {
  return M::kKind;
}
inline Kind KindOf(const Message& message) {
  return std::visit([](const auto& m) { return KindOf(m); }, message);
}

// Bundles. A bundle is only a container: what it holds is decoded packet by packet.
bool IsBundle(std::span<const std::uint8_t> packet);
// Starts `bundle` as an empty bundle.
void BeginBundle(std::vector<std::uint8_t>& bundle);
void AppendToBundle(std::vector<std::uint8_t>& bundle, std::span<const std::uint8_t> packet);
// The packets of a bundle, in order; false (and nothing) when its framing is broken or it
// nests another bundle.
bool SplitBundle(std::span<const std::uint8_t> bundle, std::vector<std::span<const std::uint8_t>>& out);
bool Encode(const Message& message, std::vector<std::uint8_t>& out);
const char* KindName(std::uint8_t kind);

}  // namespace gb::wire

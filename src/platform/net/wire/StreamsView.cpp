/*
 * Indexes a state-streams packet by byte ranges while validating it, and writes the front of a
 * relayed packet from the epoch and sequence that a successful Read left behind.
 */
#include "platform/net/wire/StreamsView.h"

namespace gb::wire {

bool StreamsView::Read(std::span<const std::uint8_t> packet) {
  entries_.clear();
  packet_ = {};
  if (packet.size() < kHeaderBytes) return false;
  ReadStream r(packet.subspan(kHeaderBytes));
  // The reader ends where the packet does, so this counts from the packet's first byte: 20 bytes
  // with 16 unread gives 4.
  auto at = [&] { return static_cast<std::uint32_t>(packet.size() - r.Remaining()); };
  // The same reads, in the same order, as Streams::Serialize.
  std::uint32_t number = 0;
  if (!VarU32(r, number)) return false;
  const std::size_t afterSender = at();
  std::uint32_t count = 0;
  if (!VarU32(r, epoch_) || !VarU32(r, sequence_) || !r.Count(count, kMaxStreamEntries)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t start = at();
    if (!scratch_.Serialize(r)) {
      entries_.clear();
      return false;
    }
    entries_.push_back({scratch_.viewId, start, at() - start});
  }
  if (!r.AtEnd()) {
    entries_.clear();
    return false;
  }
  sender_ = static_cast<std::int32_t>(number);
  afterSender_ = afterSender;
  // Only a span is kept, so the caller's buffer must outlive any use of Bytes or AfterSender.
  packet_ = packet;
  return true;
}

void WriteHeaderAndSender(Kind kind, std::int32_t sender, std::vector<std::uint8_t>& out) {
  out.assign({'G', 'B', kProtocolVersion, static_cast<std::uint8_t>(kind)});
  WriteStream w(out);
  auto number = static_cast<std::uint32_t>(sender);
  // As a varint, sender 1 takes one byte and a negative one five.
  VarU32(w, number);
}

void StreamsView::WriteFront(std::int32_t sender, std::uint32_t count, std::vector<std::uint8_t>& out) const {
  WriteHeaderAndSender(Kind::Streams, sender, out);
  WriteStream w(out);
  // Copies, since VarU32 takes a non-const reference and this method is const.
  std::uint32_t epoch = epoch_;
  std::uint32_t sequence = sequence_;
  VarU32(w, epoch);
  VarU32(w, sequence);
  w.Count(count, kMaxStreamEntries);
}

}  // namespace gb::wire

#pragma once
// StreamsView: a state-streams packet as the relay needs it, without building its values:
// sender, epoch and sequence, and for each entry its view id and where its bytes lie.
// Every entry is still read whole, through StreamEntry's own Serialize into one entry that
// is reused from packet to packet, so a packet is accepted here exactly when Decode would
// accept it, and reading one allocates nothing once the scratch has grown.
//
// Entries are self-contained on the wire, so a packet with some of them left out is the
// header, the sender, epoch, sequence and count, and the kept entries' bytes as they came:
// the same bytes Encode would write for the decoded message without them.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/net/wire/Messages.h"

namespace gb::wire {

class StreamsView {
 public:
  struct Entry {
    std::uint32_t viewId = 0;
    std::uint32_t offset = 0;  // in the packet
    std::uint32_t size = 0;
  };

  // Reads a whole packet of kind Streams (header included; its magic, version and kind are
  // the caller's to check). False when the body is malformed; the view is then empty.
  bool Read(std::span<const std::uint8_t> packet);

  std::int32_t Sender() const { return sender_; }
  std::uint32_t Epoch() const { return epoch_; }
  std::uint32_t Sequence() const { return sequence_; }
  std::span<const Entry> Entries() const { return entries_; }
  std::span<const std::uint8_t> Bytes(const Entry& e) const { return packet_.subspan(e.offset, e.size); }
  // Everything after the sender's number, as it came (epoch, sequence, count, entries).
  std::span<const std::uint8_t> AfterSender() const { return packet_.subspan(afterSender_); }

  // The header and the fields in front of the entries, for `sender` and `count` entries,
  // replacing `out`: a packet's start when entries are left out.
  void WriteFront(std::int32_t sender, std::uint32_t count, std::vector<std::uint8_t>& out) const;

 private:
  std::span<const std::uint8_t> packet_;
  std::size_t afterSender_ = 0;
  std::int32_t sender_ = 0;
  std::uint32_t epoch_ = 0;
  std::uint32_t sequence_ = 0;
  std::vector<Entry> entries_;
  StreamEntry scratch_;
};

// The header and a sender's number as they start a relayed packet, replacing `out`.
void WriteHeaderAndSender(Kind kind, std::int32_t sender, std::vector<std::uint8_t>& out);

}  // namespace gb::wire

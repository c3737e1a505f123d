#include "server/RoomStreams.h"

#include <algorithm>

#include "platform/net/wire/Codec.h"
#include "server/RoomServer.h"

namespace gb::server {
namespace {
// A bundle's own header, and the length in front of each packet in it.
constexpr std::size_t kFraming = 2;
}  // namespace

StreamFlush& StreamFlush::operator+=(const StreamFlush& o) {
  datagrams += o.datagrams;
  messages += o.messages;
  bytes += o.bytes;
  superseded += o.superseded;
  shed += o.shed;
  return *this;
}

std::uint64_t RoomStreams::ViewsKey(std::span<const std::uint32_t> view_ids) {
  // FNV-1a over the ids and their count.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  };
  mix(static_cast<std::uint32_t>(view_ids.size()));
  for (std::uint32_t id : view_ids) mix(id);
  return h;
}

void RoomStreams::Add(int sender, std::uint64_t views, std::span<const std::span<const std::uint8_t>> pieces,
                      double now) {
  Entry e;
  e.at = now;
  e.offset = static_cast<std::uint32_t>(arena_.size());
  e.sender = sender;
  e.views = views;
  for (const auto& piece : pieces) arena_.insert(arena_.end(), piece.begin(), piece.end());
  e.size = static_cast<std::uint32_t>(arena_.size() - e.offset);
  entries_.push_back(e);
}

void RoomStreams::Clear() {
  arena_.clear();
  entries_.clear();
}

StreamFlush RoomStreams::Flush(std::span<const StreamListener> listeners, bool shed, ServerOutput& out,
                               const StreamWaitSink* sink) {
  StreamFlush result;
  if (shed && MarkSuperseded() > 0) {
    for (const Entry& e : entries_) {
      if (!e.superseded) continue;
      for (const StreamListener& l : listeners) result.superseded += l.number != e.sender ? 1 : 0;
    }
  }
  for (const StreamListener& l : listeners) SendTo(l, shed, out, result);
  if (sink != nullptr && *sink) {
    for (const Entry& e : entries_) {
      if (e.copies > 0) (*sink)(e.at, e.copies);
    }
  }
  Clear();
  return result;
}

// Newest first: a later stream from the same sender about the same views replaces an
// earlier one, which a reader would have overwritten at once.
std::uint64_t RoomStreams::MarkSuperseded() {
  std::uint64_t n = 0;
  seen_.clear();
  for (std::size_t i = entries_.size(); i-- > 0;) {
    Entry& e = entries_[i];
    const auto key = std::make_pair(e.sender, e.views);
    if (std::find(seen_.begin(), seen_.end(), key) != seen_.end()) {
      e.superseded = true;
      ++n;
    } else {
      seen_.push_back(key);
    }
  }
  return n;
}

void RoomStreams::SendTo(const StreamListener& listener, bool shed, ServerOutput& out, StreamFlush& result) {
  picked_.clear();
  if (!shed) {
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].sender != listener.number) picked_.push_back(i);
    }
  } else {
    // The newest that fit in one datagram (at least one, which may need ENet's fragments
    // if it is that large), the rest shed.
    std::size_t bytes = wire::kHeaderBytes;
    for (std::uint32_t i = static_cast<std::uint32_t>(entries_.size()); i-- > 0;) {
      const Entry& e = entries_[i];
      if (e.superseded || e.sender == listener.number) continue;
      if (!picked_.empty() && bytes + kFraming + e.size > kBundleBytes) {
        ++result.shed;
        continue;
      }
      bytes += kFraming + e.size;
      picked_.push_back(i);
    }
    std::reverse(picked_.begin(), picked_.end());
  }
  inDatagram_ = 0;
  for (std::uint32_t i : picked_) {
    Entry& e = entries_[i];
    ++e.copies;
    if (inDatagram_ > 0 && datagram_.size() + kFraming + e.size > kBundleBytes)
      SendDatagram(listener.peer, out, result);
    if (inDatagram_ == 0) wire::BeginBundle(datagram_);
    wire::AppendToBundle(datagram_, Bytes(e));
    ++inDatagram_;
    ++result.messages;
    result.bytes += e.size;
  }
  if (inDatagram_ > 0) SendDatagram(listener.peer, out, result);
}

void RoomStreams::SendDatagram(PeerId peer, ServerOutput& out, StreamFlush& result) {
  // A bundle of one is the packet itself.
  const auto bytes = inDatagram_ == 1 ? std::span<const std::uint8_t>(datagram_).subspan(wire::kHeaderBytes + kFraming)
                                      : std::span<const std::uint8_t>(datagram_);
  out.Send(peer, wire::Channel::Unreliable, bytes);
  ++result.datagrams;
  inDatagram_ = 0;
}

}  // namespace gb::server

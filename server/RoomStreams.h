#pragma once
// RoomStreams: the state streams a room relays between two flushes. Each is encoded once,
// stamped with its sender, and waits here; the flush hands every listener the others'
// streams in as few datagrams as they fit in (its own are left out), in arrival order.
//
// Waiting for a flush tick instead of sending each stream at once is what keeps a server
// of thousands of peers affordable: a datagram costs the same few microseconds of kernel
// time whether it carries one stream or fifteen.
//
// Shedding, for a server that has fallen behind: a stream superseded by a newer one from
// the same sender about the same views goes first; then, of what is left, each listener
// gets the newest that fit in one datagram. Every listener and every room loses the same
// way, and only state streams are ever shed (the next one replaces them anyway).
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "platform/net/Transport.h"

namespace gb::server {

class ServerOutput;

// Bundles stay under one datagram: an unreliable packet that ENet had to fragment would
// be lost whole when any fragment is.
inline constexpr std::size_t kBundleBytes = 1200;

struct StreamListener {
  int number = 0;
  PeerId peer = 0;
};

// What one flush did, in message copies (one stream to one listener is one copy).
struct StreamFlush {
  std::uint64_t datagrams = 0;
  std::uint64_t messages = 0;
  std::uint64_t bytes = 0;
  std::uint64_t superseded = 0;
  std::uint64_t shed = 0;  // dropped for want of room in the listener's one datagram
  StreamFlush& operator+=(const StreamFlush& o);
};

// Told, for each stream a flush sent, when it was taken in and to how many listeners.
using StreamWaitSink = std::function<void(double taken_in_at, std::uint64_t copies)>;

class RoomStreams {
 public:
  // `views` identifies the set of views the message is about (see ViewsKey); `packet` is
  // the encoded message, copied once; `now` is when it was taken in.
  void Add(int sender, std::uint64_t views, std::span<const std::uint8_t> packet, double now) {
    Add(sender, views, std::span(&packet, 1), now);
  }
  // The same for a message given in pieces, written one after another: the relay writes a
  // packet as it came, with the sender's number in front, without assembling it first.
  void Add(int sender, std::uint64_t views, std::span<const std::span<const std::uint8_t>> pieces, double now);
  bool Empty() const { return entries_.empty(); }
  std::size_t Count() const { return entries_.size(); }
  // Sends what waits to the listeners and forgets it. `shed`: the server is behind.
  StreamFlush Flush(std::span<const StreamListener> listeners, bool shed, ServerOutput& out,
                    const StreamWaitSink* sink = nullptr);
  void Clear();

  // A key for the ordered list of view ids one stream message is about.
  static std::uint64_t ViewsKey(std::span<const std::uint32_t> view_ids);

 private:
  struct Entry {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    int sender = 0;
    std::uint64_t views = 0;
    double at = 0.0;
    std::uint32_t copies = 0;
    bool superseded = false;
  };
  std::span<const std::uint8_t> Bytes(const Entry& e) const { return {arena_.data() + e.offset, e.size}; }
  std::uint64_t MarkSuperseded();
  // One listener's share: everything (several datagrams if need be), or under `shed` the
  // newest that fit in one.
  void SendTo(const StreamListener& listener, bool shed, ServerOutput& out, StreamFlush& result);
  void SendDatagram(PeerId peer, ServerOutput& out, StreamFlush& result);

  std::vector<std::uint8_t> arena_;
  std::vector<Entry> entries_;
  // Scratch for one listener's datagram and the entries picked for it.
  std::vector<std::uint8_t> datagram_;
  std::size_t inDatagram_ = 0;
  std::vector<std::uint32_t> picked_;
  // (sender, views) met so far, newest first, while marking the superseded.
  std::vector<std::pair<int, std::uint64_t>> seen_;
};

}  // namespace gb::server

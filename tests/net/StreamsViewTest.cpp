// The relay reads state streams through StreamsView instead of Decode. It must accept
// exactly the packets Decode accepts (anything else would let a malformed stream through
// to every listener, or drop a good one), find the same fields, and rebuild a packet with
// entries left out byte for byte as Encode would write it.
#include "platform/net/wire/StreamsView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/wire/Codec.h"

namespace gb::test {
namespace {

std::vector<std::uint8_t> Bytes(const wire::Streams& m) {
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(wire::Encode(m, out));
  return out;
}

// Streams of the shapes the game sends: one character, several views with every value
// type, a partial entry (some values left out), a text, none at all.
std::vector<wire::Streams> Samples() {
  wire::StreamEntry partial{(3u << 20) | 7, {std::int32_t{-4}, 2.5f}, 0b101, 3};
  return {
      {0, 1, 2, {{(1u << 20) | 1, {Vec3(1, 0, 2), Quat(1, 0, 0, 0), Vec3(0.5f, 0, 0), 0.0f, std::int32_t{1}, false}}}},
      {9, 300, 70000, {{5, {true, std::string("abc")}}, partial, {(2u << 20) | 1, {}}}},
      {0, 0, 1, {}},
  };
}

void ExpectAgreesWithDecode(const std::vector<std::uint8_t>& packet, wire::StreamsView& view, const std::string& what) {
  const wire::Decoded d = wire::Decode(packet);
  const auto* m = d.status == wire::DecodeStatus::Ok ? std::get_if<wire::Streams>(&d.message) : nullptr;
  ASSERT_EQ(view.Read(packet), m != nullptr) << what;
  if (m == nullptr) {
    EXPECT_TRUE(view.Entries().empty()) << what;
    return;
  }
  EXPECT_EQ(view.Sender(), m->sender) << what;
  EXPECT_EQ(view.Epoch(), m->epoch) << what;
  EXPECT_EQ(view.Sequence(), m->sequence) << what;
  ASSERT_EQ(view.Entries().size(), m->entries.size()) << what;
  for (std::size_t i = 0; i < m->entries.size(); ++i) {
    EXPECT_EQ(view.Entries()[i].viewId, m->entries[i].viewId) << what << ", entry " << i;
  }
}

TEST(StreamsViewTest, AcceptsExactlyWhatDecodeAcceptsUnderTruncationAndCorruption) {
  wire::StreamsView view;
  for (const wire::Streams& sample : Samples()) {
    const std::vector<std::uint8_t> good = Bytes(sample);
    ExpectAgreesWithDecode(good, view, "as sent");
    for (std::size_t n = 0; n < good.size(); ++n) {
      ExpectAgreesWithDecode(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)),
                             view, "cut to " + std::to_string(n));
    }
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    ExpectAgreesWithDecode(longer, view, "a byte left over");
    // The header is the caller's to check (Decode's magic, version and kind): the body here.
    for (std::size_t at = wire::kHeaderBytes; at < good.size(); ++at) {
      for (const std::uint8_t value : {0x00, 0x01, 0x7f, 0x80, 0xff, static_cast<int>(good[at] ^ 0x01)}) {
        std::vector<std::uint8_t> bad = good;
        bad[at] = value;
        ExpectAgreesWithDecode(bad, view, "byte " + std::to_string(at) + " = " + std::to_string(value));
      }
    }
  }
}

TEST(StreamsViewTest, APacketWithEntriesLeftOutIsWhatEncodeWritesForThem) {
  wire::StreamsView view;
  std::vector<std::uint8_t> rebuilt;
  for (const wire::Streams& sample : Samples()) {
    const std::vector<std::uint8_t> packet = Bytes(sample);
    ASSERT_TRUE(view.Read(packet));
    // Every subset of the entries, and a new sender stamped on each.
    const std::size_t n = sample.entries.size();
    for (std::uint32_t keep = 0; keep < (1u << n); ++keep) {
      wire::Streams expected = sample;
      expected.sender = 42;
      expected.entries.clear();
      std::uint32_t count = 0;
      for (std::size_t i = 0; i < n; ++i) count += (keep >> i) & 1u;
      view.WriteFront(42, count, rebuilt);
      for (std::size_t i = 0; i < n; ++i) {
        if (((keep >> i) & 1u) == 0) continue;
        expected.entries.push_back(sample.entries[i]);
        const auto bytes = view.Bytes(view.Entries()[i]);
        rebuilt.insert(rebuilt.end(), bytes.begin(), bytes.end());
      }
      EXPECT_EQ(rebuilt, Bytes(expected)) << "entries kept: " << keep;
    }
    // All of them: the header and new sender in front of the rest as it came.
    wire::WriteHeaderAndSender(wire::Kind::Streams, 42, rebuilt);
    rebuilt.insert(rebuilt.end(), view.AfterSender().begin(), view.AfterSender().end());
    wire::Streams stamped = sample;
    stamped.sender = 42;
    EXPECT_EQ(rebuilt, Bytes(stamped));
  }
}

}  // namespace
}  // namespace gb::test

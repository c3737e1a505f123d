/*
 * Pins down the wire format by encoding messages, damaging some of the bytes by hand and checking
 * how Decode classifies the result. Valid messages go through the Packet helper. Bytes that Encode
 * would refuse to write are made by patching a good packet at a fixed offset, so those offsets
 * depend on the field layout and must move with it. The remaining checks cover size limits, the
 * largest joined message and the framing that puts several packets in one bundle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "common/ConstData.h"
#include "platform/net/wire/Codec.h"

namespace gb::wire {
namespace {

// A failed Encode is reported here but does not stop the test, which goes on with whatever out
// holds.
std::vector<std::uint8_t> Packet(const Message& m) {
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(Encode(m, out));
  return out;
}

TEST(WireFormatTest, LittleEndianWithVersionedHeader) {
  // Four header bytes come first, then the token with its lowest byte first: 0x01020304 becomes 04
  // 03 02 01.
  const std::vector<std::uint8_t> expected{
      'G', 'B', kProtocolVersion, static_cast<std::uint8_t>(Kind::Ping), 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(Packet(Ping{0x01020304u}), expected);
}

TEST(WireFormatTest, EveryValueTypeSurvivesTheRoundTrip) {
  // The floats are all exactly representable, so plain equality is a fair check after the trip.
  Instantiate in{3,
                 7,
                 (3u << 20) | 9,
                 3,
                 false,
                 0,
                 ConstData::PlayerResource,
                 Vec3(1, -2, 3.5f),
                 Quat(0.5f, 0.5f, 0.5f, 0.5f),
                 {std::int32_t{-7}, 2.25f, true, Vec3(4, 5, 6), Quat(1, 0, 0, 0), std::string("text")}};
  const Decoded d = Decode(Packet(in));
  ASSERT_EQ(d.status, DecodeStatus::Ok);
  const auto& out = std::get<Instantiate>(d.message);
  EXPECT_EQ(out.viewId, in.viewId);
  EXPECT_EQ(out.prefab, in.prefab);
  EXPECT_EQ(out.position, in.position);
  EXPECT_EQ(out.rotation, in.rotation);
  EXPECT_EQ(out.data, in.data);
}

TEST(WireFormatTest, LimitsHoldAtTheBoundaryAndOneBeyond) {
  struct Case {
    const char* what;
    Message atLimit;
    Message beyond;
  };
  NetValues maxValues(kMaxValues, NetValue(std::int32_t{1}));
  NetValues tooMany(kMaxValues + 1, NetValue(std::int32_t{1}));
  const Case cases[] = {
      {"name length", Rpc{0, 0, 1, 0, std::string(kMaxName, 'n'), {}},
       Rpc{0, 0, 1, 0, std::string(kMaxName + 1, 'n'), {}}},
      {"text length", AuthFailed{std::string(kMaxText, 't')}, AuthFailed{std::string(kMaxText + 1, 't')}},
      {"value count", Rpc{0, 0, 1, 0, "RPCx", maxValues}, Rpc{0, 0, 1, 0, "RPCx", tooMany}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(Encode(c.atLimit, bytes)) << c.what;
    EXPECT_EQ(Decode(bytes).status, DecodeStatus::Ok) << c.what;
    EXPECT_FALSE(Encode(c.beyond, bytes)) << "the writer refuses: " << c.what;
  }
  // A reader meets a length one beyond the limit that a foreign writer put there.
  std::vector<std::uint8_t> forged = Packet(AuthFailed{std::string(kMaxText, 't')});
  // The extra character makes the body as long as the forged length claims, so the length limit is
  // what gets tested and not a missing byte.
  forged.push_back('t');
  // The length sits right after the four header bytes, low byte first; a length of 513 would be
  // stored as 1, then 2.
  forged[4] = static_cast<std::uint8_t>((kMaxText + 1) & 0xff);
  forged[5] = static_cast<std::uint8_t>((kMaxText + 1) >> 8);
  EXPECT_EQ(Decode(forged).status, DecodeStatus::Malformed);
}

// What the reader refuses the writer refuses too: a value that would get its sender
// disconnected as malformed is never sent.
TEST(WireFormatTest, TheWriterRefusesFloatsThatAreNotFinite) {
  const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  for (float bad : values) {
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(Encode(Rpc{0, 0, 1, 0, "RPCx", {bad}}, bytes)) << bad;
    EXPECT_FALSE(Encode(Instantiate{0, 0, 1, 0, false, 0, "P", Vec3(0, bad, 0), Quat(1, 0, 0, 0), {}}, bytes)) << bad;
    EXPECT_FALSE(Encode(Streams{0, 0, 1, {{7, {Quat(bad, 0, 0, 1)}}}}, bytes)) << bad;
    // The three refused writes above must leave no partial packet behind in the shared buffer.
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(Measure(Streams{0, 0, 1, {{7, {bad}}}}).has_value()) << bad;
  }
}

// Every field of "joined" at its limit, and the room's properties at theirs: one packet.
TEST(WireFormatTest, TheLargestJoinedMessageFitsInOnePacket) {
  Joined j;
  j.room = std::string(kMaxName, 'r');
  j.scene = std::string(kMaxName, 's');
  // Three characters are left for the number, so each name is exactly kMaxName long and distinct
  // while 100 + i has three digits, that is up to i = 899.
  for (std::uint32_t i = 0; i < kMaxValues; ++i)
    j.lobbyProps.push_back(std::string(kMaxName - 3, 'l') + std::to_string(100 + i));
  for (std::uint32_t i = 0; i < kMaxPlayersOnWire; ++i)
    j.players.push_back({static_cast<int>(i + 1), std::string(kMaxNickname, 'n')});
  for (std::uint32_t id = 1; id <= kMaxSceneViewId; ++id) j.sceneOwners.push_back({id, 1});
  // Properties as large as a room may hold.
  for (std::uint32_t i = 0; i < 15; ++i) j.props["p" + std::to_string(i)] = std::string(kMaxText, 'v');
  ASSERT_TRUE(RoomPropsFit(j.props));
  // The sixteenth full-length text tips the properties over the limit, which shows that fifteen is
  // the most that fit. It is erased again so that Measure sees the largest set a room may hold.
  j.props["p15"] = std::string(kMaxText, 'v');
  ASSERT_FALSE(RoomPropsFit(j.props)) << "as large as a room may hold";
  j.props.erase("p15");
  const std::optional<std::size_t> bytes = Measure(j);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_LE(*bytes, kMaxPacketBytes);
}

TEST(WireFormatTest, UntrustedPacketsAreClassified) {
  // Serves the truncated case below, which drops its last byte; the not-a-number float goes into
  // rpc.
  std::vector<std::uint8_t> nan = Packet(Ownership{0, 0, 1, 0});
  std::vector<std::uint8_t> rpc = Packet(Rpc{0, 0, 1, 0, "RPCx", {1.0f}});
  const float bad = std::numeric_limits<float>::quiet_NaN();
  // The only argument is a float, so its value is the last four bytes. It is patched in afterwards
  // because Encode refuses to write it.
  std::memcpy(rpc.data() + rpc.size() - 4, &bad, 4);
  std::vector<std::uint8_t> badAudience = Packet(Rpc{0, 0, 1, 0, "RPCx", {}});
  // Those three fields take four bytes each, which puts the audience at offset 4 + 12 = 16.
  badAudience[4 + 12] = 9;  // after sender, epoch and view id
  std::vector<std::uint8_t> badTag = Packet(Rpc{0, 0, 1, 0, "RPCx", {std::int32_t{1}}});
  badTag[badTag.size() - 2] = 17;  // the tag of the one int (a one-byte varint)
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    DecodeStatus status;
  };
  // Each packet has one thing wrong where it can: the other-version one carries a full Ping body,
  // and the unknown kind is just a header, so the kind must be judged before any body is read.
  const Case cases[] = {
      {"empty", {}, DecodeStatus::Malformed},
      {"wrong magic",
       {'X', 'B', kProtocolVersion, static_cast<std::uint8_t>(Kind::Ping), 0, 0, 0, 0},
       DecodeStatus::Malformed},
      {"other protocol version",
       {'G', 'B', kProtocolVersion + 1, static_cast<std::uint8_t>(Kind::Ping), 0, 0, 0, 0},
       DecodeStatus::WrongVersion},
      {"unknown kind", {'G', 'B', kProtocolVersion, 99}, DecodeStatus::UnknownKind},
      {"truncated", std::vector<std::uint8_t>(nan.begin(), nan.end() - 1), DecodeStatus::Malformed},
      {"not-a-number float", rpc, DecodeStatus::Malformed},
      {"audience out of range", badAudience, DecodeStatus::Malformed},
      {"unknown value type", badTag, DecodeStatus::Malformed},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes).status, c.status) << c.what;
}

TEST(WireFormatTest, BundlesSplitIntoTheirPacketsAndRefuseBrokenFraming) {
  std::vector<std::uint8_t> bundle;
  BeginBundle(bundle);
  AppendToBundle(bundle, Packet(Ping{1}));
  AppendToBundle(bundle, Packet(Pong{2}));
  // The parts are views into the bundle's bytes, not copies, so the bundle must stay alive and
  // unchanged while they are read.
  std::vector<std::span<const std::uint8_t>> parts;
  ASSERT_TRUE(SplitBundle(bundle, parts));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(std::get<Pong>(Decode(parts[1]).message).token, 2u);

  std::vector<std::uint8_t> truncated(bundle.begin(), bundle.end() - 1);
  EXPECT_FALSE(SplitBundle(truncated, parts));
  // parts still held two entries from the successful split, so this proves that a failed one
  // clears them.
  EXPECT_TRUE(parts.empty());
  std::vector<std::uint8_t> nested;
  BeginBundle(nested);
  // The inner bundle is well formed and framed like any other packet; being a bundle is the only
  // reason to refuse it.
  AppendToBundle(nested, bundle);
  EXPECT_FALSE(SplitBundle(nested, parts));
}

}  // namespace
}  // namespace gb::wire

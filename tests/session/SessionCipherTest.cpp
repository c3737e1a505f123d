#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/net/session/SessionCipher.h"

namespace gb::session {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Opened = SessionCipher::Opened;

SessionKey RandomKey() {
  SessionKey k{};
  randombytes_buf(k.data(), k.size());
  return k;
}

// Two ends of one session: what `a` seals, `b` opens.
struct Pair {
  SessionKey ab = RandomKey(), ba = RandomKey();
  SessionCipher a{ab, ba};
  SessionCipher b{ba, ab};
};

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Sealed(SessionCipher& c, wire::Channel ch, const std::string& text) {
  Bytes out;
  c.Seal(ch, Text(text), out);
  return out;
}

TEST(SessionCipherTest, WhatOneEndSealsOnlyTheOtherOpensAndItCarriesNoPlainByte) {
  ASSERT_GE(sodium_init(), 0);
  Pair p;
  const std::string secret = "pass=0123456789abcdef nickname=Alice RPCNote GameRoom";
  for (auto ch : {wire::Channel::Reliable, wire::Channel::Unreliable}) {
    Bytes packet = Sealed(p.a, ch, secret);
    EXPECT_EQ(packet.size(), secret.size() + kSealOverhead);
    const std::string onWire(packet.begin(), packet.end());
    for (const char* word : {"pass", "Alice", "RPCNote", "GameRoom"}) EXPECT_EQ(onWire.find(word), std::string::npos);
    Bytes mine = packet;
    EXPECT_NE(p.a.Open(ch, mine), Opened::Ok) << "the sender's own receive key must not open it";
    ASSERT_EQ(p.b.Open(ch, packet), Opened::Ok);
    EXPECT_EQ(std::string(packet.begin(), packet.end()), secret);
  }
}

// Every way a packet can be wrong is dropped with its reason and counted, and none of them
// disturbs the packets that follow.
TEST(SessionCipherTest, TamperedReplayedOldForeignAndMisroutedPacketsAreDroppedAndCounted) {
  struct Case {
    const char* name;
    wire::Channel channel;
    // Makes the bad packet from the session `p` (whose `a` seals for `b`) and a foreign one.
    std::function<Bytes(Pair& p, Pair& foreign)> make;
    Opened expected;
  };
  const std::vector<Case> cases = {
      {"a ciphertext byte flipped", wire::Channel::Reliable,
       [](Pair& p, Pair&) {
         Bytes b = Sealed(p.a, wire::Channel::Reliable, "hello there");
         b[kSealedHeaderBytes + 2] ^= 0x01;
         return b;
       },
       Opened::Unopened},
      {"the tag flipped", wire::Channel::Unreliable,
       [](Pair& p, Pair&) {
         Bytes b = Sealed(p.a, wire::Channel::Unreliable, "hello there");
         b.back() ^= 0x80;
         return b;
       },
       Opened::Unopened},
      {"the counter rewritten", wire::Channel::Unreliable,
       [](Pair& p, Pair&) {
         Bytes b = Sealed(p.a, wire::Channel::Unreliable, "hello there");
         b[1] += 7;
         return b;
       },
       Opened::Unopened},
      {"cut short", wire::Channel::Reliable,
       [](Pair& p, Pair&) {
         Bytes b = Sealed(p.a, wire::Channel::Reliable, "hello there");
         b.resize(kSealOverhead - 1);
         return b;
       },
       Opened::Malformed},
      {"moved to the other channel", wire::Channel::Unreliable,
       [](Pair& p, Pair&) { return Sealed(p.a, wire::Channel::Reliable, "hello there"); }, Opened::Unopened},
      {"sealed in another session", wire::Channel::Reliable,
       [](Pair&, Pair& foreign) { return Sealed(foreign.a, wire::Channel::Reliable, "hello there"); },
       Opened::Unopened},
      {"a plain room message", wire::Channel::Reliable, [](Pair&, Pair&) { return Bytes{'G', 'B', 3, 1, 0, 0}; },
       Opened::Malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p, foreign;
    Bytes bad = c.make(p, foreign);
    EXPECT_EQ(p.b.Open(c.channel, bad), c.expected);
    EXPECT_EQ(p.b.Counters().Dropped(), 1u);
    EXPECT_EQ(p.b.Counters().opened, 0u);
    // The next good packet on the same channel still opens.
    Bytes good = Sealed(p.a, c.channel, "still here");
    ASSERT_EQ(p.b.Open(c.channel, good), Opened::Ok);
    EXPECT_EQ(std::string(good.begin(), good.end()), "still here");
  }
}

TEST(SessionCipherTest, ARepeatIsRefusedOnBothChannelsAndAnUnreliableOneTooOldForTheWindow) {
  Pair p;
  for (auto ch : {wire::Channel::Reliable, wire::Channel::Unreliable}) {
    Bytes first = Sealed(p.a, ch, "once");
    Bytes again = first;
    ASSERT_EQ(p.b.Open(ch, first), Opened::Ok);
    EXPECT_EQ(p.b.Open(ch, again), Opened::Replayed);
  }
  EXPECT_EQ(p.b.Counters().replayed, 2u);

  // Unreliable: out of order within the window is fine, once; older than it is not.
  std::vector<Bytes> sent;
  for (int i = 0; i < 100; ++i) sent.push_back(Sealed(p.a, wire::Channel::Unreliable, "n" + std::to_string(i)));
  ASSERT_EQ(p.b.Open(wire::Channel::Unreliable, sent[99]), Opened::Ok);
  struct Late {
    int index;
    Opened expected;
  };
  const Late lates[] = {{98, Opened::Ok},
                        {99 - static_cast<int>(ReplayWindow::kWindow) + 1, Opened::Ok},
                        {98, Opened::Replayed},
                        {99 - static_cast<int>(ReplayWindow::kWindow), Opened::TooOld},
                        {0, Opened::TooOld}};
  for (const Late& l : lates) {
    SCOPED_TRACE(l.index);
    Bytes b = sent[static_cast<std::size_t>(l.index)];
    EXPECT_EQ(p.b.Open(wire::Channel::Unreliable, b), l.expected);
  }
  EXPECT_EQ(p.b.Counters().tooOld, 2u);

  // Reliable: the transport delivers in order, so an older counter is a repeat even if it
  // never arrived (a gap is allowed: a forged packet may have taken its place).
  Bytes r1 = Sealed(p.a, wire::Channel::Reliable, "r1");
  Bytes r2 = Sealed(p.a, wire::Channel::Reliable, "r2");
  ASSERT_EQ(p.b.Open(wire::Channel::Reliable, r2), Opened::Ok);
  EXPECT_EQ(p.b.Open(wire::Channel::Reliable, r1), Opened::Replayed);
}

TEST(SessionCipherTest, AForgedPacketDoesNotMoveTheWindow) {
  Pair p;
  Bytes real = Sealed(p.a, wire::Channel::Unreliable, "real");
  // A forger writes a far-ahead counter: were it taken, the real packet would be too old.
  Bytes forged = real;
  for (int i = 0; i < 8; ++i) forged[1 + i] = 0xff;
  EXPECT_EQ(p.b.Open(wire::Channel::Unreliable, forged), Opened::Unopened);
  EXPECT_EQ(p.b.Open(wire::Channel::Unreliable, real), Opened::Ok);
}

}  // namespace
}  // namespace gb::session

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "platform/net/session/Handshake.h"
#include "platform/net/session/SessionCipher.h"
#include "platform/net/wire/Codec.h"

namespace gb::session {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = ClientHandshake::Answer::Kind;

class HandshakeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(sodium_init(), 0); }
  std::unique_ptr<ServerIdentity> identity = ServerIdentity::Ephemeral();
};

TEST_F(HandshakeTest, BothEndsGetCrossedKeysAndTheSealsWork) {
  ClientHandshake client(wire::kProtocolVersion);
  const ServerAnswer s = AnswerGreeting(client.Greeting(), *identity, wire::kProtocolVersion);
  ASSERT_EQ(s.kind, ServerAnswer::Kind::Accepted);
  const ClientHandshake::Answer c = client.Read(s.reply);
  ASSERT_EQ(c.kind, Kind::Accepted) << c.text;
  EXPECT_EQ(c.serverKey, identity->Public());
  EXPECT_EQ(c.keys.send, s.keys.receive);
  EXPECT_EQ(c.keys.receive, s.keys.send);
  EXPECT_NE(c.keys.send, c.keys.receive);

  SessionCipher ce(c.keys.send, c.keys.receive), se(s.keys.send, s.keys.receive);
  Bytes packet;
  ce.Seal(wire::Channel::Reliable, Bytes{1, 2, 3}, packet);
  ASSERT_EQ(se.Open(wire::Channel::Reliable, packet), SessionCipher::Opened::Ok);
  EXPECT_EQ(packet, (Bytes{1, 2, 3}));

  // Another session of the same server: other keys.
  ClientHandshake other(wire::kProtocolVersion);
  const ServerAnswer s2 = AnswerGreeting(other.Greeting(), *identity, wire::kProtocolVersion);
  EXPECT_NE(s2.keys.send, s.keys.send);
}

// The accept is bound to the client's fresh key and signed by the identity it names.
TEST_F(HandshakeTest, AnAcceptThatIsReplayedForgedOrSignedByAnotherKeyIsRefused) {
  ClientHandshake first(wire::kProtocolVersion), second(wire::kProtocolVersion);
  const Bytes oldAccept = AnswerGreeting(first.Greeting(), *identity, wire::kProtocolVersion).reply;
  EXPECT_EQ(second.Read(oldAccept).kind, Kind::Broken) << "an accept made for another client";

  const Bytes good = AnswerGreeting(second.Greeting(), *identity, wire::kProtocolVersion).reply;
  struct Case {
    const char* name;
    std::size_t offset;  // the byte flipped
  };
  const Case cases[] = {{"identity key", 2}, {"server exchange key", 2 + 32 + 5}, {"signature", good.size() - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    bad[c.offset] ^= 0x10;
    EXPECT_EQ(second.Read(bad).kind, Kind::Broken);
  }
  // A man in the middle with a key of its own signs correctly, but with another identity:
  // the exchange works, and the key the client is shown is the intruder's (which the
  // trust store then refuses; see ServerTrustTest).
  auto intruder = ServerIdentity::Ephemeral();
  const ClientHandshake::Answer a =
      second.Read(AnswerGreeting(second.Greeting(), *intruder, wire::kProtocolVersion).reply);
  ASSERT_EQ(a.kind, Kind::Accepted);
  EXPECT_EQ(a.serverKey, intruder->Public());
  EXPECT_NE(a.serverKey, identity->Public());
}

TEST_F(HandshakeTest, ClientsOfAnotherVersionAreToldInAFormTheyRead) {
  // A newer (or older sealed) client: the plain refusal of the greeting's own format.
  ClientHandshake newer(9);
  const ServerAnswer s = AnswerGreeting(newer.Greeting(), *identity, wire::kProtocolVersion);
  ASSERT_EQ(s.kind, ServerAnswer::Kind::WrongVersion);
  EXPECT_EQ(s.clientVersion, 9);
  const ClientHandshake::Answer a = newer.Read(s.reply);
  EXPECT_EQ(a.kind, Kind::Refused);
  EXPECT_EQ(a.text, "wrong version (client 9, server " + std::to_string(wire::kProtocolVersion) + ")");

  // A client of the plain protocol sends its login at once: it is answered with a failed
  // login in its own version's framing, and nothing else.
  Bytes oldLogin;
  wire::Encode(wire::Hello{"1.10", "Alice", 1, {{"pass", "token"}}}, oldLogin);
  oldLogin[2] = 2;
  const ServerAnswer old = AnswerGreeting(oldLogin, *identity, wire::kProtocolVersion);
  ASSERT_EQ(old.kind, ServerAnswer::Kind::WrongVersion);
  ASSERT_GE(old.reply.size(), 4u);
  EXPECT_EQ(old.reply[2], 2) << "framed as the old client's own version";
  Bytes asCurrent = old.reply;
  asCurrent[2] = wire::kProtocolVersion;
  const wire::Decoded d = wire::Decode(asCurrent);
  ASSERT_EQ(d.status, wire::DecodeStatus::Ok);
  EXPECT_EQ(std::get<wire::AuthFailed>(d.message).message,
            "wrong version (client 2, server " + std::to_string(wire::kProtocolVersion) + ")");

  // Anything else is no greeting.
  for (const Bytes& junk : {Bytes{}, Bytes{0xE1}, Bytes{0xE1, wire::kProtocolVersion, 1, 2}, Bytes(34, 0x00)}) {
    EXPECT_EQ(AnswerGreeting(junk, *identity, wire::kProtocolVersion).kind, ServerAnswer::Kind::Broken);
  }
}

}  // namespace
}  // namespace gb::session

// Sealed links over real ENet on 127.0.0.1, with the room server core on top, pumped by
// the test: what reaches the core, what is dropped and counted, and what it costs whom.
#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/engine/Client.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetServerTransport.h"
#include "platform/net/NetClient.h"
#include "platform/net/session/Handshake.h"
#include "platform/net/session/SealedServerTransport.h"
#include "platform/net/session/SessionCipher.h"
#include "platform/prefs/FilePreferences.h"
#include "server/AccountService.h"
#include "server/ServerHost.h"
#include "support/DecodedInbox.h"

namespace gb::session {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// A room server on real ENet, sealed, in this process.
class SealedServer {
 public:
  // With port 0 the system picks the port and Port() tells which; a given port lets a test bring
  // up a second server at the same address. A failed bind shows only in Ok().
  SealedServer(const ServerIdentity& identity, server::ServerConfig config, std::uint16_t port = 0)
      : accounts_(server::AccountService::Open(":memory:", "1.10")) {
    auto enet = std::make_unique<EnetServerTransport>();
    ok_ = enet->Bind("127.0.0.1", port, 64, 16 * 1024);
    port_ = enet->Port();
    SealedServerOptions sealing;
    // The sealed layer and the core below share one config, so a test sets this time-out in one
    // place.
    sealing.handshakeTimeout = config.handshakeTimeout;
    auto sealed = std::make_unique<SealedServerTransport>(std::move(enet), identity, sealing);
    // Taken before the move: the host owns the transport from here on, and Sessions() can read its
    // counters only while host_ lives.
    sealed_ = sealed.get();
    host_ = std::make_unique<server::ServerHost>(std::move(sealed), config, accounts_.get());
  }
  ~SealedServer() { host_->Shutdown(); }
  bool Ok() const { return ok_; }
  std::uint16_t Port() const { return port_; }
  // The host gets seconds since this object was made, so its clock starts near zero for each
  // server.
  void Pump() { host_->Pump(std::chrono::duration<double>(Clock::now() - start_).count()); }
  const SessionServerCounters& Sessions() const { return sealed_->Counters(); }
  const server::ServerCounters& Core() const { return host_->Core().Counters(); }

 private:
  Clock::time_point start_ = Clock::now();
  // Declared before host_ and so destroyed after it, since the host is handed a bare pointer to
  // the accounts.
  std::unique_ptr<server::AccountService> accounts_;
  SealedServerTransport* sealed_ = nullptr;
  std::unique_ptr<server::ServerHost> host_;
  bool ok_ = false;
  std::uint16_t port_ = 0;
};

// A client that runs the exchange by hand, so a test can keep, repeat and bend what it seals.
class HandSession : public test::DecodedInbox {
 public:
  // With `confirm` false the exchange stops one step short: the keys are there, but the confirming
  // packet is left for the test to send, or not.
  explicit HandSession(std::uint16_t port, bool confirm = true)
      : enet_("127.0.0.1", port, 3000), handshake_(wire::kProtocolVersion), confirm_(confirm) {
    enet_.Connect();
  }
  ~HandSession() { enet_.Disconnect(); }

  // Greets on connection, then takes each packet as the handshake's answer until one is accepted
  // and the cipher exists. From then on packets are opened in place and decoded into `received`;
  // one that does not open is skipped.
  void Poll() {
    std::vector<TransportEvent> events;
    enet_.Poll(events);
    for (auto& e : events) {
      if (e.type == TransportEvent::Type::Connected) {
        enet_.Send(wire::Channel::Reliable, handshake_.Greeting());
        enet_.Flush();
      } else if (e.type == TransportEvent::Type::Disconnected) {
        disconnected = true;
      } else if (!cipher) {
        const auto a = handshake_.Read(e.data);
        // An answer that is not an acceptance leaves the cipher null, so a test waiting for the
        // cipher runs into its time limit.
        if (a.kind != ClientHandshake::Answer::Kind::Accepted) continue;
        cipher = std::make_unique<SessionCipher>(a.keys.send, a.keys.receive);
        if (confirm_) Confirm();
      } else if (cipher->Open(e.channel, e.data) == SessionCipher::Opened::Ok) {
        received.push_back(wire::Decode(e.data));
      }
    }
  }
  // An empty packet that opens shows the server that this end holds the session's keys. Without it
  // the session ends as an unconfirmed exchange.
  void Confirm() { SendSealed({}, wire::Channel::Reliable); }
  // Seals and sends; returns the bytes as they went on the wire.
  Bytes SendSealed(const Bytes& plain, wire::Channel channel = wire::Channel::Reliable) {
    Bytes sealed;
    cipher->Seal(channel, plain, sealed);
    SendRaw(sealed, channel);
    return sealed;
  }
  // Seals without sending. The channel's counter moves on all the same, so the next packet sent
  // leaves a gap; tests use this to get ahead of a counter or past the window.
  Bytes Seal(const Bytes& plain, wire::Channel channel) {
    Bytes sealed;
    cipher->Seal(channel, plain, sealed);
    return sealed;
  }
  void SendRaw(const Bytes& bytes, wire::Channel channel = wire::Channel::Reliable) {
    enet_.Send(channel, bytes);
    enet_.Flush();
  }

  // Null until the exchange is accepted. Everything that seals needs it, so tests wait for it
  // first.
  std::unique_ptr<SessionCipher> cipher;
  bool disconnected = false;

 private:
  EnetClientTransport enet_;
  ClientHandshake handshake_;
  bool confirm_;
};

template <class M>
Bytes Encoded(const M& m) {
  Bytes out;
  // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
  EXPECT_TRUE(wire::Encode(m, out));
  return out;
}

// The token travels as "pass" and the name as "user"; the version is the one SealedServer opens
// its accounts with.
Bytes Login(const std::string& token, const std::string& name) {
  return Encoded(wire::Hello{
      "1.10", name, 1, {{"user", name}, {"pass", token}, {"version", "1.10"}, {"platform", "Linux"}, {"mode", "0"}}});
}

class SealedLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    // Set before the server is built, because it takes the config by value. Both are short, as the
    // time-out test really waits them out.
    config.loginTimeout = 1.0;
    config.handshakeTimeout = 0.5;
    server = std::make_unique<SealedServer>(*identity, config);
    ASSERT_TRUE(server->Ok());
  }
  // Pumps the server and the peers until `done` or `seconds` pass.
  bool Run(std::vector<HandSession*> peers, const std::function<bool()>& done, double seconds = 3.0) {
    // `done` is asked before the clock, so a condition that already holds returns true without
    // pumping. Server and peers share this one thread: a peer left out of the list reads nothing
    // meanwhile.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (Clock::now() > end) return false;
      server->Pump();
      for (HandSession* p : peers) p->Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The condition never holds, so this always runs the whole time; Run's false is expected and
  // dropped.
  void RunFor(std::vector<HandSession*> peers, double seconds) {
    Run(
        peers, [] { return false; }, seconds);
  }
  // The cipher appears in the same Poll that sends the confirmation, so the login sent after the
  // wait always follows it on the reliable channel.
  std::unique_ptr<HandSession> LoggedIn(const std::string& name) {
    auto p = std::make_unique<HandSession>(server->Port());
    EXPECT_TRUE(Run({p.get()}, [&] { return p->cipher != nullptr; }));
    p->SendSealed(Login("token-" + name, name));
    EXPECT_TRUE(Run({p.get()}, [&] { return p->Count<wire::AuthOk>() == 1; })) << name;
    return p;
  }
  // Shows the link works both ways. The token must be new to this peer, or an earlier Pong could
  // satisfy the wait.
  bool Pings(HandSession& p, std::uint32_t token) {
    p.SendSealed(Encoded(wire::Ping{token}));
    return Run({&p}, [&] { return p.Last<wire::Pong>() != nullptr && p.Last<wire::Pong>()->token == token; });
  }

  // Declared before the server, so it outlives it. Tests also compare its fingerprint with what
  // the client reports.
  std::unique_ptr<ServerIdentity> identity = ServerIdentity::Ephemeral();
  server::ServerConfig config;
  std::unique_ptr<SealedServer> server;
};

TEST_F(SealedLinkTest, BadPacketsAreDroppedCountedAndCostOnlyTheirSender) {
  auto alice = LoggedIn("alice");
  auto bob = LoggedIn("bob");
  const Bytes aliceLogin = Login("token-alice", "alice");
  struct Case {
    const char* name;
    std::function<void()> send;
    std::function<std::uint64_t()> counter;
  };
  // A reference into the live counters, so the lambdas below see each change as the server is
  // pumped.
  const SealCounters& c = server->Sessions().packets;
  const Case cases[] = {
      {"a repeat of a sealed packet (the transport's own framing made new)",
       [&] {
         // The first copy opens as usual. The second carries the same counter, so exactly one
         // replay is counted.
         const Bytes ping = alice->SendSealed(Encoded(wire::Ping{1}));
         alice->SendRaw(ping);
       },
       [&] { return c.replayed; }},
      {"a tampered packet",
       [&] {
         Bytes b = alice->Seal(Encoded(wire::Ping{2}), wire::Channel::Reliable);
         // One flipped bit is enough for the packet not to open. Its counter is never used again,
         // a gap the reliable channel allows.
         b[b.size() / 2] ^= 0x04;
         alice->SendRaw(b);
       },
       [&] { return c.unopened; }},
      {"a packet of another session (bob's, on alice's link)",
       [&] {
         // Ahead of alice's own counter, so it is tried and not refused as a repeat.
         for (int i = 0; i < 50; ++i) bob->Seal({}, wire::Channel::Reliable);
         // Bob's keys do not fit alice's session, and a packet that fails to open does not move
         // her window. Bob's own link now has a gap of 51 counters, which his ping below must get
         // over.
         alice->SendRaw(bob->Seal(Encoded(wire::Ping{3}), wire::Channel::Reliable));
       },
       [&] { return c.unopened; }},
      {"an unreliable packet older than the window",
       [&] {
         // If this packet has counter n, the loop uses up n+1 to n+kWindow and the packet sent
         // after it has n+kWindow+1. That puts this one just beyond the oldest distance still
         // accepted, kWindow-1.
         const Bytes old = alice->Seal(Encoded(wire::Ping{4}), wire::Channel::Unreliable);
         for (std::uint64_t i = 0; i < ReplayWindow::kWindow; ++i)
           alice->Seal(Encoded(wire::Ping{5}), wire::Channel::Unreliable);
         alice->SendSealed(Encoded(wire::Ping{6}), wire::Channel::Unreliable);
         // The window moves only when the newer packet has been opened, so that one gets time to
         // arrive before the old one is sent.
         RunFor({alice.get()}, 0.05);
         alice->SendRaw(old, wire::Channel::Unreliable);
       },
       [&] { return c.tooOld; }},
      {"a plain room message", [&] { alice->SendRaw(aliceLogin); }, [&] { return c.malformed; }},
  };
  // Well clear of the tokens 1 to 6 used in the cases, so no stray Pong answers for these pings.
  std::uint32_t token = 100;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::uint64_t before = k.counter();
    const std::uint64_t refusedBefore = server->Core().TotalRefused();
    k.send();
    // Waits for exactly one more: a packet counted twice between two looks would fail here as
    // well.
    EXPECT_TRUE(Run({alice.get(), bob.get()}, [&] { return k.counter() == before + 1; })) << "not counted";
    EXPECT_EQ(server->Core().TotalRefused(), refusedBefore) << "the core never saw it";
    // Both links go on as before.
    EXPECT_TRUE(Pings(*alice, ++token));
    EXPECT_TRUE(Pings(*bob, ++token));
    EXPECT_FALSE(alice->disconnected);
  }
  // Alice's and bob's own logins only: the bare login in the last case added none.
  EXPECT_EQ(server->Core().logins, 2u);
}

// A captured login is sealed under its session's keys: in a new session it does not open.
TEST_F(SealedLinkTest, ACapturedLoginReplayedInANewSessionFails) {
  auto victim = std::make_unique<HandSession>(server->Port());
  ASSERT_TRUE(Run({victim.get()}, [&] { return victim->cipher != nullptr; }));
  // The login exactly as it went on the wire. It works for the victim first, so its later failure
  // is not due to its contents.
  const Bytes captured = victim->SendSealed(Login("victims-token", "victim"));
  ASSERT_TRUE(Run({victim.get()}, [&] { return victim->Count<wire::AuthOk>() == 1; }));
  victim.reset();

  HandSession mallory(server->Port());
  ASSERT_TRUE(Run({&mallory}, [&] { return mallory.cipher != nullptr; }));
  // Read after the new exchange, so only the captured packet can account for the increase.
  const std::uint64_t unopened = server->Sessions().packets.unopened;
  mallory.SendRaw(captured);
  EXPECT_TRUE(Run({&mallory}, [&] { return server->Sessions().packets.unopened == unopened + 1; }));
  // Some extra time, so that a late AuthOk would still be seen.
  RunFor({&mallory}, 0.2);
  EXPECT_EQ(mallory.Count<wire::AuthOk>(), 0);
  EXPECT_EQ(server->Core().logins, 1u);
}

// A login is good for the session it was made in, and only for a while: a key exchange
// left unconfirmed past its time-out, or a session that does not log in in time, is closed
// and a login after that goes nowhere.
TEST_F(SealedLinkTest, ALoginAfterTheExchangeOrTheLoginTimeOutFails) {
  struct Case {
    const char* name;
    bool confirm;
    double wait;  // seconds between the exchange and the login
  };
  // The waits come to 0.8 s against a limit of 0.5 s, and 1.3 s against 1.0 s.
  const Case cases[] = {{"exchange not confirmed in time", false, config.handshakeTimeout + 0.3},
                        {"no login in time", true, config.loginTimeout + 0.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandSession late(server->Port(), c.confirm);
    ASSERT_TRUE(Run({&late}, [&] { return late.cipher != nullptr; }));
    RunFor({&late}, c.wait);
    // The missing confirmation is sent after all, so only its lateness can make the login fail.
    if (!c.confirm) late.Confirm();
    late.SendSealed(Login("late-token", "late"));
    RunFor({&late}, 0.3);
    EXPECT_EQ(late.Count<wire::AuthOk>(), 0);
    EXPECT_TRUE(late.disconnected);
  }
  // Both cases run on one server and each leaves its mark in a different layer: the unconfirmed
  // exchange is counted by the sealed transport, the confirmed session without a login by the
  // core.
  EXPECT_EQ(server->Sessions().timedOut, 1u);
  EXPECT_EQ(server->Core().refusals[static_cast<std::size_t>(server::Refusal::NoLogin)], 1u);
  EXPECT_EQ(server->Core().logins, 0u);
}

// The game's own client: it keeps the key on first contact, and refuses the address's new
// key (a server replaced, or someone in between) with both fingerprints, unless told.
TEST_F(SealedLinkTest, TheGameClientKeepsTheKeyAndRefusesAChangedOneUnlessTold) {
  // The process id keeps test runs at the same time apart, and clearing the folder makes the first
  // contact below a real one.
  const auto profile = std::filesystem::temp_directory_path() / ("gb_sealed_profile_" + std::to_string(::getpid()));
  std::filesystem::remove_all(profile);
  ClientOptions o;
  o.name = "player";
  Client client(o);
  client.Install<Preferences>(std::make_unique<FilePreferences>(profile));
  client.scenes().Register("Empty", [](Scene&) {});
  client.scenes().LoadSceneNow("Empty");
  NetClient& net = client.Get<NetClient>();
  net.UseServer("127.0.0.1", server->Port());
  AuthValues auth;
  for (auto [k, v] : {std::pair<std::string, std::string>{"user", "player"},
                      {"pass", "players-token"},
                      {"version", "1.10"},
                      {"platform", "Linux"},
                      {"mode", "0"}}) {
    auth.AddAuthParameter(k, v);
  }
  net.SetAuthValues(auth);
  // Filled by the disconnect event. It must be reset before each new connection, or the old cause
  // would end the next wait at once.
  std::optional<DisconnectCause> cause;
  net.disconnected.Add([&](DisconnectCause why) { cause = why; });
  // Pumps server and client by turns for up to three seconds. `done` is asked once more at the
  // end, so the result is right even when the time ran out.
  auto tick = [&](const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(3);
    while (!done() && Clock::now() < end) {
      server->Pump();
      client.Tick(0.01f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };
  ASSERT_TRUE(net.ConnectUsingSettings("1.10"));
  ASSERT_TRUE(tick([&] { return net.State() == NetState::ConnectedToMaster; }));
  net.Disconnect();
  tick([&] { return cause.has_value(); });

  // Another server at the same address, with another key.
  const std::uint16_t port = server->Port();
  // The old server has to go first to free the port, which was read beforehand because it is gone
  // with the server.
  server.reset();
  auto impostor = ServerIdentity::Ephemeral();
  server = std::make_unique<SealedServer>(*impostor, config, port);
  ASSERT_TRUE(server->Ok());
  cause.reset();
  ASSERT_TRUE(net.ConnectUsingSettings("1.10"));
  ASSERT_TRUE(tick([&] { return cause.has_value(); }));
  EXPECT_EQ(*cause, DisconnectCause::ServerKeyChanged);
  // The player must be able to compare, so the reason has to name the address, the kept key and
  // the offered one.
  for (const std::string& part :
       {"127.0.0.1:" + std::to_string(port), identity->Fingerprint(), impostor->Fingerprint()}) {
    EXPECT_NE(net.LastDisconnect().Reason().find(part), std::string::npos) << net.LastDisconnect().Reason();
  }
  EXPECT_EQ(server->Core().logins, 0u) << "the login never left the client";

  // The same server and key as just refused; only this setting differs.
  net.SetTrustNewKey(true);
  cause.reset();
  ASSERT_TRUE(net.ConnectUsingSettings("1.10"));
  EXPECT_TRUE(tick([&] { return net.State() == NetState::ConnectedToMaster; }));
  net.Disconnect();
  tick([&] { return cause.has_value(); });
  std::filesystem::remove_all(profile);
}

}  // namespace
}  // namespace gb::session

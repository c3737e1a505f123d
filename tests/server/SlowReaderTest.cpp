// What the server holds for one peer stays bounded: a listener that does not take in what
// its room relays to it is disconnected once too much waits for it (a reader never is),
// and a connection that never logs in gives its slot back after the login time-out.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/net/wire/Codec.h"
#include "server/RoomServer.h"

namespace gb::test {
namespace {

using server::Refusal;

// An output whose peers read only when told to: what it is sent waits (QueuedBytes)
// until the peer reads.
class SlowOutput : public server::ServerOutput {
 public:
  void Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) override {
    if (channel == wire::Channel::Reliable) queued[peer] += packet.size();
    if (packet.size() < 1024) small[peer].push_back(wire::Decode(packet));
  }
  void Disconnect(PeerId peer) override { closed.push_back(peer); }
  std::size_t QueuedBytes(PeerId peer) const override {
    ++asked;
    auto it = queued.find(peer);
    return it == queued.end() ? 0 : it->second;
  }
  bool Closed(PeerId peer) const { return std::find(closed.begin(), closed.end(), peer) != closed.end(); }
  template <class M>
  const M* Last(PeerId peer) const {
    auto it = small.find(peer);
    if (it == small.end()) return nullptr;
    for (auto d = it->second.rbegin(); d != it->second.rend(); ++d) {
      if (const M* m = std::get_if<M>(&d->message)) return m;
    }
    return nullptr;
  }

  std::map<PeerId, std::size_t> queued;
  std::map<PeerId, std::vector<wire::Decoded>> small;
  std::vector<PeerId> closed;
  mutable std::size_t asked = 0;
};

class SlowReaderTest : public ::testing::Test {
 protected:
  explicit SlowReaderTest(server::ServerConfig config = {}) : server(config, nullptr, out) {}

  template <class M>
  void Send(PeerId peer, const M& m) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(wire::Encode(m, bytes));
    server.OnPacket(peer, bytes, now);
  }
  void LogIn(PeerId peer) {
    server.OnConnect(peer, now, "10.0.0." + std::to_string(peer) + ":5000");
    wire::Hello h;
    h.gameVersion = "1.10";
    h.nickname = "P" + std::to_string(peer);
    Send(peer, h);
    ASSERT_NE(out.Last<wire::AuthOk>(peer), nullptr);
  }
  // Alice (1) creates the room and an object; `others` join it.
  std::uint32_t Room(const std::vector<PeerId>& others) {
    LogIn(1);
    Send(1, wire::CreateRoom{"r", 0, true, true, {}, {}, {}});
    for (PeerId p : others) {
      LogIn(p);
      Send(p, wire::JoinRoom{"r"});
      EXPECT_NE(out.Last<wire::Joined>(p), nullptr) << p;
    }
    epoch = out.Last<wire::Joined>(1)->epoch;
    const std::uint32_t id = wire::MakeViewId(out.Last<wire::Joined>(1)->localNumber, 1);
    Send(1, wire::Instantiate{0, epoch, id, 0, false, 0, "Probe", Vec3(0), Quat(1, 0, 0, 0), {}});
    return id;
  }
  // A call to all others of about 7 KB, as the probe sent them: not kept, so no
  // allowance applies; 450 a second stays under the message rate.
  wire::Rpc BigCall(std::uint32_t view) const {
    wire::Rpc call{0, epoch, view, static_cast<std::uint8_t>(wire::RpcAudience::Others), "RPCNote", {}};
    for (int i = 0; i < 7; ++i) call.args.push_back(std::string(1000, 'x'));
    return call;
  }
  // `peer` sends calls at 450 a second for `seconds`; the peers in `readers` read all of it.
  void Relay(PeerId peer, std::uint32_t view, double seconds, const std::vector<PeerId>& readers) {
    const wire::Rpc call = BigCall(view);
    for (double end = now + seconds; now < end; now += 1.0 / 450.0) {
      Send(peer, call);
      for (PeerId r : readers) out.queued[r] = 0;
    }
  }
  std::uint64_t Refused(Refusal r) const { return server.Counters().Refused(r); }

  SlowOutput out;
  server::RoomServer server;
  double now = 0.0;
  std::uint32_t epoch = 0;
};

TEST_F(SlowReaderTest, AListenerThatDoesNotReadIsDisconnectedOnceTooMuchWaitsForIt) {
  // Alice (1) reads; Bob (2) reads nothing; Mallory (3) sends to all.
  const std::uint32_t view = Room({2, 3});
  Relay(3, view, 1.0, {1, 3});
  const std::size_t cap = server.Config().maxQueuedBytes;
  EXPECT_FALSE(out.Closed(2)) << "3.2 MB in a second is under the cap";
  Relay(3, view, 2.0, {1, 3});

  ASSERT_TRUE(out.Closed(2));
  EXPECT_EQ(Refused(Refusal::NotReading), 1u);
  // Cut within one check interval past the cap, and nothing more queued for it since.
  EXPECT_LE(out.queued[2], cap + server.Config().queueCheckBytes + 8 * 1024);
  EXPECT_EQ(server.FindRoom("r")->Players().size(), 2u);
  ASSERT_NE(out.Last<wire::PlayerLeft>(1), nullptr);
  EXPECT_FALSE(out.Closed(1));
  EXPECT_FALSE(out.Closed(3));
  // The relay does not walk the transport's queue per send: about once per 256 KiB a peer.
  EXPECT_LE(out.asked, server.Counters().bytesOut / server.Config().queueCheckBytes + 3u);
  EXPECT_LT(out.asked * 20, server.Counters().messagesOut);
}

TEST_F(SlowReaderTest, ListenersThatReadAreNeverCutHoweverMuchIsRelayed) {
  const std::uint32_t view = Room({2, 3});
  // 30 s at 3.2 MB/s: about 95 MB to each listener, each read as it comes.
  Relay(3, view, 30.0, {1, 2, 3});
  EXPECT_TRUE(out.closed.empty());
  EXPECT_EQ(Refused(Refusal::NotReading), 0u);
  EXPECT_EQ(server.FindRoom("r")->Players().size(), 3u);
}

TEST_F(SlowReaderTest, ASlowLinkBehindByLessThanTheCapStaysConnected) {
  const std::uint32_t view = Room({2, 3});
  // Bob takes in all but the last 3 MiB of what reached him: a slow link, catching up.
  const wire::Rpc call = BigCall(view);
  for (int i = 0; i < 5000; ++i, now += 1.0 / 450.0) {
    Send(3, call);
    out.queued[1] = out.queued[3] = 0;
    out.queued[2] = std::min<std::size_t>(out.queued[2], 3 * 1024 * 1024);
  }
  EXPECT_TRUE(out.closed.empty());
}

class LoginTimeoutTest : public SlowReaderTest {
 protected:
  static server::ServerConfig TwoSlots() {
    server::ServerConfig c;
    c.maxPeers = 2;
    return c;
  }
  LoginTimeoutTest() : SlowReaderTest(TwoSlots()) {}
};

TEST_F(LoginTimeoutTest, AConnectionThatDoesNotLogInInTimeIsClosedAndItsSlotFreed) {
  server.OnConnect(7, 0.0, "10.0.0.7:1");
  server.OnConnect(8, 0.5, "10.0.0.8:1");
  server.FlushDue(9.9);
  EXPECT_TRUE(out.closed.empty());
  EXPECT_EQ(server.PeerCount(), 2u);

  // A player comes at 10.2 s: the first idle one is overdue and gives its slot up; the
  // second still has time.
  now = 10.2;
  LogIn(1);
  EXPECT_TRUE(out.Closed(7));
  EXPECT_FALSE(out.Closed(8));
  ASSERT_NE(out.Last<wire::Refused>(7), nullptr);
  EXPECT_EQ(out.Last<wire::Refused>(7)->reason, static_cast<std::uint8_t>(wire::CloseReason::NoLogin));

  server.FlushDue(10.6);
  EXPECT_TRUE(out.Closed(8));
  EXPECT_EQ(Refused(Refusal::NoLogin), 2u);
  EXPECT_EQ(Refused(Refusal::ServerFull), 0u);
  // The player that logged in stays, however long it is connected.
  server.FlushDue(1000.0);
  EXPECT_FALSE(out.Closed(1));
  EXPECT_EQ(server.PeerCount(), 1u);
}

TEST_F(LoginTimeoutTest, TheTimeOutBelongsToTheConnectionNotToItsId) {
  // Id 7 connects, leaves, and a new connection gets id 7 at 8 s: it has its own 10 s.
  server.OnConnect(7, 0.0, "10.0.0.7:1");
  server.OnDisconnect(7, 1.0);
  server.OnConnect(7, 8.0, "10.0.0.7:2");
  server.FlushDue(17.9);
  EXPECT_TRUE(out.closed.empty());
  server.FlushDue(18.0);
  EXPECT_TRUE(out.Closed(7));
  EXPECT_EQ(Refused(Refusal::NoLogin), 1u);
}

}  // namespace
}  // namespace gb::test

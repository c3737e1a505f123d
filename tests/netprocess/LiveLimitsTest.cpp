// The limits of a live `gasbound server` (its own process, real ENet and SQLite) as a
// hand-driven peer meets them: what a room keeps, room properties, peers' texts in the
// log, new accounts per host, the database's mode, non-finite floats, the operator's log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "common/ConstData.h"
#include "net/NetProbe.h"
#include "netprocess/LiveServer.h"
#include "platform/engine/Client.h"
#include "platform/net/NetClient.h"
#include "server/AccountService.h"
#include "support/LogCapture.h"

namespace gb::test {
namespace {

using LiveLimitsTest = LiveServerTest;

// A line break and a forged log line inside a peer's text.
const std::string kForged = "x\n[00:00:00.000] [info] forged";
const std::string kForgedEscaped = "x\\x0a[00:00:00.000] [info] forged";

TEST_F(LiveLimitsTest, KeptCallsAreBoundedInTheServerAndInWhatAJoinerIsSent) {
  Start();
  auto alice = Peer("alice");
  ASSERT_TRUE(alice->CreateRoom("kept"));
  const long before = ResidentKiB(db);
  // 200 calls of 7 KB: 1.4 MB offered, a player's share is 256 KiB.
  int taken = 0;
  for (int batch = 0; batch < 5; ++batch) taken += SendBigCalls(*alice, 1 + batch, 40);
  EXPECT_GE(taken, 30);
  EXPECT_LE(taken, 37) << "7 KB calls past the 256 KiB share are refused";
  EXPECT_NE(alice->Last<wire::Refused>()->message.find("one player may have at most"), std::string::npos);
  const long after = ResidentKiB(db);
  EXPECT_LT(after - before, 8 * 1024) << before << " KiB, then " << after << " KiB";

  auto bob = Peer("bob");
  ASSERT_TRUE(bob->JoinRoom("kept"));
  bob->PollFor(0.5);
  EXPECT_EQ(bob->Count<wire::Rpc>(), taken) << "the joiner gets exactly what was kept";
  EXPECT_LT(bob->bytesIn, 300u * 1024u);
}

TEST_F(LiveLimitsTest, RoomPropertiesOverTheLimitAreRefusedWholeAndNobodyIsLeftAGhost) {
  Start();
  auto alice = Peer("alice");
  ASSERT_TRUE(alice->CreateRoom("props"));
  auto change = [](int from, int count, std::size_t bytes) {
    wire::SetRoomProps m;
    for (int i = from; i < from + count; ++i) m.props["k" + std::to_string(i)] = std::string(bytes, 'p');
    return m;
  };
  struct Case {
    const char* what;
    std::vector<wire::SetRoomProps> changes;
    int refused;
  };
  // 40 + 40 properties: the second change breaks the 64 limit; three of 7 KB break 16 KiB.
  const Case cases[] = {
      {"80 properties in two changes", {change(0, 40, 1), change(40, 40, 1)}, 1},
      {"three 7 KB properties",
       {change(100, 1, 1000), change(101, 7, 1000), change(108, 7, 1000), change(115, 7, 1000)},
       1},
  };
  int refused = 0;
  for (const Case& c : cases) {
    for (const auto& m : c.changes) alice->Send(m);
    refused += c.refused;
    ASSERT_TRUE(alice->PollUntil([&] { return alice->Count<wire::Refused>() == refused; })) << c.what;
    alice->PollFor(0.2);
    EXPECT_EQ(alice->Count<wire::Refused>(), refused) << c.what;
    auto joiner = Peer(std::string("joiner-") + std::to_string(refused));
    ASSERT_TRUE(joiner->JoinRoom("props")) << c.what << ": a joiner is seated";
    const auto* joined = joiner->Last<wire::Joined>();
    EXPECT_LE(joined->props.size(), wire::kMaxValues) << c.what;
    EXPECT_LE(*wire::Measure(wire::RoomProps{0, joined->props}), wire::kMaxRoomPropsBytes + 64) << c.what;
    joiner->Send(wire::LeaveRoom{});
    joiner->PollUntil([&] { return joiner->Count<wire::Left>() > 0; });
  }

  // A room created with 64 properties has no place for the plug-in's seed: refused, and
  // no room is left behind.
  auto carol = Peer("carol");
  wire::CreateRoom full;
  full.name = "crowded";
  for (int i = 0; i < 64; ++i) full.props["c" + std::to_string(i)] = std::int32_t{i};
  full.plugins = {ConstData::GameRoomPluginName};
  carol->Send(full);
  ASSERT_TRUE(carol->PollUntil([&] { return carol->Count<wire::OperationFailed>() > 0; }));
  EXPECT_NE(carol->Last<wire::OperationFailed>()->message.find("Room properties over the limit"), std::string::npos);
  EXPECT_FALSE(carol->JoinRoom("crowded"));
  EXPECT_EQ(carol->Last<wire::OperationFailed>()->message, "No room of that name");
}

// Every text a peer gives the server and the server logs: version, nickname (at login and
// changed), room name, scene name. Each must stay on one log line, escaped.
TEST_F(LiveLimitsTest, PeersTextsReachTheServersLogEscapedOnOneLine) {
  Start({}, true);
  WirePeer mallory(port);
  ASSERT_TRUE(mallory.PollUntil([&] { return mallory.connected; }));
  wire::Hello h;
  h.gameVersion = "1.10";
  h.nickname = "M";
  h.authType = 1;
  h.authParams = {{"user", "M"}, {"pass", "tok"}, {"version", "1.10"}, {"platform", "Linux"}};
  mallory.Send(h);
  ASSERT_TRUE(mallory.PollUntil([&] { return mallory.Count<wire::AuthOk>() > 0; }));
  wire::CreateRoom c;
  c.name = "r" + kForged;
  mallory.Send(c);
  ASSERT_TRUE(mallory.PollUntil([&] { return mallory.Count<wire::Joined>() > 0; }));
  mallory.Send(wire::LoadScene{0, "s" + kForged, 0});
  mallory.Send(wire::SetNickname{"N" + kForged});
  mallory.Send(wire::LeaveRoom{});
  ASSERT_TRUE(mallory.PollUntil([&] { return mallory.Count<wire::Left>() > 0; }));

  // Logins the server refuses, quoting what they sent: a hello whose version is not its
  // login's, a version the server does not run, and a nickname that is no name.
  struct Refused {
    std::string helloVersion, loginVersion, nickname;
  };
  const Refused refused[] = {
      {"1.10" + kForged, "1.10", "F"}, {"9" + kForged, "9" + kForged, "F"}, {"1.10", "1.10", "M" + kForged}};
  int token = 0;
  for (const Refused& r : refused) {
    WirePeer forger(port);
    ASSERT_TRUE(forger.PollUntil([&] { return forger.connected; }));
    wire::Hello bad = h;
    bad.gameVersion = r.helloVersion;
    bad.nickname = r.nickname;
    bad.authParams = {
        {"user", "F"}, {"pass", "tok-" + std::to_string(++token)}, {"version", r.loginVersion}, {"platform", "Linux"}};
    forger.Send(bad);
    ASSERT_TRUE(forger.PollUntil([&] { return forger.Count<wire::AuthFailed>() > 0; }));
  }
  server->Signal(SIGTERM);

  struct Seen {
    const char* what;
    std::string escaped;
    bool found = false;
  };
  std::vector<Seen> wanted = {{"version", "the game's version (1.10" + kForgedEscaped},
                              {"nickname", "Nickname refused: it holds the control character U+000A"},
                              {"room name", "Room r" + kForgedEscaped + " created"},
                              {"scene name", "scene s" + kForgedEscaped + " loaded"},
                              {"refused version", "Version 9" + kForgedEscaped}};
  for (std::string line = server->ReadLine(); !line.empty(); line = server->ReadLine()) {
    const bool forged = line.find("forged") != std::string::npos;
    EXPECT_TRUE(!forged || line.find(kForgedEscaped.substr(1)) != std::string::npos) << "a forged line: " << line;
    EXPECT_NE(line.rfind("[00:00:00.000]", 0), 0u) << line;
    for (Seen& s : wanted) s.found = s.found || line.find(s.escaped) != std::string::npos;
  }
  for (const Seen& s : wanted) EXPECT_TRUE(s.found) << s.what << " not seen escaped: " << s.escaped;
}

TEST_F(LiveLimitsTest, NewAccountsAreLimitedPerHostAndKnownTokensStillLogIn) {
  Start({"--new-accounts-per-hour", "3"});
  for (int i = 0; i < 3; ++i) {
    WirePeer p(port);
    EXPECT_TRUE(p.Login("token-" + std::to_string(i))) << i;
  }
  WirePeer fourth(port);
  EXPECT_FALSE(fourth.Login("token-3"));
  ASSERT_NE(fourth.Last<wire::AuthFailed>(), nullptr);
  EXPECT_EQ(fourth.Last<wire::AuthFailed>()->message, "Too many new accounts from this address; try again later");
  WirePeer known(port);
  EXPECT_TRUE(known.Login("token-1")) << "a known token still logs in";
  EXPECT_EQ(known.Last<wire::AuthOk>()->userId, "2");
  auto service = server::AccountService::Open(db, "1.10");
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->AccountCount(), 3);
}

TEST_F(LiveLimitsTest, TheAccountDatabaseIsTheOperatorsOnly) {
  Start();
  WirePeer p(port);
  ASSERT_TRUE(p.Login("someone"));
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat st {};
    if (stat((db + suffix).c_str(), &st) != 0) continue;  // -shm and -wal may be gone
    EXPECT_EQ(st.st_mode & 0777, 0600u) << db << suffix;
  }
}

// The wire writer refuses NaN; a peer that sends one anyway (patched bytes) is dropped
// and the room goes on for the others.
TEST_F(LiveLimitsTest, ANonFiniteFloatFromAPeerCostsOnlyThatPeer) {
  Start();
  auto alice = Peer("alice");
  ASSERT_TRUE(alice->CreateRoom("floats"));
  alice->Send(Creation(*alice, 1));
  auto mallory = Peer("mallory");
  ASSERT_TRUE(mallory->JoinRoom("floats"));
  wire::Rpc call;
  call.epoch = mallory->epoch;
  call.viewId = alice->OwnViewId(1);
  call.name = "RPCNote";
  call.args = {1.5f};
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(wire::Encode(call, bytes));
  const float nan = std::nanf("");
  std::memcpy(bytes.data() + bytes.size() - sizeof nan, &nan, sizeof nan);
  mallory->SendBytes(bytes);
  ASSERT_TRUE(mallory->PollUntil([&] { return mallory->disconnected; }));
  ASSERT_TRUE(alice->PollUntil([&] { return alice->Count<wire::PlayerLeft>() > 0; }));
  EXPECT_EQ(alice->Count<wire::Rpc>(), 0) << "the NaN call was not relayed";
  auto bob = Peer("bob");
  ASSERT_TRUE(bob->JoinRoom("floats")) << "the room goes on";
  call.epoch = bob->epoch;
  bob->Send(call);
  ASSERT_TRUE(alice->PollUntil([&] { return alice->Count<wire::Rpc>() == 1; }));
}

TEST_F(LiveLimitsTest, TheOperatorGetsAStatusLineAndDebugLines) {
  Start({"--log-level", "debug", "--status-interval", "1"}, true);
  {
    WirePeer p(port);
    ASSERT_TRUE(p.Login("someone"));
    // Not in a room: refused; past the first 20 the refusals go to the debug level.
    for (int i = 0; i < 25; ++i) p.Send(wire::LeaveRoom{});
    p.PollFor(0.1);
  }
  EXPECT_TRUE(server->ReadUntil("[debug]"));
  std::string status;
  ASSERT_TRUE(server->ReadUntil("Status:", &status));
  EXPECT_NE(status.find("rooms"), std::string::npos) << status;
  EXPECT_NE(status.find("connections"), std::string::npos) << status;
}

// Hostile texts that a peer relays through the server reach another client's log on one
// line: a call name, a prefab name, a scene name.
TEST_F(LiveLimitsTest, TextsRelayedToAClientReachItsLogEscaped) {
  Start();
  LogCapture log;
  ClientOptions o;
  o.name = "Alice";
  Client alice(o);
  alice.scenes().Register("Empty", [](Scene&) {});
  RegisterProbeContent(alice);
  alice.scenes().LoadSceneNow("Empty");
  NetClient& net = alice.Get<NetClient>();
  net.UseServer("127.0.0.1", port);
  net.SetNickName("Alice");
  AuthValues auth;
  for (auto [k, v] : {std::pair{"user", "Alice"}, {"pass", "alice"}, {"version", "1.10"}, {"platform", "Linux"}}) {
    auth.AddAuthParameter(k, v);
  }
  net.SetAuthValues(auth);
  ASSERT_TRUE(net.ConnectUsingSettings("1.10"));
  auto tick = [&] { alice.Tick(0.01f); };
  auto mallory = Peer("mallory");
  auto until = [&](const std::function<bool()>& done) {
    return mallory->PollUntil([&] {
      tick();
      return done();
    });
  };
  ASSERT_TRUE(until([&] { return net.State() == NetState::ConnectedToMaster; }));
  net.CreateRoom("texts", RoomOptions{});
  ASSERT_TRUE(until([&] { return net.InRoom(); }));
  ASSERT_TRUE(mallory->JoinRoom("texts"));
  wire::Instantiate creation = Creation(*mallory, 1);
  creation.prefab = "P" + kForged;
  mallory->Send(creation);
  wire::Rpc call;
  call.epoch = mallory->epoch;
  call.viewId = creation.viewId;  // a view Alice could not make
  call.name = "C" + kForged;
  mallory->Send(call);
  ASSERT_TRUE(until([&] {
    return log.CountContaining(LogLevel::Warning, "C" + kForgedEscaped) > 0 &&
           log.CountContaining(LogLevel::Warning, "P" + kForgedEscaped) > 0;
  }));
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
}

}  // namespace
}  // namespace gb::test

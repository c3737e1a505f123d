// End to end: `gasbound server` as its own process on 127.0.0.1, real ENet, real SQLite.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/ConstData.h"
#include "net/NetProbe.h"
#include "platform/engine/Client.h"
#include "platform/net/NetClient.h"
#include "server/AccountService.h"
#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"

namespace gb::test {
namespace {

using Clock = std::chrono::steady_clock;

// Ticks the clients in real time until `done` or the time-out.
bool RunUntil(std::vector<Client*> clients, const std::function<bool()>& done, double seconds = 5.0) {
  // `done` is tested before the deadline on each round, so a condition that already holds returns
  // true without a tick, and one met by the last tick still counts even if the time has run out by
  // then.
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Every client in the list is ticked on each round, so while a test waits on one client the
    // others keep answering the server.
    for (Client* c : clients) c->Tick(0.01f);
  }
  return true;
}

// Logs `net` in and steps `pump` until it is on the master server.
bool ReachMaster(NetClient& net, const std::vector<Client*>& pump) {
  // `pump` must hold the client that owns `net`, or its state never moves and the wait runs out. A
  // connect call that returns false ends it at once, without the 5 s wait.
  return net.ConnectUsingSettings("1.10") && RunUntil(pump, [&] { return net.State() == NetState::ConnectedToMaster; });
}

// The process id keeps test processes that run at the same time apart. Within one process the same
// name gives the same path each time, which the flags test relies on when it looks for the file.
std::string TempDb(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".db")).string();
}

// Call this once the server has exited, as SQLite holds these files open while it runs. A file
// that is not there is no error for `remove`.
void RemoveDb(const std::string& db) {
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db + suffix);
}

// Builds a client that is ready to log in but not yet connected: the scene is loaded, and the
// server address, nickname and credentials are set, before a test calls ReachMaster.
std::unique_ptr<Client> MakeClient(const std::string& name, std::uint16_t port) {
  ClientOptions o;
  o.name = name;
  auto c = std::make_unique<Client>(o);
  c->scenes().Register("Empty", [](Scene&) {});
  RegisterProbeContent(*c);
  c->scenes().LoadSceneNow("Empty");
  NetClient& net = c->Get<NetClient>();
  net.UseServer("127.0.0.1", port);
  net.SetNickName(name);
  // With scene sync on, a joiner follows the room to its scene: the tests wait for Bob to be in
  // "Lobby" though only Alice loads it.
  net.SetAutomaticallySyncScene(true);
  AuthValues auth;
  // The first pair fixes the element type, and the braced ones after it convert to it. The "pass"
  // value is derived from the name, so two clients made with one name log in to one account.
  for (auto [k, v] : {std::pair{"user", name},
                      {"pass", "e2e-token-" + name},
                      {"version", std::string("1.10")},
                      {"platform", std::string("Linux")},
                      {"mode", std::string("0")}}) {
    auth.AddAuthParameter(k, v);
  }
  net.SetAuthValues(auth);
  return c;
}

TEST(ServerProcessTest, ClientsMeetOverEnetAndTheProbePasses) {
  const std::string db = TempDb("gb_e2e_");
  Child server({test::GasboundBinary(), "server", "--port", "0", "--db", db, "--log-level", "warning"});
  ASSERT_TRUE(server.Started());
  const std::uint16_t port = server.ListeningPort();
  ASSERT_NE(port, 0);

  auto a = MakeClient("Alice", port);
  auto b = MakeClient("Bob", port);
  NetClient& na = a->Get<NetClient>();
  NetClient& nb = b->Get<NetClient>();
  std::vector<Client*> both{a.get(), b.get()};
  ASSERT_TRUE(ReachMaster(na, both));
  RoomOptions options;
  options.maxPlayers = 20;
  options.customRoomProperties["ver"] = std::string("1.10");
  options.customRoomPropertiesForLobby = {"ver"};
  options.plugins = {ConstData::GameRoomPluginName};
  na.CreateRoom("", options);
  ASSERT_TRUE(RunUntil(both, [&] { return na.InRoom(); }));
  na.LoadLevel("Lobby");
  ASSERT_TRUE(ReachMaster(nb, both));
  nb.JoinRandomRoom(NetProperties{{"ver", std::string("1.10")}}, 20);
  ASSERT_TRUE(RunUntil(both, [&] { return nb.InRoom() && b->scene().Name() == "Lobby"; }));
  EXPECT_NE(nb.CurrentRoom()->Property(ConstData::MapSeedProperty), nullptr);

  NetProbe* onA = a->scene().FindComponent<NetProbe>();
  NetProbe* onB = b->scene().FindComponent<NetProbe>();
  onA->view->RPC("RPCNote", RpcTarget::AllBufferedViaServer, 5);
  ASSERT_TRUE(RunUntil(both, [&] { return onA->calls.size() == 1 && onB->calls.size() == 1; }));
  EXPECT_EQ(onB->calls[0].sender, na.LocalNumber());
  EXPECT_TRUE(onB->calls[0].fromMaster) << "the server's stamp crosses ENet";
  ASSERT_TRUE(RunUntil(both, [&] { return onB->streamed.size() >= 3; })) << "the master's stream reaches Bob";

  // The operator's probe against the same server, as its own process.
  Child check({test::GasboundBinary(), "server", "--check", "127.0.0.1:" + std::to_string(port)});
  const std::string verdict = check.ReadLine();
  EXPECT_EQ(check.Wait(), 0) << verdict;
  EXPECT_EQ(verdict.rfind("check passed", 0), 0u) << verdict;

  nb.LeaveRoom();
  ASSERT_TRUE(RunUntil(both, [&] { return na.CurrentRoom()->PlayerCount() == 1; }));
  na.Disconnect();
  nb.Disconnect();
  RunUntil(both, [&] { return na.State() == NetState::Disconnected && nb.State() == NetState::Disconnected; });

  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0) << "SIGTERM stops the server cleanly";
  EXPECT_TRUE(std::filesystem::exists(db));
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db + suffix);
}

TEST(ServerProcessTest, CheckNamesTheFailingStepWhenNoServerAnswers) {
  // A port nobody listens on: the probe tries it by the clients' rule, but within the step's
  // time-out (1 s here, where the clients try for 10 s), and says so.
  Child check({test::GasboundBinary(), "server", "--check", "127.0.0.1:9", "--check-timeout", "1"});
  const std::string verdict = check.ReadLine();
  EXPECT_EQ(check.Wait(25.0), 1);
  EXPECT_NE(verdict.find("check failed at step: log in: no answer from 127.0.0.1:9 in "), std::string::npos) << verdict;
  EXPECT_NE(verdict.find("(is the server running, is UDP open?)"), std::string::npos) << verdict;
  // The seconds it names are the step's, not the clients' whole series of tries.
  const std::size_t in = verdict.rfind(" in ");
  ASSERT_NE(in, std::string::npos) << verdict;
  EXPECT_LT(std::atof(verdict.c_str() + in + 4), 5.0) << verdict;
}

// Against the live server: kept calls past a player's share are refused and told, a
// joiner is still seated, a forged version reaches the log as one escaped line.
TEST(ServerProcessTest, ALiveServerBoundsWhatARoomKeepsAndLogsPeersTextSafely) {
  const std::string db = TempDb("gb_bounds_");
  // The log is piped here because the test reads the "Login refused" line from it near the end.
  Child server({test::GasboundBinary(), "server", "--port", "0", "--db", db}, true);
  const std::uint16_t port = server.ListeningPort();
  ASSERT_NE(port, 0);
  auto a = MakeClient("Alice", port);
  NetClient& na = a->Get<NetClient>();
  ASSERT_TRUE(ReachMaster(na, {a.get()}));
  na.CreateRoom("bounds", RoomOptions{});
  ASSERT_TRUE(RunUntil({a.get()}, [&] { return na.InRoom(); }));
  na.LoadLevel("Lobby");
  ASSERT_TRUE(RunUntil({a.get()}, [&] { return a->scene().FindComponent<NetProbe>() != nullptr; }));
  int refused = 0;
  // The handler is added before the first call is sent, so no refusal goes uncounted.
  na.refused.Add([&](int, const std::string&) { ++refused; });
  NetProbe* probe = a->scene().FindComponent<NetProbe>();
  // 7 KB calls: a player's 256 KiB share holds 37 of them.
  for (int i = 0; i < 45; ++i) {
    // Seven strings of 1000 bytes make 7000 bytes a call, plus a little for the name and number.
    // 256 KiB is 262144 bytes, and 262144 / 7000 is 37.4, so 37 calls fit and 45 - 37 = 8 are
    // refused.
    NetValues args{std::int32_t{i}};
    for (int k = 0; k < 7; ++k) args.push_back(std::string(1000, 'x'));
    // Alice is alone in the room, so nobody receives these calls now; the target makes the room
    // keep them for later joiners. The wait after every tenth call has a condition that is never
    // true, so it simply ticks Alice for 0.05 s.
    probe->view->RpcWithValues("RPCNote", RpcTarget::OthersBuffered, args);
    // clang-format 14 breaks the call before its arguments when a lambda is not the last one.
    // clang-format off
    if (i % 10 == 9) RunUntil({a.get()}, [] { return false; }, 0.05);
    // clang-format on
  }
  // clang-format off
  ASSERT_TRUE(RunUntil({a.get()}, [&] { return refused >= 8; }, 5.0)) << refused;
  // clang-format on
  EXPECT_EQ(refused, 8);
  auto b = MakeClient("Bob", port);
  NetClient& nb = b->Get<NetClient>();
  ASSERT_TRUE(ReachMaster(nb, {a.get(), b.get()}));
  nb.JoinRoom("bounds");
  ASSERT_TRUE(RunUntil({a.get(), b.get()}, [&] { return nb.InRoom() && b->scene().Name() == "Lobby"; }));
  EXPECT_EQ(nb.CurrentRoom()->PlayerCount(), 2);

  auto mallory = MakeClient("Mallory", port);
  // Only the "version" parameter is changed; the other values stay as MakeClient set them, and the
  // version passed to ConnectUsingSettings is still the plain one. The edited values must be set
  // back before connecting.
  AuthValues forged = mallory->Get<NetClient>().GetAuthValues();
  for (auto& [key, value] : forged.parameters) {
    if (key == "version") value = "1.10\n[00:00:00.000] [info] Account 1 created";
  }
  mallory->Get<NetClient>().SetAuthValues(forged);
  ASSERT_TRUE(mallory->Get<NetClient>().ConnectUsingSettings("1.10"));
  // The outcome of this wait is not asserted; the server's log line below is the proof of the
  // refusal.
  RunUntil({a.get(), b.get(), mallory.get()},
           [&] { return mallory->Get<NetClient>().State() == NetState::Disconnected; });
  std::string line;
  ASSERT_TRUE(server.ReadUntil("Login refused", &line));
  // The text after the break has to be on the same line as "Login refused". Were the break written
  // raw, the line would end at "1.10" and this search would fail.
  EXPECT_NE(line.find("1.10\\x0a[00:00:00.000] [info] Account 1 created"), std::string::npos) << line;
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
  RemoveDb(db);
}

// Two connections of one account against the live server (two windows on one
// preferences file): the matchmaker never seats the second beside the first, a join by
// name is refused with the reason, and another player still gets the older room.
TEST(ServerProcessTest, OneAccountPlaysInARoomOnce) {
  const std::string db = TempDb("gb_twins_");
  Child server({test::GasboundBinary(), "server", "--port", "0", "--db", db, "--log-level", "warning"});
  ASSERT_TRUE(server.Started());
  const std::uint16_t port = server.ListeningPort();
  ASSERT_NE(port, 0);
  auto first = MakeClient("Alice", port);
  auto second = MakeClient("Alice", port);  // the same token
  auto bob = MakeClient("Bob", port);
  NetClient& n1 = first->Get<NetClient>();
  NetClient& n2 = second->Get<NetClient>();
  NetClient& nb = bob->Get<NetClient>();
  std::vector<Client*> all{first.get(), second.get(), bob.get()};
  // The logins run one after another, but all three clients are ticked throughout, so those
  // already on the master server stay connected.
  for (NetClient* n : {&n1, &n2, &nb}) ASSERT_TRUE(ReachMaster(*n, all));
  // The rest of the test means something only if both connections really are one account.
  ASSERT_EQ(n1.UserId(), n2.UserId());
  RoomOptions options;
  options.customRoomProperties["ver"] = std::string("1.10");
  options.customRoomPropertiesForLobby = {"ver"};
  n1.CreateRoom("alices", options);
  ASSERT_TRUE(RunUntil(all, [&] { return n1.InRoom(); }));

  std::optional<int> randomFailed;
  n2.joinRandomFailed.Add([&](int code, const std::string&) { randomFailed = code; });
  n2.JoinRandomRoom(NetProperties{{"ver", std::string("1.10")}}, 0);
  // The wait ends on either outcome, so a wrong seating fails at the next line instead of running
  // into the time-out. "alices" is the one room there is, so a failed join means it was passed
  // over.
  ASSERT_TRUE(RunUntil(all, [&] { return randomFailed.has_value() || n2.InRoom(); }));
  EXPECT_FALSE(n2.InRoom());
  std::optional<std::string> byName;
  n2.joinRoomFailed.Add([&](int, const std::string& message) { byName = message; });
  n2.JoinRoom("alices");
  ASSERT_TRUE(RunUntil(all, [&] { return byName.has_value() || n2.InRoom(); }));
  EXPECT_EQ(byName.value_or(""), "This account already plays in that room (from another connection)");

  nb.JoinRandomRoom(NetProperties{{"ver", std::string("1.10")}}, 0);
  // Alice's count has to reach exactly 2, herself and Bob: her second connection must not have
  // taken a place.
  ASSERT_TRUE(RunUntil(all, [&] { return nb.InRoom() && n1.CurrentRoom()->PlayerCount() == 2; }));
  EXPECT_EQ(nb.CurrentRoom()->Name(), "alices");
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
  RemoveDb(db);
}

// Each case starts its own server with one bad flag added to arguments that are otherwise valid,
// so the refusal can come only from that flag.
TEST(ServerProcessTest, FlagsOutOfRangeAreRefusedWithAClearMessage) {
  struct Case {
    std::vector<std::string> flags;
    const char* says;
  };
  // The texts are matched as parts of a line, so some cases give the whole range and others only
  // its beginning. For --max-peers both ends are tried: 5000 lies above 4063, and 0 below 1.
  const Case cases[] = {
      {{"--max-peers", "5000"}, "--max-peers: 5000 is out of range: 1 to 4063"},
      {{"--max-peers", "0"}, "--max-peers: 0 is out of range"},
      {{"--max-rooms", "-1"}, "--max-rooms: -1 is out of range"},
      {{"--max-players", "300"}, "--max-players: 300 is out of range: 1 to 255"},
      {{"--rate", "0"}, "--rate: 0 is too small"},
      {{"--kept-kib-per-room", "10"}, "--kept-kib-per-room: 10 is out of range: 64 to 65536"},
      {{"--new-accounts-per-hour", "0"}, "--new-accounts-per-hour: 0 is out of range"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{test::GasboundBinary(), "server", "--port", "0", "--db", TempDb("gb_flags_")};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    Child server(args, true);
    std::string said;
    EXPECT_TRUE(server.ReadUntil(c.says, &said)) << c.says;
    EXPECT_NE(server.Wait(), 0) << c.says;
    // The database file must not exist, which shows that the flags are checked before the database
    // is opened.
    EXPECT_FALSE(std::filesystem::exists(TempDb("gb_flags_"))) << "nothing started: " << c.says;
  }
}

// The operator's view of a live server: addresses with connections and logins, a status
// line, "server full" told at once, and a health check that leaves no accounts behind.
TEST(ServerProcessTest, TheOperatorSeesWhoComesAndTheCheckLeavesNoTrace) {
  const std::string db = TempDb("gb_operator_");
  Child server(
      {test::GasboundBinary(), "server", "--port", "0", "--db", db, "--max-peers", "2", "--status-interval", "1"},
      true);
  ASSERT_TRUE(server.Started());
  const std::uint16_t port = server.ListeningPort();
  ASSERT_NE(port, 0);

  auto a = MakeClient("Alice", port);
  NetClient& na = a->Get<NetClient>();
  ASSERT_TRUE(ReachMaster(na, {a.get()}));
  EXPECT_TRUE(server.ReadUntil("(127.0.0.1:"));  // the login line names the address
  EXPECT_TRUE(server.ReadUntil("logged in as user"));
  EXPECT_TRUE(server.ReadUntil("Status: 0 rooms, 0 players, 1 connections"));

  // Twice the check, each with its two connections: the account count stays.
  auto accounts = [&] {
    auto service = server::AccountService::Open(db, "1.10");
    return service ? service->AccountCount() : -1;
  };
  const std::int64_t before = accounts();
  EXPECT_EQ(before, 1);
  auto b = MakeClient("Bob", port);
  NetClient& nb = b->Get<NetClient>();
  ASSERT_TRUE(ReachMaster(nb, {a.get(), b.get()}));
  // The server is full now: a third connection hears of it at once.
  auto c = MakeClient("Carol", port);
  NetClient& nc = c->Get<NetClient>();
  std::optional<DisconnectCause> cause;
  nc.disconnected.Add([&](DisconnectCause why) { cause = why; });
  const auto start = Clock::now();
  ASSERT_TRUE(nc.ConnectUsingSettings("1.10"));
  // clang-format off
  ASSERT_TRUE(RunUntil({a.get(), b.get(), c.get()}, [&] { return cause.has_value(); }, 3.0));
  // clang-format on
  EXPECT_EQ(*cause, DisconnectCause::ServerFull);
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.0) << "not a time-out";
  EXPECT_TRUE(server.ReadUntil("refused: the server is full"));
  EXPECT_TRUE(server.ReadUntil("refused: server full 1"));
  nb.Disconnect();
  RunUntil({a.get(), b.get()}, [&] { return nb.State() == NetState::Disconnected; });
  na.Disconnect();
  RunUntil({a.get()}, [&] { return na.State() == NetState::Disconnected; });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  for (int run = 0; run < 2; ++run) {
    Child check({test::GasboundBinary(), "server", "--check", "127.0.0.1:" + std::to_string(port)});
    const std::string verdict = check.ReadLine();
    EXPECT_EQ(check.Wait(), 0) << verdict;
  }
  EXPECT_EQ(accounts(), before + 1) << "Bob's account, none of the probe's";
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
  RemoveDb(db);
}

}  // namespace
}  // namespace gb::test

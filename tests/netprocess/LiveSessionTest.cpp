// A live `gasbound server` as an attacker meets it: what crosses the wire, what an old
// client is told, a flood from one host while another logs in, the server's key.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "common/ConstData.h"
#include "netprocess/CapturingRelay.h"
#include "netprocess/LiveServer.h"
#include "platform/engine/Client.h"
#include "platform/net/EnetLibrary.h"
#include "platform/net/NetClient.h"
#include "platform/net/session/Handshake.h"
#include "platform/prefs/FilePreferences.h"
#include "rules/RemoteCalls.h"
#include "support/ShellCommand.h"

namespace gb::test {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Collects a child's log lines with their arrival time, on a thread, until it exits.
class LogReader {
 public:
  explicit LogReader(Child& child)
      : thread_([this, &child] {
          for (std::string line = child.ReadLine(); !line.empty(); line = child.ReadLine()) {
            std::lock_guard lock(mutex_);
            lines_.push_back({Clock::now(), line});
          }
        }) {}
  ~LogReader() { thread_.join(); }
  struct Line {
    Clock::time_point at;
    std::string text;
  };
  std::vector<Line> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool Has(const std::string& fragment) const {
    for (const Line& l : Lines()) {
      if (l.text.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  std::thread thread_;
};

std::unique_ptr<Client> GameClientOf(const std::string& name, std::uint16_t port, const fs::path& profile,
                                     const std::string& token) {
  ClientOptions o;
  o.name = name;
  auto c = std::make_unique<Client>(o);
  c->Install<Preferences>(std::make_unique<FilePreferences>(profile));
  c->scenes().Register("Empty", [](Scene&) {});
  c->scenes().LoadSceneNow("Empty");
  NetClient& net = c->Get<NetClient>();
  net.UseServer("127.0.0.1", port);
  net.SetNickName(name);
  AuthValues auth;
  for (auto [k, v] : {std::pair<std::string, std::string>{"user", name},
                      {"pass", token},
                      {"version", "1.10"},
                      {"platform", "Linux"},
                      {"mode", "0"}}) {
    auth.AddAuthParameter(k, v);
  }
  net.SetAuthValues(auth);
  return c;
}

bool Tick(Client& c, const std::function<bool()>& done, double seconds = 5.0) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    c.Tick(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class LiveSessionTest : public LiveServerTest {
 protected:
  fs::path dir = fs::temp_directory_path() / ("gb_live_session_" + std::to_string(getpid()));
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    LiveServerTest::TearDown();
    fs::remove_all(dir);
  }
};

// Everything of a match crosses the wire sealed: the datagrams between the bots of a match
// (its first 20 s of play, to keep the test short) and a player logging in beside them and
// the server hold none of the protocol's words, names or secrets.
TEST_F(LiveSessionTest, AMatchsTrafficHoldsNoTokenNicknameCallOrSceneName) {
  Start({"--log-level", "warning"});
  CapturingRelay relay(port);
  const std::string where = "127.0.0.1:" + std::to_string(relay.Port());
  Child match({GasboundBinary(), "match", "--server", where, "--players", "2", "--countdown", "1", "--zone-delay", "0",
               "--zone-speed", "100", "--bound", "20"});
  ASSERT_TRUE(match.Started());
  const std::string token = "capture-token-5f1e0c9a2b7d4e36";
  auto player = GameClientOf("CaptureNick", relay.Port(), dir / "player", token);
  NetClient& net = player->Get<NetClient>();
  ASSERT_TRUE(net.ConnectUsingSettings("1.10"));
  ASSERT_TRUE(Tick(*player, [&] { return net.State() == NetState::ConnectedToMaster; }));
  RoomOptions hidden;
  hidden.isVisible = false;
  ASSERT_TRUE(net.CreateRoom("capture-room-name", hidden));
  ASSERT_TRUE(Tick(*player, [&] { return net.InRoom(); }));
  net.Disconnect();
  Tick(*player, [&] { return net.State() == NetState::Disconnected; });

  std::string json;
  for (std::string part = match.ReadLine(); !part.empty(); part = match.ReadLine()) json += part;
  match.Wait(120.0);
  ASSERT_NE(json.find("\"levelHash\""), std::string::npos) << "the match did not start: " << json;

  const std::vector<std::string> datagrams = relay.Datagrams();
  std::size_t bytes = 0;
  for (const std::string& d : datagrams) bytes += d.size();
  EXPECT_GT(bytes, 20'000u) << "the relay carried the match";
  const std::string_view words[] = {"capture-token-5f1e0c9a2b7d4e36",
                                    "CaptureNick",
                                    "capture-room-name",
                                    "Bot01",
                                    "Bot02",
                                    "PrepareRoom",
                                    "GameRoom",
                                    calls::prepare::StartGame::kName,
                                    calls::character::Hit::kName,
                                    calls::gun::FireProjectile::kName,
                                    calls::match::DangerRoom::kName,
                                    ConstData::PlayerResource,
                                    "platform",
                                    "version"};
  for (std::string_view word : words) {
    std::size_t found = 0;
    for (const std::string& d : datagrams) found += d.find(word) != std::string::npos ? 1 : 0;
    EXPECT_EQ(found, 0u) << "'" << word << "' crossed the wire in the clear";
  }
}

// A client of the plain protocol (the last version before sealing) logs in at once, in the
// clear; it is told why it cannot, in its own format, and nothing more is said.
TEST_F(LiveSessionTest, AnOldClientIsToldTheVersionsAndANewerOneToo) {
  Start();
  EnetClientTransport old("127.0.0.1", port, 3000);
  ASSERT_TRUE(old.Connect());
  std::vector<TransportEvent> events;
  std::vector<std::vector<std::uint8_t>> got;
  bool closed = false;
  const auto end = Clock::now() + std::chrono::seconds(3);
  while (!closed && Clock::now() < end) {
    events.clear();
    old.Poll(events);
    for (auto& e : events) {
      if (e.type == TransportEvent::Type::Connected) {
        std::vector<std::uint8_t> hello;
        wire::Encode(wire::Hello{"1.10", "Alice", 1, {{"user", "Alice"}, {"pass", "t"}, {"version", "1.10"}}}, hello);
        hello[2] = 2;
        old.Send(wire::Channel::Reliable, hello);
        old.Flush();
      }
      if (e.type == TransportEvent::Type::Data) got.push_back(e.data);
      if (e.type == TransportEvent::Type::Disconnected) closed = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(closed);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_GT(got[0].size(), 4u);
  EXPECT_EQ(got[0][2], 2) << "in the old client's own framing";
  EXPECT_EQ(got[0][3], static_cast<std::uint8_t>(wire::Kind::AuthFailed));
  const std::string text(got[0].begin() + 6, got[0].end());
  EXPECT_EQ(text, "wrong version (client 2, server " + std::to_string(wire::kProtocolVersion) + ")");

  session::SealedClientTransport newer(std::make_unique<EnetClientTransport>("127.0.0.1", port, 3000), "x",
                                       std::nullopt, 9);
  ASSERT_TRUE(newer.Connect());
  std::optional<TransportEvent> ended;
  const auto end2 = Clock::now() + std::chrono::seconds(3);
  while (!ended && Clock::now() < end2) {
    events.clear();
    newer.Poll(events);
    for (auto& e : events) {
      if (e.type == TransportEvent::Type::Disconnected) ended = e;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->ending, TransportEvent::Ending::WrongVersion);
  EXPECT_EQ(ended->reason, "wrong version (client 9, server " + std::to_string(wire::kProtocolVersion) + ")");
}

// One host opens ENet connections as fast as it can; another logs in, makes a room and
// plays on meanwhile, and the log says so once a second, not once a connection.
TEST_F(LiveSessionTest, OneHostsFloodLeavesOthersInAndTheLogAtALineASecond) {
  Start({}, true);
  LogReader log(*server);
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> attempts{0};
  const double floodSeconds = 4.0;
  std::thread flood([&] {
    EnetLibrary library;
    ENetAddress from{};
    enet_address_set_host_ip(&from, "127.0.0.2");
    ENetHost* host = enet_host_create(&from, 1024, 2, 0, 0);
    ASSERT_NE(host, nullptr) << "cannot bind 127.0.0.2";
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = port;
    const auto end = Clock::now() + std::chrono::duration<double>(floodSeconds);
    while (!stop && Clock::now() < end && attempts < 200'000) {
      if (enet_host_connect(host, &to, 2, 0) == nullptr) {
        // Every slot of ours is trying: start them all over, as a flooder does.
        for (std::size_t i = 0; i < host->peerCount; ++i) enet_peer_reset(&host->peers[i]);
        continue;
      }
      if (++attempts % 64 == 0) {
        enet_host_flush(host);
        ENetEvent e;
        while (enet_host_service(host, &e, 0) > 0) {
          if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        }
      }
    }
    enet_host_destroy(host);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto floodStart = Clock::now();
  // In the middle of it, a player from another host gets in and plays.
  {
    WirePeer alice(port);
    EXPECT_TRUE(alice.Login("alice-token", "alice")) << "locked out by another host's flood";
    EXPECT_TRUE(alice.CreateRoom("during-the-flood"));
  }
  flood.join();
  const auto floodEnd = Clock::now();
  EXPECT_GT(attempts.load(), 5'000u) << "the flood was a flood";
  // Right after it, too.
  WirePeer bob(port);
  EXPECT_TRUE(bob.Login("bob-token", "bob")) << "locked out after another host's flood";
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  server->Signal(SIGTERM);
  server->Wait();
  std::size_t during = 0, summaries = 0;
  for (const LogReader::Line& l : log.Lines()) {
    if (l.at < floodStart || l.at > floodEnd) continue;
    ++during;
    if (l.text.find("Refused in the last") != std::string::npos) ++summaries;
  }
  const double seconds = std::chrono::duration<double>(floodEnd - floodStart).count();
  EXPECT_LE(summaries, static_cast<std::size_t>(seconds) + 2);
  // Alice's own lines (login, account, room) beside the summaries.
  EXPECT_LE(during, static_cast<std::size_t>(seconds) + 8) << "the log grew with the flood";
  EXPECT_TRUE(log.Has("connection attempts dropped")) << "the flood was refused at the door";
  EXPECT_TRUE(log.Has("most from 127.0.0.2"));
}

TEST_F(LiveSessionTest, TheCheckKeepsTheServersKeyAndRefusesAChangedOneWithItsFingerprints) {
  const std::string keyA = (dir / "a.key").string(), keyB = (dir / "b.key").string();
  auto fingerprint = [&](const std::string& key) {
    const ShellResult r = RunShell(ShellQuote(GasboundBinary()) + " server --fingerprint --key " + ShellQuote(key));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output.substr(0, r.output.find('\n'));
  };
  const std::string a = fingerprint(keyA), b = fingerprint(keyB);
  ASSERT_EQ(a.size(), 39u) << a;
  EXPECT_NE(a, b);
  EXPECT_EQ(fingerprint(keyA), a) << "the key stays";
  struct stat st {};
  ASSERT_EQ(::stat(keyA.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string profile = "XDG_CONFIG_HOME=" + ShellQuote((dir / "operator").string()) + " ";
  auto check = [&](std::uint16_t p, const std::string& extra) {
    return RunShell("env " + profile + ShellQuote(GasboundBinary()) + " server --check 127.0.0.1:" + std::to_string(p) +
                    extra);
  };
  // The start names the key's fingerprint, before it listens.
  server = std::make_unique<Child>(
      std::vector<std::string>{GasboundBinary(), "server", "--port", "0", "--db", db, "--key", keyA}, true);
  std::string line;
  ASSERT_TRUE(server->ReadUntil("fingerprint", &line));
  EXPECT_NE(line.find(a), std::string::npos) << line;
  const std::uint16_t first = server->ListeningPort();
  ASSERT_NE(first, 0);
  const ShellResult ok = check(first, "");
  EXPECT_EQ(ok.exitCode, 0) << ok.output;
  server->Signal(SIGTERM);
  server->Wait();
  server.reset();

  server = std::make_unique<Child>(
      std::vector<std::string>{GasboundBinary(), "server", "--port", std::to_string(first), "--db", db, "--key", keyB});
  ASSERT_EQ(server->ListeningPort(), first);
  const ShellResult refused = check(first, "");
  EXPECT_EQ(refused.exitCode, 1);
  for (const std::string& part : {"127.0.0.1:" + std::to_string(first), a, b, std::string("--trust-new-key")}) {
    EXPECT_NE(refused.output.find(part), std::string::npos) << part << " not in: " << refused.output;
  }
  EXPECT_EQ(check(first, " --trust-new-key").exitCode, 0);
  EXPECT_EQ(check(first, "").exitCode, 0) << "the new key is kept";
}

}  // namespace
}  // namespace gb::test

#pragma once
// A live `gasbound server` for one test (its own process, real ENet, its own account
// database) and the hand-driven peers and messages the live tests send it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "netprocess/WirePeer.h"
#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"

namespace gb::test {

inline std::string TempDbPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".db")).string();
}

// The resident memory, in KiB, of the process whose command line holds `marker` (the
// server's database path, unique to the test); -1 when there is none.
inline long ResidentKiB(const std::string& marker) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream cmdline(entry.path() / "cmdline");
    std::stringstream all;
    all << cmdline.rdbuf();
    if (all.str().find(marker) == std::string::npos) continue;
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
  }
  return -1;
}

// A kept call of about 7 KB, under the server's 8 KB message limit.
inline wire::Rpc BigCall(std::uint32_t view, std::uint32_t epoch, int i) {
  wire::Rpc call;
  call.epoch = epoch;
  call.viewId = view;
  call.audience = static_cast<std::uint8_t>(wire::RpcAudience::OthersBuffered);
  call.name = "RPCNote";
  call.args.push_back(std::int32_t{i});
  for (int k = 0; k < 7; ++k) call.args.push_back(std::string(1000, 'x'));
  return call;
}

inline wire::Instantiate Creation(const WirePeer& peer, std::uint32_t sequence) {
  wire::Instantiate m;
  m.epoch = peer.epoch;
  m.viewId = peer.OwnViewId(sequence);
  m.prefab = "Probe";
  return m;
}

// Sends `count` big kept calls on a new object of `peer`'s own; returns how many the
// server took (the rest it refused and told).
inline int SendBigCalls(WirePeer& peer, std::uint32_t sequence, int count) {
  peer.Send(Creation(peer, sequence));
  const int refusedBefore = peer.Count<wire::Refused>();
  for (int i = 0; i < count; ++i) peer.Send(BigCall(peer.OwnViewId(sequence), peer.epoch, i));
  peer.PollFor(0.3);
  return count - (peer.Count<wire::Refused>() - refusedBefore);
}

class LiveServerTest : public ::testing::Test {
 protected:
  // The log goes to the pipe only when asked: a test that does not read it would stall
  // the server once the pipe is full.
  void Start(std::vector<std::string> flags = {}, bool with_log = false) {
    std::vector<std::string> args{test::GasboundBinary(), "server", "--port", "0", "--db", db};
    args.insert(args.end(), flags.begin(), flags.end());
    server = std::make_unique<Child>(args, with_log);
    port = server->ListeningPort();
    ASSERT_NE(port, 0);
  }
  void TearDown() override {
    if (server) {
      server->Signal(SIGTERM);
      server->Wait();
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db + suffix);
  }
  std::unique_ptr<WirePeer> Peer(const std::string& token) {
    auto p = std::make_unique<WirePeer>(port);
    EXPECT_TRUE(p->Login(token, token)) << token;
    return p;
  }

  std::string db = TempDbPath("gb_live_");
  std::unique_ptr<Child> server;
  std::uint16_t port = 0;
};

}  // namespace gb::test

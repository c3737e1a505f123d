// Fuzz target: the room server's state machine. Four peers connect, log in, make and join
// rooms and send whatever the input picks (creations, calls, streams, ownership, destroys,
// scene loads, property changes, leaves, raw bytes) about their own and the others'
// objects, current and stale scenes, in any order. The server must not crash, must send
// only packets that decode, and must keep every room within its limits.
// sources: server/AccountService.cpp server/RoomServer.cpp server/Room.cpp
// sources: server/GameRoomPlugin.cpp server/ServerCounters.cpp src/platform/net/wire/Codec.cpp
// sources: src/platform/net/NetValue.cpp src/common/Printable.cpp src/common/Log.cpp
// sources: server/RoomStreams.cpp server/SqliteAccountStore.cpp server/PostgresAccountStore.cpp
// sources: server/PostgresSchema.cpp server/PgConnection.cpp server/Cluster.cpp
// sources: server/ConnectToken.cpp src/platform/net/wire/StreamsView.cpp
// flags: -DSPDLOG_SHARED_LIB -DSPDLOG_COMPILED_LIB -DSPDLOG_FMT_EXTERNAL
// flags: -I/usr/include/postgresql
// flags: -lspdlog -lsodium -lsqlite3 -lpq -pthread
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "common/Log.h"
#include "platform/net/wire/Codec.h"
#include "server/RoomServer.h"

namespace {

using namespace gb;

constexpr int kPeers = 4;

// What the server told each peer, as far as the next message needs it.
struct PeerView {
  bool connected = false;
  int number = 0;
  std::uint32_t epoch = 0;
};

void Check(bool ok) {
  if (!ok) std::abort();
}

class Output final : public server::ServerOutput {
 public:
  PeerView peers[kPeers + 1];
  void Send(PeerId peer, wire::Channel, std::span<const std::uint8_t> packet) override {
    Check(packet.size() <= wire::kMaxPacketBytes);
    std::vector<std::span<const std::uint8_t>> parts;
    if (wire::IsBundle(packet)) {
      Check(wire::SplitBundle(packet, parts));
    } else {
      parts.push_back(packet);
    }
    for (auto part : parts) {
      const wire::Decoded d = wire::Decode(part);
      Check(d.status == wire::DecodeStatus::Ok);
      if (peer < 1 || peer > kPeers) continue;
      if (const auto* j = std::get_if<wire::Joined>(&d.message)) {
        peers[peer].number = j->localNumber;
        peers[peer].epoch = j->epoch;
      }
      if (const auto* l = std::get_if<wire::LoadScene>(&d.message)) peers[peer].epoch = l->epoch;
      if (std::holds_alternative<wire::Left>(d.message)) peers[peer].number = 0;
    }
  }
  void Disconnect(PeerId peer) override {
    if (peer >= 1 && peer <= kPeers) peers[peer] = PeerView{};
  }
};

// Reads the input byte by byte; zeros once it is used up.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::vector<std::uint8_t> Bytes(std::size_t n) {
    std::vector<std::uint8_t> out;
    while (n-- > 0 && More()) out.push_back(Byte());
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const char* const kNames[] = {"a", "b", "", "Lobby", "GameRoomPluginV1"};

// A view id the message is about: one of the sender's own, another player's, a scene
// view, or any number.
std::uint32_t ViewId(Input& in, const Output& out) {
  const std::uint8_t pick = in.Byte();
  const int owner = out.peers[1 + pick % kPeers].number;
  switch ((pick >> 2) % 4) {
    case 0: return wire::MakeViewId(owner, 1 + (pick >> 4) % 3);
    case 1: return 1 + (pick >> 4) % 3;  // scene views
    case 2: return wire::MakeViewId(1 + (pick >> 4) % 6, 1);
    default: return static_cast<std::uint32_t>(pick) * 0x01010101u;
  }
}

NetValues Values(Input& in) {
  NetValues v;
  const int n = in.Byte() % 4;
  for (int i = 0; i < n; ++i) {
    switch (in.Byte() % 4) {
      case 0: v.push_back(std::int32_t{in.Byte()}); break;
      case 1: v.push_back(std::string(in.Byte() * 8u, 'x')); break;
      case 2: v.push_back(Vec3(1.0f, 2.0f, 3.0f)); break;
      default: v.push_back(true); break;
    }
  }
  return v;
}

NetProperties Props(Input& in) {
  NetProperties p;
  const int n = in.Byte() % 5;
  for (int i = 0; i < n; ++i) p["k" + std::to_string(in.Byte() % 80)] = std::string(in.Byte() * 16u, 'p');
  return p;
}

std::vector<std::uint8_t> MessageFor(Input& in, const PeerView& me, const Output& out) {
  std::vector<std::uint8_t> bytes;
  const std::uint8_t kind = in.Byte();
  const std::uint32_t epoch = (kind & 0x80) != 0 ? me.epoch + 1 : me.epoch;
  auto encode = [&](const auto& m) { wire::Encode(m, bytes); };
  switch (kind % 16) {
    case 0: encode(wire::Hello{"1.10", "n", 1, {}}); break;
    case 1: {
      wire::CreateRoom c;
      c.name = kNames[in.Byte() % 5];
      c.maxPlayers = in.Byte() % 4;
      c.props = Props(in);
      if (in.Byte() % 2 == 0) c.plugins = {"GameRoomPluginV1"};
      encode(c);
      break;
    }
    case 2: encode(wire::JoinRoom{kNames[in.Byte() % 5]}); break;
    case 3: encode(wire::JoinRandom{Props(in), 0}); break;
    case 4: encode(wire::LeaveRoom{}); break;
    case 5: encode(wire::SetNickname{std::string(in.Byte() % 70, 'n')}); break;
    case 6: encode(wire::SetRoomProps{Props(in), in.Byte() % 2 == 0, false, false, true}); break;
    case 7: encode(wire::LoadScene{0, kNames[in.Byte() % 5], epoch}); break;
    case 8: {
      wire::Instantiate m;
      m.epoch = epoch;
      m.viewId = ViewId(in, out);
      m.roomObject = in.Byte() % 2 == 0;
      m.prefab = "Probe";
      m.data = Values(in);
      encode(m);
      break;
    }
    case 9: encode(wire::Destroy{0, epoch, ViewId(in, out)}); break;
    case 10: encode(wire::Ownership{0, epoch, ViewId(in, out), out.peers[1 + in.Byte() % kPeers].number}); break;
    case 11: {
      wire::Rpc m;
      m.epoch = epoch;
      m.viewId = ViewId(in, out);
      m.audience = in.Byte() % 5;
      m.name = "RPCNote";
      m.args = Values(in);
      encode(m);
      break;
    }
    case 12: {
      wire::Streams m;
      m.epoch = epoch;
      m.sequence = in.Byte();
      const int n = in.Byte() % 3;
      for (int i = 0; i < n; ++i) m.entries.push_back(wire::StreamEntry{ViewId(in, out), Values(in)});
      encode(m);
      break;
    }
    case 13: encode(wire::Ping{in.Byte()}); break;
    default: bytes = in.Bytes(in.Byte() % 32); break;  // raw: whatever the decoder makes of it
  }
  return bytes;
}

void CheckRooms(const server::RoomServer& s, const server::KeptLimits& limits) {
  for (const char* name : kNames) {
    const server::Room* room = s.FindRoom(name);
    if (room == nullptr) continue;
    Check(!room->Empty());
    Check(room->FindPlayer(room->Master()) != nullptr);
    Check(room->Cache().size() <= limits.messages);
    Check(room->KeptBytes() <= limits.bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    log::SetPrintLevel(LogLevel::Error);
    return true;
  }();
  (void)quiet;
  Output out;
  server::ServerConfig config;
  // Small allowances, so that inputs reach them.
  config.kept = server::KeptLimits{16, 4096, 6, 2048};
  config.maxRooms = 3;
  config.maxPlayersPerRoom = 3;
  server::RoomServer s(config, nullptr, out);
  Input in(data, size);
  double now = 0.0;
  while (in.More()) {
    const std::uint8_t step = in.Byte();
    const PeerId peer = 1 + step % kPeers;
    now += 0.01 * (step >> 5);
    PeerView& me = out.peers[peer];
    if (!me.connected || (step & 0x10) != 0) {
      if (me.connected) {
        s.OnDisconnect(peer, now);
        me = PeerView{};
      } else {
        s.OnConnect(peer, now, "10.0.0." + std::to_string(peer) + ":1");
        me.connected = true;
        // Logged in at once: the rest of the input reaches the rooms.
        std::vector<std::uint8_t> hello;
        wire::Encode(wire::Hello{"1.10", "n", 1, {}}, hello);
        s.OnPacket(peer, hello, now);
      }
      continue;
    }
    const std::vector<std::uint8_t> packet = MessageFor(in, me, out);
    s.OnPacket(peer, packet, now);
    if ((step & 0x08) != 0) s.FlushBundles();
    CheckRooms(s, config.kept);
  }
  s.FlushBundles();
  s.CloseAll();
  return 0;
}

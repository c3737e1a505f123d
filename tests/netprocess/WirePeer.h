#pragma once
// WirePeer: a hand-driven client of a live `gasbound server` over ENet. It speaks the wire
// protocol itself, so a test can send what the client library never would (floods,
// other players' objects, junk) and read every message the server sends back. Its link is
// sealed as the game's is (any server key will do: the test started the server).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/EnetClientTransport.h"
#include "platform/net/session/SealedClientTransport.h"
#include "platform/net/wire/Codec.h"
#include "support/DecodedInbox.h"

namespace gb::test {

class WirePeer : public DecodedInbox {
 public:
  explicit WirePeer(std::uint16_t port, std::uint32_t timeout_ms = 5000)
      : transport_(std::make_unique<session::SealedClientTransport>(
            std::make_unique<EnetClientTransport>("127.0.0.1", port, timeout_ms), "127.0.0.1:" + std::to_string(port),
            std::nullopt)) {
    transport_->Connect();
  }
  // Says goodbye, so the server frees the slot at once instead of timing the peer out.
  ~WirePeer() { transport_->Disconnect(); }
  WirePeer(const WirePeer&) = delete;
  WirePeer& operator=(const WirePeer&) = delete;

  template <class M>
  void Send(const M& m, wire::Channel channel = wire::Channel::Reliable) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(wire::Encode(m, bytes));
    SendBytes(bytes, channel);
  }
  void SendBytes(const std::vector<std::uint8_t>& bytes, wire::Channel channel = wire::Channel::Reliable) {
    transport_->Send(channel, bytes);
    transport_->Flush();
  }
  // Reads what arrived (keeping the room number and scene epoch), when `reading`; a peer
  // that stops reading also stops acknowledging, like a client that went quiet.
  void Poll() {
    std::vector<TransportEvent> events;
    transport_->Poll(events);
    for (auto& e : events) {
      if (e.type == TransportEvent::Type::Connected) connected = true;
      if (e.type == TransportEvent::Type::Disconnected) {
        disconnected = true;
        closeReason = e.closeReason;
      }
      if (e.type != TransportEvent::Type::Data) continue;
      bytesIn += e.data.size();
      std::vector<std::span<const std::uint8_t>> parts;
      if (wire::IsBundle(e.data) && wire::SplitBundle(e.data, parts)) {
        for (auto part : parts) Take(wire::Decode(part));
      } else {
        Take(wire::Decode(e.data));
      }
    }
  }
  // Polls for about `seconds` of real time.
  void PollFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  template <class F>
  bool PollUntil(F done, double seconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Logs in with the game's custom authentication; true once the server said yes.
  bool Login(const std::string& token, const std::string& nickname = "Mallory", const std::string& version = "1.10",
             const std::string& platform = "Linux") {
    if (!PollUntil([&] { return connected || disconnected; })) return false;
    wire::Hello h;
    h.gameVersion = version;
    h.nickname = nickname;
    h.authType = 1;
    h.authParams = {{"user", nickname}, {"pass", token}, {"version", version}, {"platform", platform}, {"mode", "0"}};
    Send(h);
    return PollUntil([&] { return Count<wire::AuthOk>() > 0 || Count<wire::AuthFailed>() > 0 || disconnected; }) &&
           Count<wire::AuthOk>() > 0;
  }
  bool CreateRoom(const std::string& name) {
    wire::CreateRoom c;
    c.name = name;
    return AwaitJoin([&] { Send(c); });
  }
  bool JoinRoom(const std::string& name) {
    return AwaitJoin([&] { Send(wire::JoinRoom{name}); });
  }
  // Sends what `send` sends; true once the room was joined, false on "operation failed".
  template <class F>
  bool AwaitJoin(F send) {
    const int joined = Count<wire::Joined>();
    const int failed = Count<wire::OperationFailed>();
    send();
    return PollUntil([&] { return Count<wire::Joined>() > joined || Count<wire::OperationFailed>() > failed; }) &&
           Count<wire::Joined>() > joined;
  }
  // The first id of this player's own range of view ids.
  std::uint32_t OwnViewId(std::uint32_t sequence) const { return wire::MakeViewId(number, sequence); }

  bool connected = false;
  bool disconnected = false;
  // The server's disconnect data (a wire::CloseReason).
  std::uint32_t closeReason = 0;
  int number = 0;
  std::uint32_t epoch = 0;
  std::size_t bytesIn = 0;

 private:
  void Take(wire::Decoded d) {
    if (auto* j = std::get_if<wire::Joined>(&d.message)) {
      number = j->localNumber;
      epoch = j->epoch;
    }
    if (auto* l = std::get_if<wire::LoadScene>(&d.message)) epoch = l->epoch;
    received.push_back(std::move(d));
  }
  std::unique_ptr<ClientTransport> transport_;
};

}  // namespace gb::test

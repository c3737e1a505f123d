#pragma once
// A hand-driven client for trust tests: speaks the wire protocol directly, so it can send
// what the client library never would (forged senders, other players' objects, junk).
#include <memory>
#include <string>
#include <vector>

#include "platform/net/LoopbackNetwork.h"
#include "platform/net/wire/Codec.h"
#include "support/DecodedInbox.h"
#include "support/RoomFixture.h"

namespace gb::test {

class RawPeer : public DecodedInbox {
 public:
  explicit RawPeer(LoopbackNetwork& network, const std::string& address = "")
      : transport_(network.CreateClient(address)) {
    transport_->Connect();
  }

  template <class M>
  void Send(const M& m, wire::Channel channel = wire::Channel::Reliable) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(wire::Encode(m, bytes));
    SendBytes(bytes, channel);
  }
  void SendBytes(const std::vector<std::uint8_t>& bytes, wire::Channel channel = wire::Channel::Reliable) {
    transport_->Send(channel, bytes);
  }
  // Reads what arrived; keeps track of the room number and scene epoch.
  void Poll() {
    std::vector<TransportEvent> events;
    transport_->Poll(events);
    for (auto& e : events) {
      if (e.type == TransportEvent::Type::Disconnected) disconnected = true;
      if (e.type != TransportEvent::Type::Data) continue;
      if (e.channel == wire::Channel::Reliable) ++reliableReceived;
      wire::Decoded d = wire::Decode(e.data);
      if (auto* j = std::get_if<wire::Joined>(&d.message)) {
        number = j->localNumber;
        epoch = j->epoch;
      }
      if (auto* l = std::get_if<wire::LoadScene>(&d.message)) epoch = l->epoch;
      received.push_back(std::move(d));
    }
  }
  void Login(const std::string& version = "1.10", const std::string& token = "raw-token") {
    wire::Hello h;
    h.gameVersion = version;
    h.nickname = "Mallory";
    h.authType = 1;
    h.authParams = {{"user", "Mallory"}, {"pass", token}, {"version", version}, {"platform", "Linux"}, {"mode", "0"}};
    Send(h);
  }

  // Drops the connection as a lost link does (the server is not told).
  void Cut() { transport_->Cut(); }

  int number = 0;
  std::uint32_t epoch = 0;
  bool disconnected = false;
  std::uint64_t reliableReceived = 0;

 private:
  std::unique_ptr<ClientTransport> transport_;
};

// Steps the room for `seconds` in frames of 20 ms, the peer reading after each.
inline void StepWith(RoomFixture& room, RawPeer& peer, float seconds) {
  for (float t = 0; t < seconds; t += 0.02f) {
    room.Step(0.02f);
    peer.Poll();
  }
}

// Logs the peer in and seats it by a random join into a room of 20, as the game asks.
inline void JoinRandomRoom(RoomFixture& room, RawPeer& peer) {
  peer.Login();
  StepWith(room, peer, 0.1f);
  peer.Send(wire::JoinRandom{{{"ver", std::string("1.10")}}, 20});
  StepWith(room, peer, 0.2f);
}

}  // namespace gb::test

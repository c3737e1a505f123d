#pragma once
// The server end over ENet (UDP), bound to one address. Refuses packets over the larger of
// max_incoming_bytes and the protocol's packet limit at the ENet level, so a peer cannot
// make the server buffer more. Connection attempts are screened per host (HostAdmission)
// in ENet's intercept hook, before ENet gives them a peer slot or walks its slots for
// them: a flooding host's attempts are dropped there, unanswered, and cost a hash lookup.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/net/EnetLibrary.h"
#include "platform/net/HostAdmission.h"
#include "platform/net/Transport.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace gb {

class EnetServerTransport final : public ServerTransport {
 public:
  EnetServerTransport() = default;
  ~EnetServerTransport() override;

  // The most connections ENet can hold beside the spare slots Bind adds.
  static constexpr std::size_t kSpareSlots = 32;
  static constexpr std::size_t kMaxPeers = 4095 - kSpareSlots;
  // False (and a logged reason) when the address cannot be bound.
  bool Bind(const std::string& address, std::uint16_t port, std::size_t max_peers, std::size_t max_incoming_bytes);
  std::uint16_t Port() const;

  void Poll(std::vector<TransportEvent>& out, int timeout_ms) override;
  void Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) override;
  void SendToMany(std::span<const PeerId> peers, wire::Channel channel, std::span<const std::uint8_t> packet) override;
  std::size_t QueuedBytes(PeerId peer) const override;
  void Flush() override;
  void Disconnect(PeerId peer) override;
  void Close(PeerId peer, wire::CloseReason reason) override;
  Undelivered Abandon(PeerId peer) override;
  bool Backlogged() const override { return backlogged_; }
  // Disconnects every peer (telling them the server shuts down) and waits up to
  // timeout_ms for them to acknowledge.
  void DisconnectAll(int timeout_ms);

  void SetAdmission(const AdmissionLimits& limits) { admission_.SetLimits(limits); }
  const HostAdmission::Counters& AdmissionTotals() const { return admission_.Totals(); }
  // Refusals since the last call, with the host that had the most as text.
  struct AdmissionReport {
    std::uint64_t refused = 0;
    std::size_t hosts = 0;
    std::string topHost;
    std::uint64_t topRefused = 0;
  };
  AdmissionReport TakeAdmissionReport();
  // Called from ENet's intercept hook with the datagram just read: false drops it.
  bool Screen();

 private:
  void Take(_ENetEvent& event, std::vector<TransportEvent>& out);
  int Service(_ENetEvent& event, int timeout_ms);
  void Recount(double now);
  // Peers that fell silent are abandoned and reported as lost links, with what they had
  // not acknowledged.
  void FindSilentPeers(std::vector<TransportEvent>& out);
  EnetLibrary library_;
  _ENetHost* enet_ = nullptr;
  PeerId nextPeer_ = 1;
  // Hashed: every send looks its peer up, among thousands.
  std::unordered_map<PeerId, _ENetPeer*> peers_;
  // ENet time of each connection (its peer's last-heard time is 0 until it acknowledges).
  std::unordered_map<PeerId, std::uint32_t> connectedAt_;
  std::uint32_t lastSilenceCheck_ = 0;
  std::unordered_set<PeerId> silent_;
  // Something was sent since the last flush.
  bool queued_ = false;
  bool backlogged_ = false;
  HostAdmission admission_;
  double lastRecount_ = -1.0;
};

}  // namespace gb

#pragma once
// HostAdmission: which connection attempts a server takes, host by host, decided before
// the transport spends anything on them (ENet would give each a peer slot, walk all its
// slots for it and answer it). Per host:
//   a budget of new connections (a burst, then a steady rate a second);
//   slots: connections at once, the half-open ones included;
//   pending: connections still in the transport's handshake.
// One host over its budget is refused without touching anyone else's. The transport
// tells it of every attempt, and now and then recounts what it really holds (a half-open
// connection that times out leaves without an event), so the counts never drift far.
// Refusals are counted, in total and per host since the last report, for a summary line.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace gb {

struct AdmissionLimits {
  double newPerSecond = 10.0;
  double newBurst = 40.0;
  int slotsPerHost = 64;
  int pendingPerHost = 32;
};

class HostAdmission {
 public:
  enum class Verdict { Admit, TooFast, NoSlot, TooManyPending };
  // Hosts remembered at most; past that, hosts that hold nothing are forgotten, and a new
  // host is refused only while every remembered one holds something.
  static constexpr std::size_t kMaxHosts = 16384;

  explicit HostAdmission(AdmissionLimits limits = {}) : limits_(limits) {}
  void SetLimits(const AdmissionLimits& limits) { limits_ = limits; }
  const AdmissionLimits& Limits() const { return limits_; }

  // `host` is the address's IPv4 number as the transport holds it.
  Verdict Attempt(std::uint32_t host, double now);

  // A recount: Begin, then Hold once per connection the transport holds, then End.
  void BeginRecount();
  void Hold(std::uint32_t host, bool pending);
  void EndRecount();

  struct Counters {
    std::uint64_t admitted = 0;
    std::uint64_t tooFast = 0;
    std::uint64_t noSlot = 0;
    std::uint64_t tooManyPending = 0;
    std::uint64_t Refused() const { return tooFast + noSlot + tooManyPending; }
  };
  const Counters& Totals() const { return totals_; }

  // Refusals since the last report: how many, from how many hosts, and the host that had
  // the most.
  struct Report {
    std::uint64_t refused = 0;
    std::size_t hosts = 0;
    std::uint32_t topHost = 0;
    std::uint64_t topRefused = 0;
  };
  Report TakeReport();
  std::size_t HostsKnown() const { return hosts_.size(); }

 private:
  struct Host {
    double tokens = 0.0;
    double at = -1.0;
    int slots = 0;
    int pending = 0;
    std::uint64_t refusedSinceReport = 0;
  };
  Host* Find(std::uint32_t host, double now);
  Verdict Refuse(Host& h, Verdict why);

  AdmissionLimits limits_;
  std::unordered_map<std::uint32_t, Host> hosts_;
  Counters totals_;
  std::uint64_t refusedSinceReport_ = 0;
};

}  // namespace gb

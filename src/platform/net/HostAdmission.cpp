/*
 * Screens connection attempts with a token bucket and two occupancy counts per host. Attempt finds
 * or creates the host's entry, refills its tokens for the time passed, then either takes a token,
 * a slot and a pending place or counts a refusal. Nothing here lowers the occupancy counts one by
 * one: the caller rebuilds them with BeginRecount, a Hold per connection and EndRecount.
 * TakeReport drains the refusals gathered since its last call.
 */
#include "platform/net/HostAdmission.h"

#include <algorithm>

namespace gb {

HostAdmission::Host* HostAdmission::Find(std::uint32_t host, double now) {
  auto it = hosts_.find(host);
  if (it != hosts_.end()) return &it->second;
  if (hosts_.size() >= kMaxHosts) {
    std::erase_if(hosts_, [](const auto& entry) { return entry.second.slots == 0 && entry.second.pending == 0; });
    if (hosts_.size() >= kMaxHosts) return nullptr;
  }
  Host h;
  h.tokens = limits_.newBurst;
  h.at = now;
  return &hosts_.emplace(host, h).first->second;
}

HostAdmission::Verdict HostAdmission::Refuse(Host& h, Verdict why) {
  ++h.refusedSinceReport;
  ++refusedSinceReport_;
  switch (why) {
    case Verdict::TooFast: ++totals_.tooFast; break;
    case Verdict::NoSlot: ++totals_.noSlot; break;
    case Verdict::TooManyPending: ++totals_.tooManyPending; break;
    case Verdict::Admit: break;
  }
  return why;
}

HostAdmission::Verdict HostAdmission::Attempt(std::uint32_t host, double now) {
  Host* h = Find(host, now);
  // The table is full of hosts that hold something, so there is no entry to charge: the refusal
  // enters the totals only, and a report's refused can exceed the sum over its hosts.
  if (h == nullptr) {
    ++totals_.noSlot;
    ++refusedSinceReport_;
    return Verdict::NoSlot;
  }
  // With 10 tokens a second and a burst of 40, an empty host has 25 after 2.5 s and 40, not 100,
  // after 10 s. A clock that steps back adds nothing.
  h->tokens = std::min(limits_.newBurst, h->tokens + std::max(0.0, now - h->at) * limits_.newPerSecond);
  h->at = now;
  if (h->slots >= limits_.slotsPerHost) return Refuse(*h, Verdict::NoSlot);
  if (h->pending >= limits_.pendingPerHost) return Refuse(*h, Verdict::TooManyPending);
  if (h->tokens < 1.0) return Refuse(*h, Verdict::TooFast);
  h->tokens -= 1.0;
  ++h->slots;
  ++h->pending;
  ++totals_.admitted;
  return Verdict::Admit;
}

void HostAdmission::BeginRecount() {
  for (auto& [host, h] : hosts_) {
    // Entries stay in place, so tokens and unreported refusals survive the recount.
    h.slots = 0;
    h.pending = 0;
  }
}

void HostAdmission::Hold(std::uint32_t host, bool pending) {
  auto it = hosts_.find(host);
  if (it == hosts_.end()) {
    // Admitted before a forget, or never screened (ENet's own connect): counted from now.
    Host h;
    h.tokens = limits_.newBurst;
    it = hosts_.emplace(host, h).first;
  }
  ++it->second.slots;
  if (pending) ++it->second.pending;
}

void HostAdmission::EndRecount() {
  if (hosts_.size() < kMaxHosts / 2) return;
  std::erase_if(hosts_, [this](const auto& entry) {
    const Host& h = entry.second;
    return h.slots == 0 && h.pending == 0 && h.tokens >= limits_.newBurst && h.refusedSinceReport == 0;
  });
}

HostAdmission::Report HostAdmission::TakeReport() {
  Report r;
  r.refused = refusedSinceReport_;
  refusedSinceReport_ = 0;
  if (r.refused == 0) return r;
  for (auto& [host, h] : hosts_) {
    if (h.refusedSinceReport == 0) continue;
    ++r.hosts;
    if (h.refusedSinceReport > r.topRefused) {
      r.topRefused = h.refusedSinceReport;
      r.topHost = host;
    }
    h.refusedSinceReport = 0;
  }
  return r;
}

}  // namespace gb

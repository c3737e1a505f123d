/*
 * Tallies remote calls refused on arrival or held back before sending, and keeps the reason for
 * the latest of either.
 */
#include "platform/net/RemoteCallRefusals.h"

#include <fmt/format.h>

#include "platform/engine/Client.h"

namespace gb {

RemoteCallRefusals& RemoteCallRefusals::Of(Client& client) { return client.Get<RemoteCallRefusals>(); }

void RemoteCallRefusals::CountRefused(std::string_view call, std::string_view why) {
  ++refused_;
  auto it = byName_.find(call);
  // The map compares string_views directly, so a std::string is built only for a name's first
  // refusal.
  if (it == byName_.end()) it = byName_.emplace(std::string(call), 0).first;
  ++it->second;
  lastReason_ = fmt::format("{}: {}", call, why);
}

void RemoteCallRefusals::CountNotSent(std::string_view call, std::string_view why) {
  ++notSent_;
  lastReason_ = fmt::format("{}: {}", call, why);
}

std::uint64_t RemoteCallRefusals::Refused(std::string_view call) const {
  const auto it = byName_.find(call);
  return it != byName_.end() ? it->second : 0;
}

}  // namespace gb

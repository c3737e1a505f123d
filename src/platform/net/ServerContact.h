#pragma once
// ServerContact: the first contact of `gasbound play --server HOST:PORT`, before any window
// opens: is anything there that answers, and does it take one more connection? Tried by
// the ReconnectRule (said once on the terminal); a server that refuses at once (full) or
// never answers is reported with its cause, so the command can exit non-zero and say why.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/net/DisconnectReport.h"
#include "platform/net/ReconnectRule.h"

namespace gb {

class ServerContact {
 public:
  // Says the line of the first failure (it is tried again); by default a log warning.
  using Say = std::function<void(const std::string&)>;
  // None when the server answered and kept the connection for a moment; else why not.
  static std::optional<DisconnectReport> Reach(const std::string& host, std::uint16_t port, const Say& say = {},
                                               const ReconnectRule& rule = ReconnectRule::ForClients());
};

}  // namespace gb

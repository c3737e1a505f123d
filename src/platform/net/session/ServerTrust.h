#pragma once
// ServerTrust: the server keys a client has met, one per address as the player typed it
// ("host:port"), kept with the client's profile (its preferences store) under
// "ServerKey host:port". The first key an address presents is kept (trust on first use);
// a later, different one is refused unless the player says the change is wanted
// (--trust-new-key), and then it replaces the old one.
#include <optional>
#include <string>

#include "platform/net/session/SessionTypes.h"

namespace gb {
class Preferences;
}

namespace gb::session {

class ServerTrust {
 public:
  // `accept_new_key`: a changed key replaces the kept one instead of being refused.
  ServerTrust(Preferences& store, bool accept_new_key) : store_(store), acceptNewKey_(accept_new_key) {}

  struct Verdict {
    bool trusted = false;
    bool firstContact = false;
    bool replaced = false;
    std::string refusal;  // not trusted: the message for the player
  };
  // Checks `key` against what is kept for `address`, keeping it when it is the first (or
  // an accepted new one) and saving the store.
  Verdict Check(const std::string& address, const PublicKey& key);
  std::optional<PublicKey> Known(const std::string& address) const;

  static std::string KeyName(const std::string& address) { return "ServerKey " + address; }

 private:
  Preferences& store_;
  bool acceptNewKey_;
};

}  // namespace gb::session

/*
 * Decides whether a server's key is accepted for an address, using the preferences store as
 * memory. Check looks up the kept key through Known, and either accepts a match without writing,
 * refuses a different key, or stores the new one and saves.
 */
#include "platform/net/session/ServerTrust.h"

#include <fmt/format.h>
#include <sodium.h>

#include "common/Log.h"
#include "common/Printable.h"
#include "platform/prefs/Preferences.h"

namespace gb::session {

std::optional<PublicKey> ServerTrust::Known(const std::string& address) const {
  const std::string hex = store_.GetString(KeyName(address));
  PublicKey key{};
  // An entry that is not exactly 64 hex digits reads the same as no entry.
  if (hex.empty() || !FromHex(hex, key.data(), key.size())) return std::nullopt;
  return key;
}

ServerTrust::Verdict ServerTrust::Check(const std::string& address, const PublicKey& key) {
  Verdict v;
  const std::optional<PublicKey> known = Known(address);
  if (known && sodium_memcmp(known->data(), key.data(), key.size()) == 0) {
    v.trusted = true;
    return v;
  }
  if (known && !acceptNewKey_) {
    v.refusal = fmt::format(
        "The server at {} presents a different key than before (was {}, now {}); refused. If its operator changed "
        "it, run again with --trust-new-key",
        Printable(address, 200), Fingerprint(*known), Fingerprint(key));
    return v;
  }
  // Reached with no kept key (firstContact) or with a different one while acceptNewKey_ is set
  // (replaced), so exactly one of the two flags is true.
  v.trusted = true;
  v.firstContact = !known;
  v.replaced = known.has_value();
  store_.SetString(KeyName(address), ToHex(key.data(), key.size()));
  // A failed save is only logged; the verdict stays trusted.
  if (!store_.Save()) log::Warning("The key of the server at {} could not be kept in the profile", Printable(address));
  if (v.replaced) {
    log::Warning("The server at {} has a new key {} (was {}); trusted as asked", Printable(address), Fingerprint(key),
                 Fingerprint(*known));
  } else {
    log::Info("First contact with the server at {}: its key {} is kept", Printable(address), Fingerprint(key));
  }
  return v;
}

}  // namespace gb::session

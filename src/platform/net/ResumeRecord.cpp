/*
 * Saves, finds and erases the one resume record a profile holds, spread over four preference keys.
 * Load returns it only for the address it was stored under; Store overwrites whatever was there.
 */
#include "platform/net/ResumeRecord.h"

#include <cstdint>
#include <utility>

#include "common/Log.h"
#include "platform/net/session/SessionTypes.h"
#include "platform/net/wire/Messages.h"
#include "platform/prefs/Preferences.h"

namespace gb {
namespace {

constexpr const char* kAddressKey = "Resume.Address";
constexpr const char* kSecretKey = "Resume.Secret";
constexpr const char* kVersionKey = "Resume.Version";
constexpr const char* kSeatKey = "Resume.Seat";

}  // namespace

std::optional<ResumeRecord> ResumeRecord::Load(const Preferences& prefs, const std::string& address) {
  // An empty address never matches, even when the stored one is empty too.
  if (address.empty() || prefs.GetString(kAddressKey) != address) return std::nullopt;
  // Sized up front because FromHex writes the decoded bytes straight into this buffer.
  std::string secret(wire::kResumeSecretBytes, '\0');
  // A record that does not read back (edited, cut short) is no record: the client logs in.
  if (!session::FromHex(prefs.GetString(kSecretKey), reinterpret_cast<std::uint8_t*>(secret.data()), secret.size())) {
    log::Warning("The profile's resume record for {} is unreadable; ignored", address);
    return std::nullopt;
  }
  return ResumeRecord{address, std::move(secret), prefs.GetString(kVersionKey), prefs.GetString(kSeatKey)};
}

void ResumeRecord::Store(Preferences& prefs) const {
  prefs.SetString(kAddressKey, address);
  prefs.SetString(kSecretKey, session::ToHex(reinterpret_cast<const std::uint8_t*>(secret.data()), secret.size()));
  prefs.SetString(kVersionKey, gameVersion);
  if (seatAddress.empty() || seatAddress == address) {
    // Without this, the seat address of an earlier record would be loaded together with the new
    // address.
    prefs.DeleteKey(kSeatKey);
  } else {
    prefs.SetString(kSeatKey, seatAddress);
  }
  prefs.Save();
}

void ResumeRecord::Forget(Preferences& prefs) {
  // Either key alone is enough to clean up, so half a record is erased too; with neither, the save
  // is skipped.
  if (!prefs.HasKey(kAddressKey) && !prefs.HasKey(kSecretKey)) return;
  prefs.DeleteKey(kAddressKey);
  prefs.DeleteKey(kSecretKey);
  prefs.DeleteKey(kVersionKey);
  prefs.DeleteKey(kSeatKey);
  prefs.Save();
}

}  // namespace gb

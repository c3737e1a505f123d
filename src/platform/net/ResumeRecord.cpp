#include "platform/net/ResumeRecord.h"

#include <sodium.h>

#include "common/Log.h"
#include "platform/net/wire/Messages.h"
#include "platform/prefs/Preferences.h"

namespace gb {
namespace {

constexpr const char* kAddressKey = "Resume.Address";
constexpr const char* kSecretKey = "Resume.Secret";
constexpr const char* kVersionKey = "Resume.Version";

std::string ToHex(const std::string& bytes) {
  std::string hex(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  hex.pop_back();
  return hex;
}

std::optional<std::string> FromHex(const std::string& hex) {
  std::string bytes(hex.size() / 2, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), hex.data(), hex.size(), nullptr,
                     &length, &end) != 0 ||
      end != hex.data() + hex.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace

std::optional<ResumeRecord> ResumeRecord::Load(const Preferences& prefs, const std::string& address) {
  if (address.empty() || prefs.GetString(kAddressKey) != address) return std::nullopt;
  const std::optional<std::string> secret = FromHex(prefs.GetString(kSecretKey));
  // A record that does not read back (edited, cut short) is no record: the client logs in.
  if (!secret || secret->size() != wire::kResumeSecretBytes) {
    log::Warning("The profile's resume record for {} is unreadable; ignored", address);
    return std::nullopt;
  }
  return ResumeRecord{address, *secret, prefs.GetString(kVersionKey)};
}

void ResumeRecord::Store(Preferences& prefs) const {
  prefs.SetString(kAddressKey, address);
  prefs.SetString(kSecretKey, ToHex(secret));
  prefs.SetString(kVersionKey, gameVersion);
  prefs.Save();
}

void ResumeRecord::Forget(Preferences& prefs) {
  if (!prefs.HasKey(kAddressKey) && !prefs.HasKey(kSecretKey)) return;
  prefs.DeleteKey(kAddressKey);
  prefs.DeleteKey(kSecretKey);
  prefs.DeleteKey(kVersionKey);
  prefs.Save();
}

}  // namespace gb

/*
 * Keeps typed preferences in memory and stores them as one JSON object. The constructor loads the
 * file, setters change only the map and mark it dirty, and Save, called at the latest by the
 * destructor, writes the whole map through AtomicFile. A file that exists but cannot be read
 * blocks saving for the life of the store, while a damaged one is moved aside. The device id lives
 * in its own file and is read or made on first request.
 */
#include "platform/prefs/FilePreferences.h"

#include <pwd.h>
#include <sodium.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/Log.h"
#include "platform/prefs/AtomicFile.h"

namespace gb {
namespace {

namespace fs = std::filesystem;

// Nullopt means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

// The first of name.bad, name.bad.2, name.bad.3 ... that is free, so an earlier damaged
// copy is never overwritten.
fs::path FreeAsideName(const fs::path& file) {
  fs::path aside = file;
  aside += ".bad";
  for (int n = 2; fs::exists(aside); ++n) {
    aside = file;
    aside += ".bad." + std::to_string(n);
  }
  return aside;
}

// Accepts exactly the form NewDeviceId produces: 32 lowercase hex digits.
bool IsDeviceId(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string NewDeviceId() {
  if (sodium_init() < 0) log::Error("libsodium could not start; the device id may be weak");
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  // Two digits per byte plus the terminating zero: 16 bytes need 33 characters.
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

}  // namespace

fs::path FilePreferences::DefaultFolder() {
  // A relative XDG_CONFIG_HOME is invalid by the base-directory rules and is ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    return fs::path(xdg) / "gasbound";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* user = ::getpwuid(::getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  return fs::path(home != nullptr ? home : ".") / ".config" / "gasbound";
}

FilePreferences::FilePreferences(fs::path folder) : folder_(std::move(folder)) { Load(); }

FilePreferences::~FilePreferences() {
  // An exception leaving a destructor would end the program, so a failed last save is only logged.
  try {
    Save();
  } catch (const std::exception& e) {
    log::Warning("Preferences not saved: {}", e.what());
  }
}

void FilePreferences::Load() {
  std::error_code ec;
  if (!fs::exists(StoreFile(), ec)) return;
  const auto bytes = fs::is_regular_file(StoreFile(), ec) ? ReadFile(StoreFile()) : std::nullopt;
  if (!bytes) {
    // It is there but we cannot read it (permissions, a folder in its place): saving over
    // it would lose the account it may hold, so this store never writes it.
    unreadable_ = true;
    log::Warning("Preferences file {} cannot be read; it is left as it is and this run's changes are not saved",
                 StoreFile().string());
    return;
  }
  // With exceptions turned off, a syntax error yields a discarded value. That is not an object
  // either, so the check below catches both broken text and valid JSON of the wrong kind, such as
  // an array.
  const nlohmann::json doc = nlohmann::json::parse(*bytes, nullptr, false);
  if (!doc.is_object()) {
    const fs::path aside = FreeAsideName(StoreFile());
    fs::rename(StoreFile(), aside, ec);
    log::Warning("Preferences file {} is damaged; kept as {} and starting empty", StoreFile().string(), aside.string());
    return;
  }
  for (const auto& [key, value] : doc.items()) {
    // Must come before the signed test, because is_number_integer is also true for unsigned
    // values. 3000000000 is dropped here as above INT_MAX, while -5 goes on to the signed branch.
    // Dropping a value does not mark the store dirty, so the file keeps it until the next real
    // save.
    if (value.is_number_unsigned()) {
      // Read as unsigned: 18446744073709551615 taken as a signed number would be -1.
      if (value.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX)) {
        log::Warning("Preferences value {} is out of range and was dropped", key);
        continue;
      }
      values_[key] = static_cast<int>(value.get<unsigned long long>());
    } else if (value.is_number_integer()) {
      const auto n = value.get<long long>();
      if (n < INT_MIN || n > INT_MAX) {
        log::Warning("Preferences value {} is out of range and was dropped", key);
        continue;
      }
      values_[key] = static_cast<int>(n);
    } else if (value.is_number_float()) {
      const auto d = value.get<double>();
      // Checked before narrowing, since a double such as 1e39 does not fit a float.
      if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
        log::Warning("Preferences value {} is out of range and was dropped", key);
        continue;
      }
      values_[key] = static_cast<float>(d);
    } else if (value.is_string()) {
      values_[key] = value.get<std::string>();
    } else {
      // Booleans, nulls, arrays and nested objects have no getter here. Their JSON text is kept so
      // that Save can write them back unchanged.
      values_[key] = Kept{value.dump()};
    }
  }
}

bool FilePreferences::Save() {
  if (!dirty_) return true;
  if (unreadable_) {
    log::Warning("Preferences not saved: {} could not be read and is not overwritten", StoreFile().string());
    return false;
  }
  // Starting from an explicit object makes an empty store write {}. A default json value would
  // write null, which Load treats as damaged.
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    if (const auto* i = std::get_if<int>(&value)) {
      doc[key] = *i;
    } else if (const auto* f = std::get_if<float>(&value)) {
      doc[key] = *f;
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      doc[key] = *text;
    } else {
      doc[key] = nlohmann::json::parse(std::get<Kept>(value).json);
    }
  }
  std::string error;
  // The replace handler swaps invalid UTF-8 in a string for the replacement character; the default
  // handler would throw and nothing would be saved.
  if (!AtomicFile::Write(StoreFile(), doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                         error)) {
    log::Warning("Preferences not saved: {}", error);
    return false;
  }
  // Cleared only after a successful write, so a later Save or the destructor tries again.
  dirty_ = false;
  return true;
}

// Null for a missing key and also for a value of another type, so the getters never convert: a key
// stored as int 1 gives GetFloat its default. The pointer leads into the map and must not be kept
// across changes to that key.
template <class T>
const T* FilePreferences::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

bool FilePreferences::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string FilePreferences::GetString(std::string_view key, std::string_view default_value) const {
  const auto* v = Find<std::string>(key);
  return v != nullptr ? *v : std::string(default_value);
}

int FilePreferences::GetInt(std::string_view key, int default_value) const {
  const auto* v = Find<int>(key);
  return v != nullptr ? *v : default_value;
}

float FilePreferences::GetFloat(std::string_view key, float default_value) const {
  const auto* v = Find<float>(key);
  return v != nullptr ? *v : default_value;
}

// Replaces the old value whatever its type was, and marks the store dirty even when the value is
// the same.
void FilePreferences::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
  dirty_ = true;
}

void FilePreferences::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
void FilePreferences::SetInt(std::string_view key, int value) { Set(key, value); }
void FilePreferences::SetFloat(std::string_view key, float value) { Set(key, value); }

void FilePreferences::DeleteKey(std::string_view key) {
  // Deleting an unknown key leaves the store clean, so it causes no write.
  if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    dirty_ = true;
  }
}

void FilePreferences::DeleteAll() {
  // The device id is not in this map and survives.
  values_.clear();
  dirty_ = true;
}

// Looks in memory first, then in the file, and makes a new id last, so later calls return the same
// string without touching the disk.
const std::string& FilePreferences::DeviceUniqueIdentifier() {
  if (deviceId_) return *deviceId_;
  if (auto stored = ReadFile(DeviceIdFile())) {
    // Strips the line end that is written after the id. If the file holds nothing else,
    // find_last_not_of returns npos and adding 1 wraps to 0, giving an empty text that IsDeviceId
    // rejects.
    const std::string_view text = std::string_view(*stored).substr(0, stored->find_last_not_of("\r\n") + 1);
    if (IsDeviceId(text)) return deviceId_.emplace(text);
    log::Warning("Device id file {} is damaged; making a new id", DeviceIdFile().string());
  }
  deviceId_ = NewDeviceId();
  std::string error;
  if (!AtomicFile::Write(DeviceIdFile(), *deviceId_ + "\n", error)) {
    log::Warning("Device id not stored, it holds for this run only: {}", error);
  }
  return *deviceId_;
}

}  // namespace gb

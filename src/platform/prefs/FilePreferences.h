#pragma once
// FilePreferences: the preferences store as files in one folder, the same headless or
// with a window:
//   preferences.json   the values, rewritten whole and atomically on every Save();
//   device-id          the device's random id, made on first request and kept.
// A store file that cannot be parsed is moved aside to preferences.json.bad (or .bad.2,
// .bad.3 ...: nothing is lost) and the store starts empty. A store file that exists but
// cannot be read is never overwritten: Save() then fails. Numbers outside the range of
// their type are dropped with a warning. Values of other kinds (true/false, null, lists,
// objects: written by a newer version or by hand) are kept as they are and written back;
// HasKey sees them, the typed getters give their defaults. Only one store may use a
// folder at a time.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/prefs/Preferences.h"

namespace gb {

class FilePreferences : public Preferences {
 public:
  // $XDG_CONFIG_HOME/gasbound when that is an absolute path, else ~/.config/gasbound.
  static std::filesystem::path DefaultFolder();

  explicit FilePreferences(std::filesystem::path folder);
  ~FilePreferences() override;
  FilePreferences(const FilePreferences&) = delete;
  FilePreferences& operator=(const FilePreferences&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path StoreFile() const { return folder_ / "preferences.json"; }
  std::filesystem::path DeviceIdFile() const { return folder_ / "device-id"; }

  bool HasKey(std::string_view key) const override;
  std::string GetString(std::string_view key, std::string_view default_value = {}) const override;
  int GetInt(std::string_view key, int default_value = 0) const override;
  float GetFloat(std::string_view key, float default_value = 0.0f) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Save() override;
  const std::string& DeviceUniqueIdentifier() override;

 private:
  // A value of a kind this store does not type, kept as its JSON text.
  struct Kept {
    std::string json;
  };
  using Value = std::variant<int, float, std::string, Kept>;
  void Load();
  void Set(std::string_view key, Value value);
  template <class T>
  const T* Find(std::string_view key) const;

  std::filesystem::path folder_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  bool unreadable_ = false;
  std::optional<std::string> deviceId_;
};

}  // namespace gb

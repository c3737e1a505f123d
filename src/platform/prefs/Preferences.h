#pragma once
// Preferences: the persistent key-value store of one client (what the game keeps between
// runs, its account's keys among them) and the device's unique identifier.
//
// Values are ints, floats or strings under string keys. A getter returns its default when
// the key is absent or holds another type. Setters change memory only; Save() writes the
// whole store (the file store also saves when it is destroyed). Main thread only.
//
// Of(client) is the client's store: the one Install()ed on the client, or else the file
// store in the user's config folder (FilePreferences::DefaultFolder()). Several clients in
// one process (bots, tests) must each install a store of their own folder, or they would
// share one account.
#include <string>
#include <string_view>

namespace gb {

class Client;

class Preferences {
 public:
  virtual ~Preferences() = default;

  virtual bool HasKey(std::string_view key) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view default_value = {}) const = 0;
  virtual int GetInt(std::string_view key, int default_value = 0) const = 0;
  virtual float GetFloat(std::string_view key, float default_value = 0.0f) const = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Writes what changed since the last save; false (with a warning, the changes kept in
  // memory) when the storage cannot be written.
  virtual bool Save() = 0;

  // A random 128-bit value made once per install and kept, as 32 lowercase hex digits.
  virtual const std::string& DeviceUniqueIdentifier() = 0;

  static Preferences& Of(Client& client);
};

}  // namespace gb

#pragma once
// Account: the account of this device, one per client (the window client, each bot and
// each test client has its own). Loaded once per program run from the preferences store
// ("ID", "Token", "Nickname"); the values of the last authentication (gold, gem,
// experience, level) live only in memory.
//
// The token is the device's credential: it is sent only as the login's password and
// stored only under "Token" (the file store keeps its files owner-only). It is never
// logged or shown.
#include <string>

namespace gb {

class Client;

class Account {
 public:
  int id = -1;
  std::string token;
  std::string nickname;
  int gold = 0;
  int gem = 0;
  int exp = 0;
  int level = 0;

  static Account& Of(Client& client);
  // Loads the account unless it was loaded in this run (program start).
  static void Init(Client& client);
  static void LoadAccount(Client& client);
  static void SaveAccount(Client& client);

  bool Inited() const { return inited_; }

 private:
  bool inited_ = false;
};

}  // namespace gb

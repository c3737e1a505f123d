/*
 * Moves the account between the client's own Account object and its preferences store. Init loads
 * at most once per client and marks that itself, so calling LoadAccount directly reads the store
 * again and overwrites what is in memory.
 */
#include "lobby/Account.h"

#include <fmt/format.h>

#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/prefs/Preferences.h"

namespace gb {

Account& Account::Of(Client& client) { return client.Get<Account>(); }

void Account::Init(Client& client) {
  Account& account = Of(client);
  if (account.inited_) return;
  LoadAccount(client);
  account.inited_ = true;
}

void Account::LoadAccount(Client& client) {
  Account& account = Of(client);
  Preferences& prefs = Preferences::Of(client);
  account.id = prefs.GetInt("ID", -1);
  account.token = prefs.GetString("Token", "");
  // The default is drawn only when the key is missing, padded to five digits: 42 gives
  // Player_00042.
  account.nickname = prefs.HasKey("Nickname") ? prefs.GetString("Nickname")
                                              : fmt::format("Player_{:05d}", client.random().Range(1, 100000));
  log::Info("::{0}::{1}", account.nickname, account.id);
}

void Account::SaveAccount(Client& client) {
  Account& account = Of(client);
  Preferences& prefs = Preferences::Of(client);
  prefs.SetInt("ID", account.id);
  prefs.SetString("Token", account.token);
  prefs.SetString("Nickname", account.nickname);
  prefs.Save();
}

}  // namespace gb

/*
 * Turns a login request into an accept or a refusal and leaves storage to the subclass that Open
 * picks from the form of the target. Authenticate checks the parameters, hashes the token with the
 * salt, then calls the subclass's Find or Login and copies the account's values into the result. A
 * store has to call SetSalt before the first Authenticate, and with the same salt after each
 * restart, or known tokens no longer match their stored hashes.
 */
#include "server/AccountService.h"

#include <sodium.h>

#include <chrono>

#include "common/Log.h"
#include "server/PgConnection.h"
#include "server/PostgresAccountStore.h"
#include "server/SqliteAccountStore.h"

namespace gb::server {
namespace {

constexpr std::size_t kHashBytes = crypto_generichash_BYTES;
constexpr const char* kProbePlatform = "probe";

// The first of duplicate keys wins. Null means the key is absent, which is not the same as an
// empty value; the pointer leads into params and is valid no longer than it.
const std::string* Param(const AccountService::Params& params, const char* key) {
  for (const auto& [k, v] : params) {
    if (k == key) return &v;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<AccountService> AccountService::Open(const std::string& target, std::string server_version) {
  // sodium_init gives 1 when the library is already initialised, so only a negative result is a
  // failure.
  if (sodium_init() < 0) {
    log::Error("libsodium could not be initialised");
    return nullptr;
  }
  if (IsPostgresUrl(target)) return PostgresAccountStore::Open(target, std::move(server_version));
  return SqliteAccountStore::Open(target, std::move(server_version));
}

AccountService::AccountService(std::string where, std::string server_version)
    : where_(std::move(where)), serverVersion_(std::move(server_version)) {}

AccountService::~AccountService() = default;

std::int64_t AccountService::NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::vector<std::uint8_t> AccountService::HashToken(const std::string& token) const {
  std::vector<std::uint8_t> out(kHashBytes);
  // The salt goes in as the BLAKE2b key, so one token gives different hashes under different
  // salts.
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                     salt_.data(), salt_.size());
  return out;
}

AuthResult AccountService::Authenticate(const Params& params, bool may_create) {
  AuthResult r;
  const std::string* user = Param(params, "user");
  const std::string* pass = Param(params, "pass");
  const std::string* version = Param(params, "version");
  const std::string* platform = Param(params, "platform");
  if (version == nullptr || *version != serverVersion_) {
    r.message = "Version " + (version ? *version : std::string("(none)")) + " is not supported; this server runs " +
                serverVersion_ + ". Please update the game.";
    return r;
  }
  if (user == nullptr || user->empty()) {
    r.message = "Missing user name";
    return r;
  }
  if (pass == nullptr || pass->empty()) {
    r.message = "Missing device token";
    return r;
  }
  const std::vector<std::uint8_t> hash = HashToken(*pass);
  const std::string plat = platform ? *platform : std::string();
  // Begins as id 0 with the start values, so a probe whose token is unknown is accepted as user
  // "0" with 100 gold and level 1, as long as Find leaves the account untouched.
  StoredAccount account{0, kStartGold, kStartGem, kStartExp, kStartLevel};
  if (plat == kProbePlatform) {
    // Reads only: the health check runs every minute and must leave no trace. An unknown
    // token passes with an account that is never stored.
    if (Find(hash, account) == Outcome::Error) {
      r.message = "Account service error; try again";
      return r;
    }
    Accept(r, account);
    r.probe = true;
    return r;
  }
  switch (Login(hash, *user, plat, may_create, account)) {
    case Outcome::Found: break;
    case Outcome::Created: r.created = true; break;
    // No account has this hash and may_create was false; the flag lets the caller tell this
    // refusal from the others.
    case Outcome::Unknown:
      r.message = "Too many new accounts from this address; try again later";
      r.refusedNewAccount = true;
      return r;
    case Outcome::Error: r.message = "Account service error; try again"; return r;
  }
  Accept(r, account);
  return r;
}

void AccountService::Accept(AuthResult& r, const StoredAccount& a) {
  r.ok = true;
  r.userId = std::to_string(a.id);
  r.data["gold"] = a.gold;
  r.data["gem"] = a.gem;
  r.data["exp"] = a.exp;
  r.data["level"] = a.level;
}

}  // namespace gb::server

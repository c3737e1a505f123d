#pragma once
// The tables a cluster's servers share in one PostgreSQL database: the accounts, the
// directory of servers and their rooms, the claims on room names, and a meta table for
// the token salt and the cluster key. Made on first start, under an advisory lock so
// that servers starting together do not race; a schema version newer than this build's
// is refused with a message that says so.
#include <string>

namespace gb::server {

class PgConnection;

// Creates what is missing and checks the version; false with `error` set otherwise.
bool EnsurePostgresSchema(PgConnection& db, std::string& error);

// The meta value under `key`, made from `bytes` random bytes when there is none yet (the
// first server to ask makes it, every later one reads it). Empty on failure.
std::string SharedSecret(PgConnection& db, const std::string& key, std::size_t bytes, std::string& error);

}  // namespace gb::server

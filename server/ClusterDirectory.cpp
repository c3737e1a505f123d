/*
 * Keeps one row per server in a shared PostgreSQL table, with its rooms as JSON, and answers from
 * it where a room lives or which one a random join should take. Publish hands over the latest
 * rooms, and a background thread writes them out and reads the other servers' rows back into
 * others_. Lookups and claims run on the caller's thread over a second connection, so the two
 * threads never share one; mutex_ guards the published values, others_ and the stop flag. Open
 * registers the server before it starts the thread, and Leave stops the thread before it deletes
 * the row.
 */
#include "server/ClusterDirectory.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sodium.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "common/Log.h"
#include "server/PostgresSchema.h"

namespace gb::server {
namespace {

using nlohmann::json;

// Liveness is judged on the database's clock, the one every server writes `seen_at` with.
constexpr const char* kLive = "seen_at > now() - interval '6 seconds'";
// Rows of servers long gone are removed now and then by whichever server refreshes.
constexpr int kSweepEvery = 30;

// Token expiry is judged on this host's clock, unlike liveness, so the clocks of servers that
// exchange tokens have to agree closely.
std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// "state" is derived from isOpen for those who read the table; RoomFromJson does not read it back.
json RoomJson(const RoomSummary& r) {
  return json{{"name", r.name},           {"players", r.players}, {"maxPlayers", r.maxPlayers},
              {"state", r.State()},       {"open", r.isOpen},     {"visible", r.isVisible},
              {"version", r.gameVersion}, {"listed", r.listed},   {"order", r.order}};
}

// Absent fields take defaults that keep a room out of random joins: without "open" or "visible" it
// reads as closed or hidden, and Matches refuses it.
RoomSummary RoomFromJson(const json& j) {
  RoomSummary r;
  r.name = j.value("name", "");
  r.players = j.value("players", 0);
  r.maxPlayers = j.value("maxPlayers", 0);
  r.isOpen = j.value("open", false);
  r.isVisible = j.value("visible", false);
  r.gameVersion = j.value("version", "");
  r.order = j.value("order", std::uint64_t{0});
  if (auto it = j.find("listed"); it != j.end() && it->is_object()) {
    for (const auto& [k, v] : it->items()) {
      if (v.is_string()) r.listed[k] = v.get<std::string>();
    }
  }
  return r;
}

// Lists the live servers, this one included, so callers that want only the others erase their own
// address. When the query fails, out keeps its former content.
bool ReadLive(PgConnection& db, std::vector<ListedServer>& out, std::string& error) {
  PgResult r =
      db.Exec(fmt::format("SELECT address, rooms::text, players, peers, load,"
                          " EXTRACT(EPOCH FROM (now() - seen_at))::float8 FROM servers WHERE {}"
                          " ORDER BY address",
                          kLive));
  if (!r.Ok()) {
    error = r.Error();
    return false;
  }
  out.clear();
  for (int i = 0; i < r.Rows(); ++i) {
    ListedServer s;
    s.address = r.Text(i, 0);
    // With exceptions turned off, malformed text gives a discarded value that is not an array, so
    // the server is still listed, only without rooms.
    const json rooms = json::parse(r.Text(i, 1), nullptr, false);
    if (rooms.is_array()) {
      for (const json& room : rooms) {
        if (room.is_object()) s.rooms.push_back(RoomFromJson(room));
      }
    }
    s.players = static_cast<int>(r.Int(i, 2));
    s.peers = static_cast<int>(r.Int(i, 3));
    s.load = std::strtod(r.Text(i, 4).c_str(), nullptr);
    s.seenSecondsAgo = std::max(0.0, std::strtod(r.Text(i, 5).c_str(), nullptr));
    out.push_back(std::move(s));
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Accepts the key as 32 raw bytes or as 64 hexadecimal digits with optional line ends after them.
// On false the key may be partly overwritten and must not be used.
bool ReadClusterKeyFile(const std::string& path, ClusterKey& key, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = "cannot read the cluster key file " + path;
    return false;
  }
  // The key lets whoever holds it send anyone into any room as anyone: it is a secret.
  if ((st.st_mode & 077) != 0) {
    error =
        fmt::format("the cluster key file {} is readable by others (mode {:o}); chmod 600 it", path, st.st_mode & 0777);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Tested before line ends are trimmed, because a raw key may itself end in a newline byte and
  // would lose it.
  if (bytes.size() == kClusterKeyBytes) {
    std::copy(bytes.begin(), bytes.end(), key.begin());
    sodium_memzero(bytes.data(), bytes.size());
    return true;
  }
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
  bool hex = bytes.size() == 2 * kClusterKeyBytes;
  // Two digits make one byte: "1f" gives 1 * 16 + 15 = 31. The first bad digit clears hex and ends
  // the loop, and the byte written for it does not matter since the function then fails.
  for (std::size_t i = 0; hex && i < kClusterKeyBytes; ++i) {
    const int hi = HexDigit(bytes[2 * i]);
    const int lo = HexDigit(bytes[2 * i + 1]);
    hex = hi >= 0 && lo >= 0;
    key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  sodium_memzero(bytes.data(), bytes.size());
  if (!hex) {
    error = "the cluster key file " + path + " holds neither 32 bytes nor 64 hexadecimal digits";
    return false;
  }
  return true;
}

// Reads over a connection of its own and registers nothing, so looking at the directory does not
// add a server to it.
bool ListDirectory(const std::string& url, std::vector<ListedServer>& out, std::string& error) {
  auto db = PgConnection::Open(url, error);
  if (!db) return false;
  return ReadLive(*db, out, error);
}

std::string DirectoryJson(const std::vector<ListedServer>& servers) {
  json list = json::array();
  for (const ListedServer& s : servers) {
    json rooms = json::array();
    for (const RoomSummary& r : s.rooms) {
      rooms.push_back(
          json{{"name", r.name}, {"players", r.players}, {"maxPlayers", r.maxPlayers}, {"state", r.State()}});
    }
    // The age is rounded to tenths of a second: 1.24 becomes 12.4, then 12, then 1.2.
    list.push_back(json{{"address", s.address},
                        {"rooms", rooms},
                        {"players", s.players},
                        {"load", s.load},
                        {"seen", std::round(s.seenSecondsAgo * 10.0) / 10.0}});
  }
  return json{{"servers", list}}.dump();
}

std::unique_ptr<ClusterDirectory> ClusterDirectory::Open(const std::string& url, const std::string& address,
                                                         const std::string& key_file, std::string& error) {
  if (sodium_init() < 0) {
    error = "libsodium could not be initialised";
    return nullptr;
  }
  // One connection for callers and one for the refresh thread, so neither has to wait for the
  // other's statement.
  auto queries = PgConnection::Open(url, error);
  if (!queries) return nullptr;
  auto refresh = PgConnection::Open(url, error);
  if (!refresh) return nullptr;
  if (!EnsurePostgresSchema(*queries, error)) return nullptr;
  ClusterKey key{};
  if (!key_file.empty()) {
    if (!ReadClusterKeyFile(key_file, key, error)) return nullptr;
  } else {
    // Without a key file the key comes from the database, under the name "cluster_key"; an empty
    // string means it could be neither read nor stored.
    std::string stored = SharedSecret(*queries, "cluster_key", kClusterKeyBytes, error);
    if (stored.empty()) {
      error = "cannot read or store the cluster key: " + error;
      return nullptr;
    }
    std::copy(stored.begin(), stored.end(), key.begin());
    sodium_memzero(stored.data(), stored.size());
  }
  std::unique_ptr<ClusterDirectory> dir(new ClusterDirectory(address, std::move(queries), std::move(refresh), key));
  sodium_memzero(key.data(), key.size());
  // Registered before the first player can ask: claims check that their holder is live.
  if (!dir->Refresh()) {
    error = "cannot register in the directory: " + dir->refreshDb_->LastError();
    return nullptr;
  }
  // Started last, because the first Refresh above ran on this thread with the same connection. The
  // thread holds a bare pointer, which stays valid because the destructor joins it.
  dir->thread_ = std::thread([d = dir.get()] { d->RefreshLoop(); });
  return dir;
}

ClusterDirectory::ClusterDirectory(std::string address, std::unique_ptr<PgConnection> queries,
                                   std::unique_ptr<PgConnection> refresh, const ClusterKey& key)
    : address_(std::move(address)), queries_(std::move(queries)), refreshDb_(std::move(refresh)), tokens_(key) {}

// The thread has to end before the members it uses are destroyed. The row and the claims stay in
// the database; removing them is the work of Leave.
ClusterDirectory::~ClusterDirectory() { StopThread(); }

// The flag is set under the mutex, so the loop cannot miss it between testing its condition and
// going to sleep. A second call, as when the destructor follows Leave, finds nothing to join.
void ClusterDirectory::StopThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// Only stores the values and wakes the thread, so the caller never waits for the database. A list
// that has not been taken yet is replaced, since only the newest state matters.
void ClusterDirectory::Publish(std::vector<RoomSummary> rooms, int players, int peers, double load) {
  {
    std::lock_guard lock(mutex_);
    published_ = std::move(rooms);
    players_ = players;
    peers_ = peers;
    load_ = load;
    publishedNew_ = true;
  }
  wake_.notify_all();
}

// Turns the published rooms into the JSON for the next Refresh and returns whether that should
// happen at once. rooms_ and shape_ need no lock because only the refresh thread touches them once
// it runs.
bool ClusterDirectory::TakePublished() {
  std::vector<RoomSummary> rooms;
  {
    std::lock_guard lock(mutex_);
    if (!publishedNew_) return false;
    publishedNew_ = false;
    rooms = std::move(published_);
  }
  json list = json::array();
  // What a random join elsewhere decides on: a new room, one closed or full, goes out at
  // once rather than at the next refresh, so a front door does not make a second room.
  std::string shape;
  for (const RoomSummary& r : rooms) {
    list.push_back(RoomJson(r));
    // The query repeats the room's own version and sets no size or properties, so Matches comes
    // down to open, visible and not full. Room "a" with 1 of 4 players and two listed properties
    // gives "a|true|2;", the same with 2 of 4, but "a|false|2;" with 4 of 4.
    shape += fmt::format("{}|{}|{};", r.name, Matches(r, RoomQuery{r.gameVersion, 0, {}}), r.listed.size());
  }
  rooms_ = list.dump();
  // rooms_ is already replaced here, so a mere change in player count still goes out with the next
  // timed refresh.
  if (shape == shape_) return false;
  shape_ = std::move(shape);
  return true;
}

// Writes this server's row, which also proves it alive, then replaces others_ with the other live
// servers. On failure others_ keeps the last good reading, which FindRoom can fall back on.
bool ClusterDirectory::Refresh() {
  int players = 0, peers = 0;
  double load = 0.0;
  {
    std::lock_guard lock(mutex_);
    players = players_;
    peers = peers_;
    load = load_;
  }
  PgConnection& db = *refreshDb_;
  const std::vector<PgParam> params{PgParam::Text(address_), PgParam::Text(rooms_), PgParam::Int(players),
                                    PgParam::Int(peers), PgParam::Text(fmt::format("{:.4f}", load))};
  const char* upsert =
      "INSERT INTO servers (address, started_at, seen_at, players, peers, load, rooms)"
      " VALUES ($1, now(), now(), $3, $4, $5, $2::jsonb)"
      " ON CONFLICT (address) DO UPDATE SET seen_at = now(), players = $3, peers = $4, load = $5,"
      " rooms = $2::jsonb";
  PgResult r = db.Exec(upsert, params);
  // Tried once more on a renewed connection; the upsert may run twice because the second run
  // leaves the same row.
  if (!r.Ok() && db.Reconnected()) r = db.Exec(upsert, params);
  if (!r.Ok()) {
    // exchange returns the former state, so a long outage logs one warning rather than one for
    // each refresh.
    if (healthy_.exchange(false)) log::Warning("Directory: cannot refresh this server's row: {}", r.Error());
    return false;
  }
  std::vector<ListedServer> live;
  std::string error;
  if (!ReadLive(db, live, error)) {
    if (healthy_.exchange(false)) log::Warning("Directory: cannot read the other servers: {}", error);
    return false;
  }
  std::erase_if(live, [this](const ListedServer& s) { return s.address == address_; });
  // Only refreshes that both wrote and read are counted, so the sweep comes at the 30th, the 60th
  // and so on.
  if (++refreshes_ % kSweepEvery == 0) {
    db.Exec("DELETE FROM servers WHERE seen_at < now() - interval '1 hour'");
    // Runs after the servers are deleted, so the claims of those just removed go in the same
    // sweep.
    db.Exec("DELETE FROM room_claims c WHERE NOT EXISTS (SELECT 1 FROM servers s WHERE s.address = c.server)");
  }
  {
    std::lock_guard lock(mutex_);
    others_ = std::move(live);
  }
  // The count is 1 at the first success, when there is nothing to resume and so nothing to log.
  if (!healthy_.exchange(true) && refreshes_ > 1) log::Info("Directory: refreshing again");
  return true;
}

// Sleeps until the deadline, a publish or a stop. The deadline moves only after a Refresh, so
// frequent publishes that leave the shape unchanged cannot put off the timed one and let the row
// go stale.
void ClusterDirectory::RefreshLoop() {
  using Clock = std::chrono::steady_clock;
  const auto every = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kRefreshSeconds));
  auto next = Clock::now() + every;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Testing the flags under the lock catches a publish that came while the lock was released
    // below; TakePublished clears publishedNew_, or this wait would return at once each time.
    wake_.wait_until(lock, next, [this] { return stopping_ || publishedNew_; });
    if (stopping_) break;
    // Released for the database work, so Publish and FindRoom do not wait on it; TakePublished and
    // Refresh also lock the mutex themselves and would deadlock otherwise.
    lock.unlock();
    // The row is written every refresh, and at once when the rooms changed their shape.
    if (TakePublished() || Clock::now() >= next) {
      Refresh();
      next = Clock::now() + every;
    }
    lock.lock();
  }
}

// The thread is stopped first, because a refresh after the delete would insert the row again.
void ClusterDirectory::Leave() {
  StopThread();
  queries_->Exec("DELETE FROM room_claims WHERE server = $1", {PgParam::Text(address_)});
  PgResult r = queries_->Exec("DELETE FROM servers WHERE address = $1", {PgParam::Text(address_)});
  if (r.Ok()) {
    log::Info("Directory: {} removed", address_);
  } else {
    log::Warning("Directory: cannot remove {}: {} (it goes from the listing 6 s after its last refresh)", address_,
                 r.Error());
  }
}

std::optional<RemoteRoom> ClusterDirectory::FindRoom(const RoomQuery& query) {
  // The rows as they are now: a room made elsewhere a moment ago is taken rather than a
  // second one made here. The refresh thread's last look serves when the database does not answer.
  std::vector<ListedServer> fresh;
  std::string error;
  // The second reading happens only if the first failed and the connection was renewed.
  const bool read = ReadLive(*queries_, fresh, error) || (queries_->Reconnected() && ReadLive(*queries_, fresh, error));
  // Held to the end, because best and where point into others_, which the refresh thread may
  // replace.
  std::lock_guard lock(mutex_);
  if (read) {
    std::erase_if(fresh, [this](const ListedServer& s) { return s.address == address_; });
    others_ = std::move(fresh);
  }
  const RoomSummary* best = nullptr;
  const ListedServer* where = nullptr;
  // The fullest matching room first (the oldest of those on its server), so rooms fill
  // up before new ones are made; the creation order of two servers does not compare.
  for (const ListedServer& s : others_) {
    for (const RoomSummary& r : s.rooms) {
      if (!Matches(r, query)) continue;
      // Of rooms with 1, 3 and 3 players, one with 3 wins; between two equally full rooms of one
      // server, order 2 is taken before order 5.
      if (best == nullptr || r.players > best->players || (r.players == best->players && r.order < best->order)) {
        best = &r;
        where = &s;
      }
    }
  }
  if (best == nullptr) return std::nullopt;
  return RemoteRoom{where->address, best->name};
}

// A single statement decides, so two servers that claim one free name at the same time cannot both
// get it. A row comes back only if the name was inserted or taken over; when a live server holds
// it, the WHERE stops the update and no row is returned.
ClusterDirectory::Claim ClusterDirectory::ClaimRoom(const std::string& name) {
  // Ours when free, already ours, or held by a server that is gone.
  const std::string sql = fmt::format(
      "INSERT INTO room_claims (name, server, claimed_at) VALUES ($1, $2, now())"
      " ON CONFLICT (name) DO UPDATE SET server = EXCLUDED.server, claimed_at = now()"
      " WHERE room_claims.server = EXCLUDED.server OR NOT EXISTS"
      " (SELECT 1 FROM servers s WHERE s.address = room_claims.server AND s.{})"
      " RETURNING server",
      kLive);
  const std::vector<PgParam> params{PgParam::Text(name), PgParam::Text(address_)};
  PgResult r = queries_->Exec(sql, params);
  if (!r.Ok() && queries_->Reconnected()) r = queries_->Exec(sql, params);
  Claim c;
  if (!r.Ok()) {
    log::Warning("Directory: cannot claim room name: {}", r.Error());
    // A fresh Claim has the outcome Failed, so the early returns report failure without setting
    // it.
    return c;
  }
  if (r.Rows() == 1) {
    c.outcome = Claim::Outcome::Ours;
    return c;
  }
  // Asked separately, because the statement above returns nothing about a holder it left in place.
  PgResult holder = queries_->Exec("SELECT server FROM room_claims WHERE name = $1", {PgParam::Text(name)});
  if (!holder.Ok() || holder.Rows() != 1) return c;  // released in between: the caller may try again
  c.outcome = Claim::Outcome::Elsewhere;
  c.address = holder.Text(0, 0);
  return c;
}

// The join drops claims whose server has no live row. A failed query also gives nullopt, so the
// caller cannot tell it from a name nobody holds.
std::optional<std::string> ClusterDirectory::WhereIs(const std::string& name) {
  const std::string sql = fmt::format(
      "SELECT c.server FROM room_claims c JOIN servers s ON s.address = c.server"
      " WHERE c.name = $1 AND c.server <> $2 AND s.{}",
      kLive);
  const std::vector<PgParam> params{PgParam::Text(name), PgParam::Text(address_)};
  PgResult r = queries_->Exec(sql, params);
  if (!r.Ok() && queries_->Reconnected()) r = queries_->Exec(sql, params);
  if (!r.Ok() || r.Rows() != 1) return std::nullopt;
  return r.Text(0, 0);
}

// The server condition matters when another server has taken the name over in the meantime: its
// claim then stays.
void ClusterDirectory::ReleaseRoom(const std::string& name) {
  queries_->Exec("DELETE FROM room_claims WHERE name = $1 AND server = $2",
                 {PgParam::Text(name), PgParam::Text(address_)});
}

// The claims are a copy, so the caller's own are not changed, and any expiry already set in them
// is replaced.
std::string ClusterDirectory::SealToken(ConnectClaims claims) {
  claims.expiresAt = UnixNow() + ConnectTokens::kLifetimeSeconds;
  return tokens_.Seal(claims);
}

// Hands over this server's own address and clock, the counterparts of the address and expiry that
// SealToken put into the claims.
TokenVerdict ClusterDirectory::OpenToken(const std::string& token, ConnectClaims& claims) {
  return tokens_.Open(token, address_, UnixNow(), claims);
}

}  // namespace gb::server

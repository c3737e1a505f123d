#pragma once
// ClusterDirectory: this server's place in a cluster's PostgreSQL directory, and the
// Cluster its room core asks. Each server has a row (its address, rooms, players and
// load) that a thread of its own refreshes every 2 s; a row not refreshed for 6 s is a
// server gone, whose rooms and names no one is sent to again. Named rooms are claimed in
// the database, so one name means one room across the cluster. The room core's questions
// (where a name lives, which waiting room a random join takes) read the thread's last
// look at the other rows; claims go to the database at once.
//
//   auto dir = ClusterDirectory::Open(url, "game.example:7350", key_file, error);
//   every loop: dir->Publish(core.RoomSummaries(), players, peers, load);  // a move, no more
//   on SIGTERM: dir->Leave();   // the row and the claims go at once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/Cluster.h"
#include "server/ConnectToken.h"
#include "server/PgConnection.h"

namespace gb::server {

// One live server as the directory lists it.
struct ListedServer {
  std::string address;
  std::vector<RoomSummary> rooms;
  int players = 0;
  int peers = 0;
  double load = 0.0;
  double seenSecondsAgo = 0.0;
};

// How often a server refreshes its row, and how long after the last refresh it counts as gone.
inline constexpr double kRefreshSeconds = 2.0;
inline constexpr double kGoneAfterSeconds = 6.0;

// Reads an owner-only key file (32 bytes, or 64 hexadecimal digits and an optional line
// end); false with `error` otherwise.
bool ReadClusterKeyFile(const std::string& path, ClusterKey& key, std::string& error);

// The live servers of the directory at `url`, by address; false with `error` when it
// cannot be read.
bool ListDirectory(const std::string& url, std::vector<ListedServer>& out, std::string& error);
// The directory as `gasbound directory` prints it.
std::string DirectoryJson(const std::vector<ListedServer>& servers);

class ClusterDirectory final : public Cluster {
 public:
  // Connects twice (the room core's questions, the refresh thread), makes the schema,
  // reads the cluster key (from `key_file`, or the database's, made on first start) and
  // registers this server. Null with `error` on failure.
  static std::unique_ptr<ClusterDirectory> Open(const std::string& url, const std::string& address,
                                                const std::string& key_file, std::string& error);
  ~ClusterDirectory() override;

  // What the next refresh writes: handed over, for the server loop; the row's JSON is
  // made on the directory's thread.
  void Publish(std::vector<RoomSummary> rooms, int players, int peers, double load);
  // Stops refreshing and removes this server's row and claims (a clean stop).
  void Leave();
  // Whether the last refresh reached the database.
  bool Healthy() const { return healthy_.load(); }

  const std::string& Address() const override { return address_; }
  std::optional<RemoteRoom> FindRoom(const RoomQuery& query) override;
  Claim ClaimRoom(const std::string& name) override;
  std::optional<std::string> WhereIs(const std::string& name) override;
  void ReleaseRoom(const std::string& name) override;
  std::string SealToken(ConnectClaims claims) override;
  TokenVerdict OpenToken(const std::string& token, ConnectClaims& claims) override;

 private:
  ClusterDirectory(std::string address, std::unique_ptr<PgConnection> queries, std::unique_ptr<PgConnection> refresh,
                   const ClusterKey& key);
  bool Refresh();
  void RefreshLoop();
  // The directory's thread takes what the loop last published and makes the row's JSON of
  // it; true when the rooms changed in what a random join elsewhere decides on.
  bool TakePublished();
  void StopThread();

  std::string address_;
  std::unique_ptr<PgConnection> queries_;
  std::unique_ptr<PgConnection> refreshDb_;
  ConnectTokens tokens_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  // What Publish last gave, not yet taken by the thread.
  std::vector<RoomSummary> published_;
  bool publishedNew_ = false;
  // The thread's own: the rooms as the row's JSON, and their shape at the last refresh (a
  // room came, went, closed or filled: refresh at once).
  std::string rooms_ = "[]";
  std::string shape_;
  int players_ = 0, peers_ = 0;
  double load_ = 0.0;
  // The other live servers, from the last refresh.
  std::vector<ListedServer> others_;
  std::atomic<bool> healthy_{false};
  std::thread thread_;
  int refreshes_ = 0;
};

}  // namespace gb::server

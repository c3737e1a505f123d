#pragma once
// Cluster: the other servers of a directory, as one server's room core sees them. With
// one, any server is a front door: a room that lives elsewhere is reached through a
// connect token (ConnectToken.h) instead of a second login. Without one (null, the
// embedded default) the core is a single server as before.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/NetValue.h"
#include "server/ConnectToken.h"

namespace gb::server {

// One room as the directory lists it.
struct RoomSummary {
  std::string name;
  int players = 0;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  std::string gameVersion;
  // The properties listed for the lobby, each as PropertyText gives it: what random
  // joins match on.
  std::map<std::string, std::string> listed;
  // Created earlier (on its server) is smaller.
  std::uint64_t order = 0;
  // "waiting" while open (the prepare room), "playing" once closed for the match.
  const char* State() const { return isOpen ? "waiting" : "playing"; }
};

// A random join's filter (Part of the room protocol: expected properties and size).
struct RoomQuery {
  std::string gameVersion;
  int expectedMaxPlayers = 0;  // 0: any
  std::map<std::string, std::string> expected;
};

struct RemoteRoom {
  std::string address;
  std::string name;
};

// A property value as comparable text: type and value ("s:1.10", "i:20").
std::string PropertyText(const NetValue& value);
// Whether a listed room would be taken by a random join of `query` (open, visible, not
// full, same version and size, every expected property listed and equal).
bool Matches(const RoomSummary& room, const RoomQuery& query);

class Cluster {
 public:
  virtual ~Cluster() = default;
  // This server's address as clients reach it (HOST:PORT).
  virtual const std::string& Address() const = 0;
  // The oldest room on another live server that the query matches.
  virtual std::optional<RemoteRoom> FindRoom(const RoomQuery& query) = 0;
  struct Claim {
    enum class Outcome { Ours, Elsewhere, Failed } outcome = Outcome::Failed;
    std::string address;  // Elsewhere: the live server that holds the name
  };
  // Takes a room name for this server; a name held by another live server stays its own.
  virtual Claim ClaimRoom(const std::string& name) = 0;
  // The live server, other than this one, whose room has this name.
  virtual std::optional<std::string> WhereIs(const std::string& name) = 0;
  virtual void ReleaseRoom(const std::string& name) = 0;
  // A token for `claims.address`, expiring ConnectTokens::kLifetimeSeconds from now.
  virtual std::string SealToken(ConnectClaims claims) = 0;
  virtual TokenVerdict OpenToken(const std::string& token, ConnectClaims& claims) = 0;
};

}  // namespace gb::server

#pragma once
// ResumeRecord: what a client keeps in its profile to take its seat back after its own
// process ended (killed, crashed) while it sat in a room of a server: the address the
// client was pointed at, the server that holds the seat (another one of a cluster when the
// first sent the client there), and the resume secret of the session, with the game
// version it played. Written when a seat is taken and whenever the server hands out a new
// secret, forgotten when the client leaves the room or closes on purpose. The profile is
// the player's own file (owner-only, like the login token beside it); the secret is kept
// as hex and never logged.
#include <optional>
#include <string>

namespace gb {

class Preferences;

class ResumeRecord {
 public:
  // Where the client connects (its server, a cluster's front door): the record is found by it.
  std::string address;
  std::string secret;  // the raw secret bytes
  std::string gameVersion;
  // The server that holds the seat; empty: `address` itself.
  std::string seatAddress;

  // Where the seat is asked for.
  const std::string& SeatAddress() const { return seatAddress.empty() ? address : seatAddress; }

  // The record kept for `address`, if there is one and it reads back whole.
  static std::optional<ResumeRecord> Load(const Preferences& prefs, const std::string& address);
  void Store(Preferences& prefs) const;
  static void Forget(Preferences& prefs);
};

}  // namespace gb

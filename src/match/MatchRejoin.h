#pragma once
// MatchRejoin: the match controller's part in a client that started again in the middle
// of a match and took its seat back (NetClient::ResumedAfterRestart). The room describes
// itself to such a client as to a joiner; what only the process before knew comes from
// the profile (MatchRecord): the level's seed and the roster, and the local character as
// it last was. So:
//   - Begin, when the controller wakes: after a restart the seed and roster come back from
//     the record; otherwise this match's are written to it (a server's rooms only);
//   - the local character is not made again: the one the room holds for this player is
//     taken (TakeCharacter) once it has been made here;
//   - once it has started, it is put back as the record had it: position, gun slot, hit
//     points and armour, less what the room's replay of the time away took from it;
//   - every frame the record of the character is kept up to date.
#include <optional>
#include <vector>

#include "common/Event.h"
#include "match/MatchRecord.h"
#include "platform/engine/Ref.h"

namespace gb {

class Actor;
class Client;
class NetClient;

class MatchRejoin {
 public:
  void Begin(Client& client, int& seed, std::vector<NetPlayer>& roster);
  // The local character is taken from the room, not made.
  bool Active() const { return active_; }
  // A character was made here: this player's own is watched from now, so that what the
  // room's replay does to it before it starts is counted.
  void Watch(Client& client, Actor& actor);
  // The watched character once it can be taken (null till then): it gets its controller.
  Actor* TakeCharacter(Client& client);
  // Puts the taken character back once it has started, then keeps its record.
  void Update(Client& client, Actor* character, float dt);
  void End();

 private:
  void Restore(Actor& actor);
  void StopWatching();
  void KeepRecord(Client& client, const Actor& actor, float dt);

  bool keeps_ = false;
  bool active_ = false;
  std::optional<MatchRecord::Character> restore_;
  Ref<Actor> watched_;
  bool taken_ = false;
  // Frames until the taken character has surely started (its start fills it up).
  int restoreInFrames_ = 0;
  // What the replay changed since the character was made here.
  float hpSeen_ = 0.0f;
  float armorSeen_ = 0.0f;
  float hpChange_ = 0.0f;
  float armorChange_ = 0.0f;
  EventHandle hpHandle_ = 0;
  EventHandle armorHandle_ = 0;
  std::optional<MatchRecord::Character> stored_;
  float sincePositionStored_ = 0.0f;
};

}  // namespace gb

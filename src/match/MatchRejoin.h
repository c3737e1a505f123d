#pragma once
// MatchRejoin: the match controller's part in a client that started again in the middle
// of a match and took its seat back (NetClient::ResumedAfterRestart). The room describes
// itself to such a client as to a joiner, then replays what the seat missed while it was
// away; what only the process before knew comes from the profile (MatchRecord): the
// level's seed and the roster, every character's hit points and history, and the local
// character as it last was. So:
//   - Begin, when the controller wakes: after a restart the seed, roster and the local
//     player's kills come back from the record; otherwise this match's are written to it
//     (a server's rooms only);
//   - CharacterMade, as each character is made here: it takes up its kept hit points,
//     armour and history before the replay of the time away reaches it, so the replay
//     brings it where the other clients have it (a death while away included);
//   - the local character is not made again: the one the room holds for this player is
//     taken (TakeCharacter) once it has been made here;
//   - once it has started, it is put back where it stood, with its gun slot, ammunition
//     and first-aid kits, and the HUD hears of its guns and hit points;
//   - every frame the record of the characters is kept up to date.
#include <map>
#include <optional>
#include <vector>

#include "match/MatchRecord.h"
#include "platform/engine/Ref.h"

namespace gb {

class Actor;
class Client;
struct MatchResult;

class MatchRejoin {
 public:
  void Begin(Client& client, int& seed, std::vector<NetPlayer>& roster, MatchResult& result);
  // The local character is taken from the room, not made.
  bool Active() const { return active_; }
  // Back after a restart in a match that began while the client was down: it cannot play it.
  bool Stranded() const { return stranded_; }
  // A character was made here.
  void CharacterMade(Client& client, Actor& actor);
  // The local player's death came (in the replay of the time away, or later).
  void OwnDeathSeen() { ownDeathSeen_ = true; }
  // This player's own character once it can be taken (null till then): it gets its controller.
  Actor* TakeCharacter(Client& client);
  // How the taken character came back, in the frame it is put back.
  enum class Back {
    NotYet,  // not put back in this frame (or long ago)
    Alive,
    DiedAway,    // the replay of the time away killed it, before the controller's first frame
    DiedBefore,  // dead before the restart: no death comes again; the rank is the record's (0: none)
  };
  // Puts the taken character back once it has started, then keeps the record.
  Back Update(Client& client, Actor* character, float dt);
  void End();

 private:
  void Restore(Actor& actor);
  void KeepRecord(Client& client, const Actor* own, float dt);

  bool keeps_ = false;
  bool active_ = false;
  MatchResult* result_ = nullptr;
  std::optional<MatchRecord::Character> restore_;
  std::map<int, MatchRecord::Vitals> restoreVitals_;
  Ref<Actor> own_;
  bool taken_ = false;
  // Frames until the taken character and its guns have surely started (a gun loads its
  // clip on its first frame).
  int restoreInFrames_ = 0;
  bool restored_ = false;
  bool ownDeathSeen_ = false;
  bool stranded_ = false;
  std::optional<MatchRecord::Character> storedOwn_;
  std::map<int, MatchRecord::Vitals> storedVitals_;
  float sincePositionStored_ = 0.0f;
  float sinceVitalsStored_ = 0.0f;
};

}  // namespace gb

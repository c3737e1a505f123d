#pragma once
// HitAuthority: which damage, heal and skin calls a client takes from whom. Every client
// applies every hit to its own copy of a character, so a killer id is only as good as the
// sender that claims it; each receiver checks it against the player that really sent the
// call (stamped by the server, not by the caller) before anything changes:
//   - a player number (> 0): only from that player;
//   - gas (-1), a fall (-2) and a monster (<= -1000): only from the character's owner,
//     whose client alone runs its room and the monster shots that reach it;
//   - removal by the match controller (-3): only where this client's own roster counts
//     the player out as well;
//   - anything else (0, -4 .. -999) and a damage type other than Normal or Gas: never.
// Heals and skin changes come from the owner only; a monster takes only a player's own
// shot. The master's announcements on the scene's controllers (the players counted out,
// a room's danger, the start of a match) come only from the player that was master when
// the server relayed them, as the server stamped it: a kept one replayed to a later
// joiner still passes after that master left. A refusal is counted and changes nothing;
// it is logged against its sender through the client's NetClient, so one peer's flood of
// refused calls costs a few lines (NetClient::WarnAboutPeer). A call made on this client
// outside a room (sender 0 or below) is the client's own and passes.
//
// One per client (Of(client)): the match controller of the scene in play lends it the
// roster's view of who is counted out.
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Ref.h"

namespace gb {

class Client;
class Component;
class NetworkView;

class HitAuthority {
 public:
  explicit HitAuthority(Client& client) : client_(client) {}
  static HitAuthority& Of(Client& client);

  // The victim's owner and the call's sender are read from `view` (the victim's
  // NetworkView; null: a character that is not networked, whose calls are all local).
  bool AcceptHit(const NetworkView* view, int from_id, int damage_type);
  // Calls that only the character's owner may make (heal, skin).
  bool AcceptOwnerCall(const NetworkView* view, std::string_view call);
  // A hit on a monster (its NetworkView): only a player's own shot, whatever client
  // drives the monster; nothing else hurts one.
  bool AcceptMonsterHit(const NetworkView* view, int from_id);
  // A call only the room's master may make (the call being run on `view`).
  bool AcceptMasterCall(const NetworkView* view, std::string_view call);

  // The same rules on plain numbers; sender <= 0 is a call made on this client.
  bool AcceptHit(int victim_owner, int sender, int from_id, int damage_type);
  bool AcceptOwnerCall(int victim_owner, int sender, std::string_view call);
  bool AcceptMasterCall(bool from_master, int sender, std::string_view call);

  // `counted_out(player)` answers for the roster while `owner` lives; `decided()` whether
  // the match is decided (one player left, in the server's order of hit points).
  void SetRoster(Component& owner, std::function<bool(int)> counted_out, std::function<bool()> decided = {});
  void ClearRoster(const Component& owner);
  // After the match is decided no hit is applied on this client (Actor).
  bool MatchDecided() const;

  // A call that its receiver's own check refused (a shot from a gun's non-owner, a
  // grenade's blast from another client): logged against the sender of the remote call
  // being run and counted with the others. False.
  bool Refuse(const std::string& why);
  int Refused() const { return refused_; }

 private:
  bool Allowed(int victim_owner, int sender, int from_id, int damage_type) const;
  bool RosterCountsOut(int player) const;
  bool Refuse(int sender, const std::string& why);

  Client& client_;
  Ref<Component> rosterOwner_;
  std::function<bool(int)> countedOut_;
  std::function<bool()> decided_;
  int refused_ = 0;
};

}  // namespace gb

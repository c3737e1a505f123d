/*
 * Judges remote calls by plain numbers: the overloads that take a NetworkView read what they need
 * from it and hand it to the overload of the same name. A call that breaks a rule ends in the
 * private Refuse, which counts it, logs it and returns false, so a check can return that result
 * directly. The roster's part comes from two callbacks lent through SetRoster, which are asked
 * just while the component that lent them lives.
 */
#include "rules/HitAuthority.h"

#include <fmt/format.h>

#include "common/KillerId.h"
#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/engine/Component.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "rules/RemoteCalls.h"

namespace gb {
namespace {

// Without a view both numbers are 0, and a sender of 0 counts as a call made on this client.
int OwnerOf(const NetworkView* view) { return view != nullptr ? view->OwnerNumber() : 0; }
int SenderOf(const NetworkView* view) { return view != nullptr ? view->CurrentRpcSender() : 0; }

}  // namespace

HitAuthority& HitAuthority::Of(Client& client) { return client.Get<HitAuthority>(); }

bool HitAuthority::AcceptHit(const NetworkView* view, int from_id, int damage_type) {
  return AcceptHit(OwnerOf(view), SenderOf(view), from_id, damage_type);
}

bool HitAuthority::AcceptOwnerCall(const NetworkView* view, std::string_view call) {
  return AcceptOwnerCall(OwnerOf(view), SenderOf(view), call);
}

bool HitAuthority::AcceptHit(int victim_owner, int sender, int from_id, int damage_type) {
  if (Allowed(victim_owner, sender, from_id, damage_type)) return true;
  return Refuse(sender, fmt::format("{} on player {} refused: sent by player {}, killer id {}, damage type {}",
                                    calls::character::Hit::kName, victim_owner, sender, from_id, damage_type));
}

bool HitAuthority::Allowed(int victim_owner, int sender, int from_id, int damage_type) const {
  // A damage type no receiver knows is refused from anyone, this client included.
  if (damage_type != 0 && damage_type != 1) return false;
  if (sender <= 0) return true;
  // A player can credit a hit to nobody but itself: from sender 2, killer id 2 passes and killer
  // id 3 is refused.
  if (from_id > 0) return from_id == sender;
  if (from_id == KillerId::Gas || from_id == KillerId::Fall || KillerId::IsMonster(from_id)) {
    return sender == victim_owner;
  }
  // The sender plays no part here: the removal depends on whether this client's own roster counts
  // the victim out.
  if (from_id == KillerId::NotJoined) return RosterCountsOut(victim_owner);
  return false;
}

bool HitAuthority::AcceptMonsterHit(const NetworkView* view, int from_id) {
  const int sender = SenderOf(view);
  if (sender <= 0 || (from_id > 0 && from_id == sender)) return true;
  return Refuse(sender, fmt::format("{} on a monster of player {} refused: sent by player {}, killer id {}",
                                    calls::monster::Hit::kName, OwnerOf(view), sender, from_id));
}

bool HitAuthority::AcceptOwnerCall(int victim_owner, int sender, std::string_view call) {
  if (sender <= 0 || sender == victim_owner) return true;
  return Refuse(sender,
                fmt::format("{} on player {} refused: sent by player {}, not the owner", call, victim_owner, sender));
}

bool HitAuthority::AcceptMasterCall(const NetworkView* view, std::string_view call) {
  return AcceptMasterCall(view == nullptr || view->CurrentRpcFromMaster(), SenderOf(view), call);
}

bool HitAuthority::AcceptMasterCall(bool from_master, int sender, std::string_view call) {
  if (sender <= 0 || from_master) return true;
  return Refuse(sender, fmt::format("{} refused: sent by player {}, who was not the master", call, sender));
}

void HitAuthority::SetRoster(Component& owner, std::function<bool(int)> counted_out, std::function<bool()> decided) {
  rosterOwner_ = Ref<Component>(&owner);
  countedOut_ = std::move(counted_out);
  decided_ = std::move(decided);
}

void HitAuthority::ClearRoster(const Component& owner) {
  // A controller that ends after another has called SetRoster must not wipe the newer one's
  // callbacks, so a clear from a former owner changes nothing.
  if (rosterOwner_.get() != &owner) return;
  rosterOwner_.reset();
  countedOut_ = nullptr;
  decided_ = nullptr;
}

// The owner is tested first, so a callback never runs after its component is gone; the second test
// matters because SetRoster may leave `decided` empty, and calling an empty std::function throws.
bool HitAuthority::MatchDecided() const { return rosterOwner_ && decided_ && decided_(); }

bool HitAuthority::RosterCountsOut(int player) const {
  // Without a match controller nobody is counted out, so nobody may be removed.
  return rosterOwner_ && countedOut_ && countedOut_(player);
}

bool HitAuthority::Refuse(const std::string& why) {
  const NetClient* net = client_.Find<NetClient>();
  return Refuse(net != nullptr ? net->CurrentRpcSender() : 0, why);
}

bool HitAuthority::Refuse(int sender, const std::string& why) {
  // Counted before the line is built, so the number logged includes this refusal.
  ++refused_;
  const std::string line = fmt::format("{} ({} refused on this client)", why, refused_);
  if (NetClient* net = client_.Find<NetClient>()) {
    net->WarnAboutPeer(sender, line);
  } else {
    log::Warning("{}", line);
  }
  return false;
}

}  // namespace gb

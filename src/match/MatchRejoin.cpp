#include "match/MatchRejoin.h"

#include <algorithm>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "common/Log.h"
#include "match/LocalCharacter.h"
#include "match/MatchResult.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/prefs/Preferences.h"
#include "rules/HitPlausibility.h"
#include "weapons/Gun.h"

namespace gb {
namespace {

// The position is written at most this often (seconds), and the other characters' vitals
// (a profile write on the frame thread for every hit in the room would stall frames);
// everything of the own character at once.
constexpr float kPositionEvery = 1.0f;
constexpr float kVitalsEvery = 0.25f;
// Kept times reach this far past the longest a shot may be late, so that every shot
// naming an older place is refused by the restarted client as by the others.
constexpr double kHistoryMargin = 1.0;

Gun* GunIn(const Actor& actor, int slot) {
  if (slot < 0 || slot >= ConstData::MaxGuns) return nullptr;
  return actor.guns[static_cast<std::size_t>(slot)].get();
}

bool SameAmmo(const std::vector<MatchRecord::GunAmmo>& kept, const Actor& actor) {
  std::size_t held = 0;
  for (int slot = 0; slot < ConstData::MaxGuns; ++slot) {
    const Gun* gun = GunIn(actor, slot);
    if (gun == nullptr) continue;
    if (held >= kept.size()) return false;
    const MatchRecord::GunAmmo& k = kept[held++];
    if (k.slot != slot || k.gunId != gun->gunID || k.clip != gun->ClipRemain() || k.reserve != gun->AmmoRemain()) {
      return false;
    }
  }
  return held == kept.size();
}

// `rank`: the rank kept since the death (every later death in the match sets the
// result's rank anew); 0 takes the result's at the death.
MatchRecord::Character OwnNow(const Actor& actor, const MatchResult& result, int rank) {
  if (rank == 0 && actor.Died()) rank = result.playerRank;
  MatchRecord::Character c{
      actor.transform().Position(), actor.currentGunIndex, {}, actor.firstAid, result.killed, rank};
  for (int slot = 0; slot < ConstData::MaxGuns; ++slot) {
    if (const Gun* gun = GunIn(actor, slot)) {
      c.ammo.push_back(MatchRecord::GunAmmo{slot, gun->gunID, gun->ClipRemain(), gun->AmmoRemain()});
    }
  }
  return c;
}

bool VitalsDiffer(const std::map<int, MatchRecord::Vitals>& kept, int number, const Actor& actor) {
  auto it = kept.find(number);
  return it == kept.end() || it->second.history.seen != actor.VitalsSeen() || it->second.hp != actor.hp ||
         it->second.armor != actor.armor;
}

bool VitalsChanged(const std::map<int, MatchRecord::Vitals>& kept, const ActorManager& actors) {
  std::size_t live = 0;
  for (const auto& [number, ref] : actors.actorList) {
    const Actor* actor = ref.get();
    if (actor == nullptr) continue;
    ++live;
    if (VitalsDiffer(kept, number, *actor)) return true;
  }
  return live != kept.size();
}

}  // namespace

void MatchRejoin::Begin(Client& client, int& seed, std::vector<NetPlayer>& roster, MatchResult& result) {
  NetClient& net = client.Get<NetClient>();
  keeps_ = net.KeepsResumeRecord() && net.InRoom();
  active_ = keeps_ && net.ResumedAfterRestart();
  result_ = &result;
  if (!keeps_) return;
  Preferences& prefs = Preferences::Of(client);
  const std::string room = net.CurrentRoom()->Name();
  if (!active_) {
    MatchRecord{room, seed, roster, std::nullopt, {}}.StoreMatch(prefs);
    restored_ = true;  // nothing to put back: the record is kept from the first frame
    return;
  }
  std::optional<MatchRecord> record = MatchRecord::Load(prefs, room);
  if (!record) {
    // Down when the match began (at the end of the prepare room's countdown): this player
    // has no character in it and its level is unknown here.
    log::Warning("Back in room {} after a restart, but its match began while this client was down; leaving it", room);
    stranded_ = true;
    return;
  }
  seed = record->seed;
  roster = record->roster;
  restore_ = record->character;
  restoreVitals_ = std::move(record->vitals);
  // Before the replay: the kills it credits to this player add to those from before.
  if (restore_) result.killed = restore_->kills;
  log::Info("Back in the match of room {} after a restart (level {}, {} players, {} characters kept)", room, seed,
            roster.size(), restoreVitals_.size());
}

void MatchRejoin::CharacterMade(Client& client, Actor& actor) {
  if (!active_ || actor.netView == nullptr) return;
  auto kept = restoreVitals_.find(actor.OwnerId());
  if (kept != restoreVitals_.end()) {
    actor.RestoreVitals(kept->second.hp, kept->second.armor, kept->second.history);
    restoreVitals_.erase(kept);
  }
  NetClient& net = client.Get<NetClient>();
  if (!own_ && actor.OwnerId() == net.LocalNumber() && actor.netView->IsMine()) own_ = Ref<Actor>(&actor);
}

Actor* MatchRejoin::TakeCharacter(Client& client) {
  Actor* actor = own_.get();
  if (!active_ || taken_ || actor == nullptr) return nullptr;
  taken_ = true;
  LocalCharacter::Adopt(client, *actor);
  restoreInFrames_ = 2;
  log::Info("Own character (view {}) taken back", actor->netView->ViewId());
  return actor;
}

MatchRejoin::Back MatchRejoin::Update(Client& client, Actor* character, float dt) {
  if (!keeps_) return Back::NotYet;
  if (restoreInFrames_ > 0 && character != nullptr) {
    if (--restoreInFrames_ > 0) return Back::NotYet;
    Restore(*character);
    restored_ = true;
    storedOwn_ = restore_;
    if (!character->Died()) return Back::Alive;
    if (ownDeathSeen_) return Back::DiedAway;
    // Dead with no death here: it died before the restart. The record's rank, if it was
    // written after the death (0: the controller estimates one).
    result_->playerRank = restore_ ? restore_->rank : 0;
    return Back::DiedBefore;
  }
  if (restored_) KeepRecord(client, character, dt);
  return Back::NotYet;
}

// Hit points, armour and history came back as the character was made; the replay of the
// time away has run on them since. What is left is the process's own: where it stood, the
// gun in hand, the rounds in each and its first-aid kits.
void MatchRejoin::Restore(Actor& actor) {
  if (restore_) {
    actor.transform().SetPosition(restore_->position);
    for (const MatchRecord::GunAmmo& kept : restore_->ammo) {
      Gun* gun = GunIn(actor, kept.slot);
      if (gun != nullptr && gun->gunID == kept.gunId) gun->RestoreAmmo(kept.clip, kept.reserve);
    }
    actor.SwitchGun(restore_->gunIndex);
    actor.firstAid = std::clamp(restore_->firstAid, 0, ConstData::FirstAidMaxCount);
  }
  // The HUD began to follow the character after its guns were seated and its vitals put
  // back: it hears of them now.
  actor.AnnounceGuns();
  actor.HPChangeDelegate.Raise(actor.hp, actor.maxHP);
  actor.ArmorChangeDelegate.Raise(actor.armor, actor.maxArmor);
  actor.FirstAidChangeDelegate.Raise(actor.firstAid);
  if (actor.Died()) {
    log::Info("Character taken back dead");
  } else {
    log::Info("Character put back at ({:.1f}, {:.1f}) with {:.0f} hit points", actor.transform().Position().x,
              actor.transform().Position().z, actor.hp);
  }
}

void MatchRejoin::KeepRecord(Client& client, const Actor* own, float dt) {
  sincePositionStored_ += dt;
  sinceVitalsStored_ += dt;
  const ActorManager& actors = ActorManager::Instance(client.scene());
  const bool ownHit = own != nullptr && VitalsDiffer(storedVitals_, own->OwnerId(), *own);
  const bool vitalsChanged = (ownHit || sinceVitalsStored_ >= kVitalsEvery) && VitalsChanged(storedVitals_, actors);
  bool ownChanged = false;
  if (own != nullptr) {
    ownChanged = !storedOwn_ || storedOwn_->gunIndex != own->currentGunIndex || storedOwn_->kills != result_->killed ||
                 storedOwn_->firstAid != own->firstAid || (storedOwn_->rank == 0) != !own->Died() ||
                 !SameAmmo(storedOwn_->ammo, *own) ||
                 (sincePositionStored_ >= kPositionEvery && storedOwn_->position != own->transform().Position());
  }
  if (!vitalsChanged && !ownChanged) return;
  if (vitalsChanged) {
    const double window = HitPlausibility::Of(client).LongestLateness() + kHistoryMargin;
    sinceVitalsStored_ = 0.0f;
    storedVitals_.clear();
    for (const auto& [number, ref] : actors.actorList) {
      if (const Actor* actor = ref.get()) {
        storedVitals_[number] = MatchRecord::Vitals{actor->hp, actor->armor, actor->KeepHistory(window)};
      }
    }
  }
  if (ownChanged) {
    sincePositionStored_ = 0.0f;
    storedOwn_ = OwnNow(*own, *result_, storedOwn_ ? storedOwn_->rank : 0);
  }
  MatchRecord::StoreCharacters(Preferences::Of(client), storedOwn_ ? &*storedOwn_ : nullptr, storedVitals_);
}

void MatchRejoin::End() { keeps_ = false; }

}  // namespace gb

#include "match/MatchRejoin.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "characters/Actor.h"
#include "common/Log.h"
#include "match/LocalCharacter.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/prefs/Preferences.h"

namespace gb {
namespace {

// The position is written at most this often (seconds); hit points and guns at once.
constexpr float kPositionEvery = 1.0f;

MatchRecord::Character Snapshot(const Actor& actor) {
  return MatchRecord::Character{actor.hp, actor.armor, actor.transform().Position(), actor.currentGunIndex};
}

}  // namespace

void MatchRejoin::Begin(Client& client, int& seed, std::vector<NetPlayer>& roster) {
  NetClient& net = client.Get<NetClient>();
  keeps_ = net.KeepsResumeRecord() && net.InRoom();
  active_ = keeps_ && net.ResumedAfterRestart();
  if (!keeps_) return;
  Preferences& prefs = Preferences::Of(client);
  const std::string room = net.CurrentRoom()->Name();
  if (!active_) {
    MatchRecord{room, seed, roster, std::nullopt}.StoreMatch(prefs);
    return;
  }
  std::optional<MatchRecord> record = MatchRecord::Load(prefs, room);
  if (!record) {
    log::Error("Back in room {} after a restart, but the profile holds no record of its match", room);
    return;
  }
  seed = record->seed;
  roster = record->roster;
  restore_ = record->character;
  log::Info("Back in the match of room {} after a restart (level {}, {} players)", room, seed, roster.size());
}

void MatchRejoin::Watch(Client& client, Actor& actor) {
  if (!active_ || watched_ || actor.netView == nullptr) return;
  NetClient& net = client.Get<NetClient>();
  if (actor.OwnerId() != net.LocalNumber() || !actor.netView->IsMine()) return;
  watched_ = Ref<Actor>(&actor);
  hpSeen_ = actor.hp;
  armorSeen_ = actor.armor;
  hpHandle_ = actor.HPChangeDelegate.Add([this](float hp, float) {
    hpChange_ += hp - hpSeen_;
    hpSeen_ = hp;
  });
  armorHandle_ = actor.ArmorChangeDelegate.Add([this](float armor, float) {
    armorChange_ += armor - armorSeen_;
    armorSeen_ = armor;
  });
}

Actor* MatchRejoin::TakeCharacter(Client& client) {
  Actor* actor = watched_.get();
  if (!active_ || taken_ || actor == nullptr) return nullptr;
  taken_ = true;
  LocalCharacter::Adopt(client, *actor);
  restoreInFrames_ = 2;
  log::Info("Own character (view {}) taken back", actor->netView->ViewId());
  return actor;
}

void MatchRejoin::Update(Client& client, Actor* character, float dt) {
  if (!keeps_ || character == nullptr) return;
  if (restoreInFrames_ > 0) {
    if (--restoreInFrames_ == 0) Restore(*character);
    return;
  }
  KeepRecord(client, *character, dt);
}

// Every client applied the same changes to the character in the room's order; this one
// saw those of the time away only, on a character made full: the record's values, less
// those changes, are what the others hold.
void MatchRejoin::Restore(Actor& actor) {
  StopWatching();
  if (!restore_ || actor.Died()) return;
  const float hp = std::min(restore_->hp + hpChange_, actor.maxHP);
  if (hp <= 0.0f) {
    log::Warning("The character died while this client was away; its hit points stay as the replay left them");
    return;
  }
  actor.hp = hp;
  actor.armor = std::clamp(restore_->armor + armorChange_, 0.0f, actor.maxArmor);
  actor.transform().SetPosition(restore_->position);
  if (restore_->gunIndex >= 0) actor.SwitchGun(restore_->gunIndex);
  actor.HPChangeDelegate.Raise(actor.hp, actor.maxHP);
  actor.ArmorChangeDelegate.Raise(actor.armor, actor.maxArmor);
  log::Info("Character put back at ({:.1f}, {:.1f}) with {:.0f} hit points", restore_->position.x, restore_->position.z,
            actor.hp);
}

void MatchRejoin::KeepRecord(Client& client, const Actor& actor, float dt) {
  sincePositionStored_ += dt;
  const MatchRecord::Character now = Snapshot(actor);
  const bool changed =
      !stored_ || stored_->hp != now.hp || stored_->armor != now.armor || stored_->gunIndex != now.gunIndex;
  const bool moved = stored_ && sincePositionStored_ >= kPositionEvery && stored_->position != now.position;
  if (!changed && !moved) return;
  sincePositionStored_ = 0.0f;
  stored_ = now;
  MatchRecord::StoreCharacter(Preferences::Of(client), now);
}

void MatchRejoin::StopWatching() {
  Actor* actor = watched_.get();
  if (actor == nullptr || hpHandle_ == 0) return;
  actor->HPChangeDelegate.Remove(hpHandle_);
  actor->ArmorChangeDelegate.Remove(armorHandle_);
  hpHandle_ = 0;
  armorHandle_ = 0;
}

void MatchRejoin::End() {
  StopWatching();
  keeps_ = false;
}

}  // namespace gb

/*
 * Turns two client events into the death screen: hits applied to the local character go into
 * recap_, and its death fills the labels from that record before the panel is shown. Awake
 * subscribes to both events and OnDestroy removes both handlers. Without a hud or a positive local
 * number, either event is ignored.
 */
#include "hud/DeathPanel.h"

#include <cmath>

#include <fmt/format.h>

#include "characters/Actor.h"
#include "characters/HitEvents.h"
#include "common/KillerId.h"
#include "hud/MatchHud.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Label.h"

namespace gb {

void DeathPanel::Awake() {
  // The handlers capture this Ref instead of a bare this, and do nothing once it tests false.
  Ref<DeathPanel> self(this);
  hitHandle_ = HitEvents::Of(client()).applied.Add([self](const HitReport& hit) {
    if (self) self->OnHitApplied(hit);
  });
  dieHandle_ = Actor::Events(client()).DieEventDelegate.Add([self](int killer, int dead) {
    if (self) self->OnDeath(killer, dead);
  });
  if (panel) panel->SetActive(false);
}

void DeathPanel::OnDestroy() {
  HitEvents::Of(client()).applied.Remove(hitHandle_);
  Actor::Events(client()).DieEventDelegate.Remove(dieHandle_);
}

void DeathPanel::OnHitApplied(const HitReport& hit) {
  if (!hud) return;
  const int local = hud->LocalNumber();
  if (local <= 0 || hit.targetNumber != local || hit.fromId == KillerId::NotJoined) return;
  // Name and weapon are looked up now and kept as text, so a later weapon change does not alter
  // the recap.
  recap_.Record(client().time().GameTime(), hud->names.SourceName(hit.fromId), hud->WeaponOf(hit.fromId), hit.damage);
}

std::string DeathPanel::KilledByText(const std::string& source, const std::string& weapon, int killer_id) {
  if (killer_id == KillerId::Gas) return "Killed by the gas";
  if (killer_id == KillerId::Fall) return "Killed by a fall";
  if (killer_id == KillerId::NotJoined) return "Removed from the match";
  if (KillerId::IsMonster(killer_id)) return "Killed by a " + source;
  if (weapon.empty()) return "Killed by " + source;
  return "Killed by " + source + " with " + weapon;
}

void DeathPanel::OnDeath(int killer_id, int dead_id) {
  if (!hud) return;
  const int local = hud->LocalNumber();
  if (local <= 0 || dead_id != local) return;
  killerId_ = killer_id;
  const std::string source = KillerId::IsMonster(killer_id) ? "monster" : hud->names.SourceName(killer_id);
  if (killedBy) {
    // A death by the player's own hand passes no weapon, so the text ends after the name.
    killedBy->SetText(KilledByText(source, killer_id == local ? "" : hud->WeaponOf(killer_id), killer_id));
  }
  const auto lines = recap_.Summary(client().time().GameTime());
  if (recapTitle) {
    recapTitle->SetText(lines.empty()
                            ? "No damage in the last 10 s"
                            : fmt::format("Damage taken in the last 10 s: {}",
                                          static_cast<int>(std::round(recap_.Total(client().time().GameTime())))));
  }
  // Lines come largest first, so those beyond the last label are the smallest; the title's total
  // still counts them. Labels without a line are hidden.
  for (std::size_t i = 0; i < recapLines.size(); ++i) {
    if (!recapLines[i]) continue;
    const bool on = i < lines.size();
    recapLines[i]->gameObject().SetActive(on);
    if (!on) continue;
    const DamageRecap::Line& l = lines[i];
    const std::string what = l.weapon.empty() ? l.source : l.source + "  " + l.weapon;
    // Each line is rounded on its own, so the lines may not add up to the title: two of 10.4 read
    // 10 and 10, their total 21.
    recapLines[i]->SetText(fmt::format("{}   {}  ({} {})", what, static_cast<int>(std::round(l.amount)), l.hits,
                                       l.hits == 1 ? "hit" : "hits"));
  }
  if (panel) panel->SetActive(true);
}

}  // namespace gb

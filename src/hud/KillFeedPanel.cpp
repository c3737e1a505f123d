/*
 * Turns death events into feed lines and draws them into a fixed set of rows. Awake subscribes
 * AddKill to the event, and LateUpdate ages the feed before it shows the rows. Names, accents and
 * the weapon are looked up once, when the kill arrives, so a line keeps them if the roster or the
 * killer's gun changes later. The centre message runs on its own countdown, apart from the ages of
 * the lines.
 */
#include "hud/KillFeedPanel.h"

#include <algorithm>

#include "characters/Actor.h"
#include "common/KillerId.h"
#include "hud/GameUI.h"
#include "hud/GameUIResultPanel.h"
#include "hud/MatchHud.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace gb {
namespace {

constexpr Vec4 kCauseColour{0.72f, 0.74f, 0.78f, 1.0f};

void SetAlpha(Label* label, float alpha) {
  if (label == nullptr) return;
  Vec4 c = label->Color();
  c.w = alpha;
  label->SetColor(c);
}

}  // namespace

void KillFeedPanel::Awake() {
  // The handler holds a Ref and tests it before calling, instead of relying on a bare `this`.
  Ref<KillFeedPanel> self(this);
  dieHandle_ = Actor::Events(client()).DieEventDelegate.Add([self](int killer, int dead) {
    if (self) self->AddKill(killer, dead);
  });
}

void KillFeedPanel::OnDestroy() { Actor::Events(client()).DieEventDelegate.Remove(dieHandle_); }

void KillFeedPanel::AddKill(int killer_id, int dead_id) {
  if (!hud) return;
  // A player counted out (never arrived, or may not play) is no kill to report.
  if (killer_id == KillerId::NotJoined) return;
  const int local = hud->LocalNumber();
  KillFeed::Line line;
  line.killer = hud->names.SourceName(killer_id);
  line.killerColour = MatchNames::IsPlayer(killer_id) ? hud->AccentOf(killer_id) : kCauseColour;
  // WeaponOf gives an empty string for ids of 0 or less, so a cause such as gas leaves the weapon
  // blank.
  line.weapon = hud->WeaponOf(killer_id);
  line.victim = hud->names.SourceName(dead_id);
  line.victimColour = hud->AccentOf(dead_id);
  // Player numbers are positive. Without the first test, a local number of 0 or less could match
  // an id that is no player's.
  line.local = local > 0 && (killer_id == local || dead_id == local);
  feed_.Add(std::move(line));
  // A player who kills himself gets the marked row but no message. A further kill replaces the
  // text and restarts the 2.5 seconds.
  if (local > 0 && killer_id == local && dead_id != local && eliminated) {
    eliminated->SetText("You eliminated " + hud->names.SourceName(dead_id));
    eliminatedLeft_ = kEliminatedSeconds;
  }
}

void KillFeedPanel::LateUpdate() {
  const float dt = client().time().DeltaTime();
  feed_.Step(dt);
  ShowRows();
  if (!eliminated) return;
  // The countdown also runs while the result panel hides the message.
  eliminatedLeft_ = std::max(0.0f, eliminatedLeft_ - dt);
  // The result panel takes the middle of the screen once it is up.
  const bool result_up =
      hud && hud->gameUI && hud->gameUI->resultPanel && hud->gameUI->resultPanel->gameObject().ActiveInHierarchy();
  const bool on = eliminatedLeft_ > 0.0f && !result_up;
  if (eliminated->gameObject().ActiveSelf() != on) eliminated->gameObject().SetActive(on);
  // Fades over its last half second.
  if (on) SetAlpha(eliminated.get(), std::min(1.0f, eliminatedLeft_ / 0.5f));
}

void KillFeedPanel::ShowRows() {
  const auto& lines = feed_.Lines();
  // Row 0 takes the newest line, so a new kill moves the others down a row; that is why texts and
  // colours are written again each frame. Rows past the last line are switched off before
  // `lines[i]` is read.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    if (!row.back) continue;
    const bool on = i < lines.size();
    if (row.back->gameObject().ActiveSelf() != on) row.back->gameObject().SetActive(on);
    if (!on) continue;
    const KillFeed::Line& line = lines[i];
    const float alpha = KillFeed::Alpha(line.age);
    // The back fades along with the text: at age 6.5 alpha is 0.5, so a marked row's back drops
    // from 0.78 to 0.39.
    row.back->SetColor(line.local ? Vec4(0.28f, 0.24f, 0.12f, 0.78f * alpha) : Vec4(0.04f, 0.05f, 0.07f, 0.6f * alpha));
    row.killer->SetText(line.killer);
    row.killer->SetColor(Vec4(Vec3(line.killerColour), alpha));
    row.weapon->SetText(line.weapon);
    row.weapon->SetColor(Vec4(0.8f, 0.82f, 0.86f, alpha));
    row.victim->SetText(line.victim);
    row.victim->SetColor(Vec4(Vec3(line.victimColour), alpha));
  }
}

}  // namespace gb

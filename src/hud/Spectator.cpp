/*
 * Steers the camera rig from one living player to another once the local player is dead. Death
 * events set pending_ and delay_; Update counts the delay down, turns to the pending player or
 * falls back to Next, then reads the keys and refreshes the caption. Until dead_ is set, Update
 * and SetFolded do nothing.
 */
#include "hud/Spectator.h"

#include <algorithm>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "hud/DeathPanel.h"
#include "hud/GameUI.h"
#include "hud/GameUIResultPanel.h"
#include "hud/MatchHud.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/IInput.h"
#include "platform/render/FollowCameraRig.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace gb {

void Spectator::Awake() {
  Ref<Spectator> self(this);
  dieHandle_ = Actor::Events(client()).DieEventDelegate.Add([self](int killer, int dead) {
    if (self) self->OnDeath(killer, dead);
  });
}

void Spectator::Start() {
  Ref<Spectator> self(this);
  if (watchButton) {
    watchButton->onClick.Add([self] {
      if (self) self->SetFolded(true);
    });
  }
  if (resultsButton) {
    resultsButton->onClick.Add([self] {
      if (self) self->SetFolded(false);
    });
  }
  // The bar stays hidden until SetFolded first folds the panels away.
  if (bar) bar->SetActive(false);
}

void Spectator::OnDestroy() { Actor::Events(client()).DieEventDelegate.Remove(dieHandle_); }

Actor* Spectator::Living(int player_number) const {
  if (player_number <= 0) return nullptr;
  return ActorManager::Instance(scene()).FindActor(player_number, false);
}

// Next searches this list with upper_bound, so it has to stay in ascending number order.
std::vector<int> Spectator::LivingOthers() const {
  std::vector<int> out;
  const int local = hud ? hud->LocalNumber() : -1;
  for (const auto& [number, ref] : ActorManager::Instance(scene()).actorList) {
    if (number != local && Living(number) != nullptr) out.push_back(number);
  }
  return out;
}

// Only the first call counts, so a repeated report of the death cannot restart the delay. When the
// player killed itself, pending_ is 0, which Living never finds, and Update goes to Next instead.
void Spectator::WatchAfterOwnDeath(int killer) {
  if (!hud || dead_) return;
  dead_ = true;
  delay_ = kDelay;
  pending_ = killer != hud->LocalNumber() ? killer : 0;
}

void Spectator::OnDeath(int killer_id, int dead_id) {
  if (!hud) return;
  const int local = hud->LocalNumber();
  if (local > 0 && dead_id == local) {
    WatchAfterOwnDeath(killer_id);
    return;
  }
  // The watched player fell: its killer next, if that is a living player.
  if (dead_ && dead_id == watched_) {
    pending_ = killer_id;
    delay_ = kDelay;
  }
}

void Spectator::Update() {
  if (!dead_ || !hud) return;
  if (delay_ > 0.0f) {
    delay_ -= client().time().DeltaTime();
    if (delay_ <= 0.0f) {
      if (Living(pending_) != nullptr) {
        Watch(pending_);
      } else {
        // With watched_ at 0, Next starts from the lowest living number.
        watched_ = 0;
        Next();
      }
    }
  }
  ReadKeys();
  ShowCaption();
}

void Spectator::ReadKeys() {
  const IInput& in = IInput::Of(client());
  if (in.GetKeyDown(Key::Tab) || in.GetKeyDown(Key::E) || in.GetPadButtonDown(PadButton::RightShoulder)) {
    // Cancels a turn still waiting on the delay, which would otherwise pull the camera off the
    // player just picked.
    delay_ = 0.0f;
    Next();
  }
  if (in.GetKeyDown(Key::F) || in.GetPadButtonDown(PadButton::North)) SetFolded(!folded_);
}

// Works even when the watched player is no longer in the list: with 2, 5 and 7 living, 5 leads to
// 7, 7 wraps to 2, and a fallen 4 leads to 5. With nobody left, the camera keeps its target.
void Spectator::Next() {
  const std::vector<int> living = LivingOthers();
  if (living.empty()) return;
  // The next number after the watched one, wrapping round.
  auto it = std::upper_bound(living.begin(), living.end(), watched_);
  Watch(it != living.end() ? *it : living.front());
}

// A number without a living actor changes nothing, so watched_ and the camera target stay as they
// were.
void Spectator::Watch(int player_number) {
  Actor* actor = Living(player_number);
  if (actor == nullptr || !hud) return;
  watched_ = player_number;
  if (hud->cameraRig) hud->cameraRig->SetTarget(&actor->transform());
}

void Spectator::SetFolded(bool folded) {
  if (!dead_ || !hud) return;
  folded_ = folded;
  // The bar names the watched player while the panels are away; the result panel has its
  // own Watch button.
  if (bar) bar->SetActive(folded);
  if (hud->gameUI && hud->gameUI->resultPanel) hud->gameUI->resultPanel->gameObject().SetActive(!folded);
  if (hud->deathPanel && hud->deathPanel->panel) hud->deathPanel->panel->SetActive(!folded);
}

void Spectator::ShowCaption() {
  if (!caption) return;
  const std::vector<int> living = LivingOthers();
  std::string text;
  // The local player must be dead too: while it lives, a single other player is an opponent and
  // not the winner.
  if (living.size() == 1 && Living(hud->LocalNumber()) == nullptr) {
    text = hud->names.SourceName(living.front()) + " won the match";
  } else if (watched_ > 0 && Living(watched_) != nullptr) {
    text = "Watching " + hud->names.SourceName(watched_);
  } else {
    // Shown before the first turn, and between the watched player's death and the next turn.
    text = "Spectating";
  }
  text += folded_ ? "      Tab: next player    F: results" : "      Tab: next player    F: watch";
  caption->SetText(text);
  if (resultsButton && resultsButton->gameObject().ActiveSelf() != folded_)
    resultsButton->gameObject().SetActive(folded_);
}

}  // namespace gb

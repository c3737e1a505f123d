#pragma once
// Spectator: after the local player's death, the player camera follows its killer (when a
// player killed it and still lives), then whoever the player picks: Tab, E or the pad's
// right bumper goes to the next living player; when the watched player dies, the camera
// goes to that player's killer, or to the next living player. F (or the pad's Y, or the
// buttons) folds the result panel and the death panel away to watch, and brings them
// back. The caption names the watched player and the keys; once one player is left it
// names the winner.
#include <vector>

#include "common/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Actor;
class Button;
class GameObject;
class Label;
class MatchHud;

class Spectator : public Component {
 public:
  // Seconds the camera stays on the body before it turns to the killer.
  static constexpr float kDelay = 1.5f;

  Ref<MatchHud> hud;
  Ref<Label> caption;
  // On the result panel: "Watch"; on the caption bar: "Results".
  Ref<Button> watchButton;
  Ref<Button> resultsButton;
  Ref<GameObject> bar;

  // The player number watched, 0 when none.
  int Watched() const { return watched_; }
  bool Folded() const { return folded_; }
  void Next();
  void SetFolded(bool folded);
  // The local player is dead without a death event here (it died before this client's
  // process started again): watching starts as after one, with `killer` first if known.
  void WatchAfterOwnDeath(int killer);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void OnDeath(int killer_id, int dead_id);
  void Watch(int player_number);
  Actor* Living(int player_number) const;
  // Living players other than the local one, in number order.
  std::vector<int> LivingOthers() const;
  void ReadKeys();
  void ShowCaption();

  int watched_ = 0;
  // Where the camera goes next once the delay has run out.
  int pending_ = 0;
  float delay_ = 0.0f;
  bool dead_ = false;
  bool folded_ = false;
  EventHandle dieHandle_ = 0;
};

}  // namespace gb

#pragma once
// KillFeedPanel: shows the KillFeed in the top-right stack, one row per kill: the killer
// (or what killed) in its accent, the weapon the killer held as this client saw it, and
// the victim; the local player's kills and death are marked with a brighter row. For the
// local player's own kills "You eliminated NAME" shows in the centre for a moment. It
// hears every death through the characters' die event, beside the match controller's
// message line, which stays as it is.
#include <array>

#include "common/Event.h"
#include "hud/KillFeed.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Image;
class Label;
class MatchHud;

class KillFeedPanel : public Component {
 public:
  static constexpr float kEliminatedSeconds = 2.5f;

  struct Row {
    Ref<Image> back;
    Ref<Label> killer;
    Ref<Label> weapon;
    Ref<Label> victim;
  };

  Ref<MatchHud> hud;
  std::array<Row, KillFeed::kMaxLines> rows{};
  Ref<Label> eliminated;

  const KillFeed& Feed() const { return feed_; }
  // Adds the kill as the die event reports it (a killer id, a dead player's number).
  void AddKill(int killer_id, int dead_id);

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void ShowRows();

  KillFeed feed_;
  float eliminatedLeft_ = 0.0f;
  EventHandle dieHandle_ = 0;
};

}  // namespace gb

#pragma once
// DeathPanel: the local player's death, beside the result panel and the death look:
// "Killed by NAME with WEAPON" (or by the gas, a fall, a monster), and a recap of the
// damage it took in the last ten seconds: who, with what, how much. It records every hit
// applied to the local character on this client, so the recap is what this client saw.
#include <array>
#include <string>

#include "common/Event.h"
#include "hud/DamageRecap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class GameObject;
class Label;
class MatchHud;
struct HitReport;

class DeathPanel : public Component {
 public:
  static constexpr int kRecapLines = 5;

  Ref<MatchHud> hud;
  Ref<GameObject> panel;
  Ref<Label> killedBy;
  Ref<Label> recapTitle;
  std::array<Ref<Label>, kRecapLines> recapLines{};

  const DamageRecap& Recap() const { return recap_; }
  // Who killed the local player (its killer id), once it is dead; 0 before.
  int KillerId() const { return killerId_; }
  static std::string KilledByText(const std::string& source, const std::string& weapon, int killer_id);

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnHitApplied(const HitReport& hit);
  void OnDeath(int killer_id, int dead_id);

  DamageRecap recap_;
  int killerId_ = 0;
  EventHandle hitHandle_ = 0;
  EventHandle dieHandle_ = 0;
};

}  // namespace gb

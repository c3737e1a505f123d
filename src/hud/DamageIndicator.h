#pragma once
// DamageIndicator: what the local player sees when it is hurt: a red glow on the screen
// edge on the side the damage came from (the attacker's place when it is a character this
// client sees, else against the way the hit travelled), a short red flash of the whole
// screen, the gas's own glow on every edge for gas damage (it has no direction), and a
// pulsing red vignette while its health is under 30 %.
#include <array>

#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class HudShape;
class Image;
class MatchHud;
struct HitReport;

class DamageIndicator : public Component {
 public:
  static constexpr float kEdgeSeconds = 1.1f;
  static constexpr float kFlashSeconds = 0.25f;
  static constexpr float kGasSeconds = 1.2f;
  static constexpr float kLowHealth = 0.3f;

  Ref<MatchHud> hud;
  // Left, right, bottom, top.
  std::array<Ref<HudShape>, 4> edges{};
  Ref<HudShape> gasGlow;
  Ref<HudShape> lowHealthGlow;
  Ref<Image> flash;

  // The strength (0..1) of each edge's glow now: left, right, bottom, top.
  const std::array<float, 4>& EdgeStrength() const { return edgeStrength_; }
  float GasStrength() const { return gasLeft_ > 0.0f ? gasLeft_ / kGasSeconds : 0.0f; }
  // The screen direction (x right, y up) the last damage came from; zero when it had none.
  Vec2 LastDirection() const { return lastDirection_; }

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void OnHitApplied(const HitReport& hit);
  // The direction on the screen from the local character towards where the hit came from.
  Vec2 ScreenDirection(const HitReport& hit) const;
  void ShowEdges(float dt);
  void ShowLowHealth();

  std::array<float, 4> edgeStrength_{};
  Vec2 lastDirection_{0.0f};
  float flashLeft_ = 0.0f;
  float gasLeft_ = 0.0f;
  EventHandle hitHandle_ = 0;
};

}  // namespace gb

#pragma once
// ShotFeedback: what the shooter sees the moment its own shot hits, before the hit has
// gone round the server: a hit marker over the target (larger and red when the hit looks
// fatal), a damage number at the hit that rises and fades, and a short flash of the
// target. It is feedback only: hit points still change when the relayed hit comes back.
// Hits on the same target in quick succession (a shotgun's pellets) add up in one number.
#include <vector>

#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class GameObject;
class HudShape;
class Label;
class MatchHud;
class MeshRenderer;
struct HitReport;

class ShotFeedback : public Component {
 public:
  static constexpr int kPool = 12;
  static constexpr float kNumberSeconds = 0.9f;
  static constexpr float kRisePixels = 30.0f;
  static constexpr float kBesidePixels = 46.0f;
  static constexpr float kMarkerSeconds = 0.22f;
  static constexpr float kFlashSeconds = 0.12f;
  static constexpr float kMergeSeconds = 0.25f;

  Ref<MatchHud> hud;
  // Where the numbers and markers are made (a stretched element of the HUD).
  Ref<GameObject> layer;

  struct Number {
    Ref<Label> label;
    Ref<GameObject> target;
    Vec3 point{0.0f};
    float damage = 0.0f;
    float age = 0.0f;
    bool live = false;
  };
  struct Marker {
    Ref<HudShape> shape;
    Ref<GameObject> target;
    float age = 0.0f;
    bool fatal = false;
    bool live = false;
  };
  const std::vector<Number>& Numbers() const { return numbers_; }
  const std::vector<Marker>& Markers() const { return markers_; }

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  struct Flash {
    Ref<MeshRenderer> renderer;
    Vec4 tint{1.0f};
    float left = 0.0f;
  };
  void OnHitSent(const HitReport& hit);
  void Build();
  void ShowNumber(const HitReport& hit, bool fatal);
  void ShowMarker(const HitReport& hit, bool fatal);
  void FlashTarget(GameObject& target);
  void StepNumbers(float dt);
  void StepMarkers(float dt);
  void StepFlashes(float dt);

  std::vector<Number> numbers_;
  std::vector<Marker> markers_;
  std::vector<Flash> flashes_;
  EventHandle hitHandle_ = 0;
};

}  // namespace gb

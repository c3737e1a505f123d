/*
 * Turns hits on the local player into fading screen effects. A reported hit only refills timers
 * and edge strengths; LateUpdate then drains them by frame time and sets the colours. Gas hits
 * feed a glow of their own, while other hits start a flash and light the edges facing the
 * attacker. The low-health pulse keeps no state and is worked out each frame from the actor's
 * health.
 */
#include "hud/DamageIndicator.h"

#include <algorithm>
#include <cmath>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "characters/HitEvents.h"
#include "common/KillerId.h"
#include "hud/HudShape.h"
#include "hud/MatchHud.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Image.h"

namespace gb {
namespace {

constexpr Vec3 kHurtRed{0.95f, 0.08f, 0.06f};

// Switches the object only when its state changes, and leaves the colour alone while the shape is
// hidden.
void Show(HudShape* shape, const Vec4& colour) {
  if (shape == nullptr) return;
  const bool on = colour.w > 0.004f;
  if (shape->gameObject().ActiveSelf() != on) shape->gameObject().SetActive(on);
  if (on) shape->SetColor(colour);
}

}  // namespace

void DamageIndicator::Awake() {
  Ref<DamageIndicator> self(this);
  hitHandle_ = HitEvents::Of(client()).applied.Add([self](const HitReport& hit) {
    if (self) self->OnHitApplied(hit);
  });
}

void DamageIndicator::OnDestroy() { HitEvents::Of(client()).applied.Remove(hitHandle_); }

void DamageIndicator::OnHitApplied(const HitReport& hit) {
  if (!hud) return;
  const int local = hud->LocalNumber();
  // The negated test also drops a damage value that is NaN.
  if (local <= 0 || hit.targetNumber != local || !(hit.damage > 0.0f)) return;
  if (hit.damageType == static_cast<int>(DamageType::Gas) || hit.fromId == KillerId::Gas) {
    gasLeft_ = kGasSeconds;
    return;
  }
  // Set before the direction is known, so a hit without a usable direction still flashes.
  flashLeft_ = kFlashSeconds;
  const Vec2 d = ScreenDirection(hit);
  lastDirection_ = d;
  if (d == Vec2(0.0f)) return;
  // Each edge glows by how much the direction points at it; a hit from the upper left
  // lights the left and the top edges.
  const std::array<float, 4> share{std::max(0.0f, -d.x), std::max(0.0f, d.x), std::max(0.0f, -d.y),
                                   std::max(0.0f, d.y)};
  // The maximum keeps a weaker hit from dimming an edge that still glows from a stronger one.
  for (std::size_t e = 0; e < 4; ++e) edgeStrength_[e] = std::max(edgeStrength_[e], share[e]);
}

// Gives a unit vector on screen, or zero when there is no local actor or no usable direction.
// Projecting two points 2 units apart on the ground makes the result follow the camera.
Vec2 DamageIndicator::ScreenDirection(const HitReport& hit) const {
  const Actor* me = hud->LocalActor();
  if (me == nullptr) return Vec2(0.0f);
  const Vec3 here = me->transform().Position() + Vec3(0.0f, 1.0f, 0.0f);
  Vec3 towards(0.0f);
  const Actor* attacker = hit.fromId > 0 ? ActorManager::Instance(scene()).FindActor(hit.fromId, true) : nullptr;
  if (attacker != nullptr && attacker != me) {
    towards = attacker->transform().Position() + Vec3(0.0f, 1.0f, 0.0f) - here;
  } else {
    // The hit's direction is reversed to point back at its source.
    towards = -hit.direction;
  }
  towards.y = 0.0f;
  const float length = std::sqrt(towards.x * towards.x + towards.z * towards.z);
  if (length < 1e-4f) return Vec2(0.0f);
  const Vec3 a = hud->ToScreen(here);
  const Vec3 b = hud->ToScreen(here + towards / length * 2.0f);
  Vec2 d(b.x - a.x, b.y - a.y);
  const float screen_length = std::sqrt(d.x * d.x + d.y * d.y);
  return screen_length > 1e-4f ? d / screen_length : Vec2(0.0f);
}

void DamageIndicator::LateUpdate() {
  const float dt = client().time().DeltaTime();
  ShowEdges(dt);
  ShowLowHealth();
}

void DamageIndicator::ShowEdges(float dt) {
  for (std::size_t e = 0; e < 4; ++e) {
    // Strength 1 fades out in kEdgeSeconds, strength 0.5 in half that time.
    edgeStrength_[e] = std::max(0.0f, edgeStrength_[e] - dt / kEdgeSeconds);
    Show(edges[e].get(), Vec4(kHurtRed, 0.75f * edgeStrength_[e]));
  }
  flashLeft_ = std::max(0.0f, flashLeft_ - dt);
  if (flash) {
    const float a = 0.22f * flashLeft_ / kFlashSeconds;
    const bool on = a > 0.004f;
    if (flash->gameObject().ActiveSelf() != on) flash->gameObject().SetActive(on);
    if (on) flash->SetColor(Vec4(kHurtRed, a));
  }
  gasLeft_ = std::max(0.0f, gasLeft_ - dt);
  if (gasGlow) {
    const Vec4 gas = hud ? hud->Colours().Gas() : Vec4(0.4f, 0.9f, 0.2f, 1.0f);
    Show(gasGlow.get(), Vec4(Vec3(gas), 0.7f * GasStrength()));
  }
}

void DamageIndicator::ShowLowHealth() {
  if (!lowHealthGlow || !hud) return;
  const Actor* me = hud->LocalActor();
  // The maxHP test comes first to keep the division from a zero divisor.
  const bool low = me != nullptr && !me->Died() && me->maxHP > 0.0f && me->hp / me->maxHP < kLowHealth;
  float a = 0.0f;
  if (low) {
    // About one beat a second.
    const double t = client().time().GameTime();
    // Alpha swings between 0.08 and 0.48.
    a = 0.28f + 0.2f * static_cast<float>(std::sin(t * 6.2831853 * 1.1));
  }
  Show(lowHealthGlow.get(), Vec4(kHurtRed, a));
}

}  // namespace gb

/*
 * Poses the pivot and the arms in LateUpdate from the Animator on the same object. The sign of
 * deathPose_ picks the state: while it is negative ShowGait runs, and once the "Death" trigger is
 * consumed ShowDeath takes over for good, since nothing here resets it.
 */
#include "content/MonsterLook.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"

namespace gb {

Quat MonsterLook::DeathRotation(int pose) {
  switch (pose) {
    case 0: return EulerDegrees(85.0f, 0.0f, 0.0f);    // on its face
    case 1: return EulerDegrees(-85.0f, 0.0f, 0.0f);   // on its back
    case 2: return EulerDegrees(0.0f, 0.0f, 85.0f);    // on its left side
    case 3: return EulerDegrees(0.0f, 0.0f, -85.0f);   // on its right side
    default: return EulerDegrees(10.0f, 25.0f, 0.0f);  // slumped where it stood
  }
}

Vec3 MonsterLook::DeathScale(int pose) { return pose == 4 ? Vec3(1.25f, 0.4f, 1.25f) : Vec3(1.0f); }

void MonsterLook::Awake() { animator_ = gameObject().GetComponent<Animator>(); }

void MonsterLook::LateUpdate() {
  if (animator_ == nullptr || !pivot) return;
  const float dt = client().time().DeltaTime();
  if (deathPose_ < 0 && animator_->ConsumeTrigger("Death")) {
    // Clamped so that DeathRnd always names a pose: 7 becomes 4 and -2 becomes 0. A negative value
    // stored here would read as alive.
    deathPose_ = std::clamp(animator_->GetInteger("DeathRnd"), 0, kDeathPoses - 1);
    deathBlend_ = 0.0f;
  }
  if (deathPose_ >= 0) {
    ShowDeath(dt);
  } else {
    ShowGait(dt);
  }
}

void MonsterLook::ShowGait(float dt) {
  running_ = animator_->GetBool("Run");
  Transform& body = pivot->transform();
  if (!running_) {
    phase_ = 0.0f;
    body.SetLocalPosition(Vec3(0.0f));
    body.SetLocalRotation(kIdentityRotation);
  } else {
    // Wrapped at a full turn (2 pi) so the phase stays small and precise; the sine carries on
    // without a jump. At 9 radians a second one cycle takes about 0.7 s.
    phase_ = std::fmod(phase_ + strideRate * dt, 6.2831853f);
    // A heavy lope: up on each stride, leaning into the run, rocking side to side.
    body.SetLocalPosition(Vec3(0.0f, 0.12f * std::fabs(std::sin(phase_)), 0.0f));
    body.SetLocalRotation(EulerDegrees(12.0f, 0.0f, 6.0f * std::sin(phase_)));
  }
  const float swing = running_ ? 40.0f * std::sin(phase_) : 0.0f;
  if (leftArm) leftArm->transform().SetLocalRotation(EulerDegrees(swing, 0.0f, 0.0f));
  if (rightArm) rightArm->transform().SetLocalRotation(EulerDegrees(-swing, 0.0f, 0.0f));
}

void MonsterLook::ShowDeath(float dt) {
  running_ = false;
  // A blend time of zero or less skips the division and shows the finished pose at once. With
  // 0.35, a frame of 0.07 s adds 0.2.
  deathBlend_ = deathBlendTime > 0.0f ? std::min(1.0f, deathBlend_ + dt / deathBlendTime) : 1.0f;
  Transform& body = pivot->transform();
  body.SetLocalPosition(Vec3(0.0f));
  body.SetLocalRotation(glm::slerp(kIdentityRotation, DeathRotation(deathPose_), deathBlend_));
  body.SetLocalScale(glm::mix(Vec3(1.0f), DeathScale(deathPose_), deathBlend_));
}

}  // namespace gb

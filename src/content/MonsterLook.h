#pragma once
// MonsterLook: shows a monster's Animator parameters on its procedural body, as an
// animation controller would: "Run" (bool) bobs the body and swings the arms; the "Death"
// trigger plays the death pose chosen by "DeathRnd" (0 to 4: falls forward, backward, to
// the left, to the right, or slumps in a heap) and holds it. It turns and moves only its
// own "Pivot" object, so the monster's transform (streamed, sunk by the death) stays the
// logic's.
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Animator;
class GameObject;

class MonsterLook : public Component {
 public:
  static constexpr int kDeathPoses = 5;

  Ref<GameObject> pivot;
  Ref<GameObject> leftArm;
  Ref<GameObject> rightArm;
  float strideRate = 9.0f;  // gait cycles a second, in radians
  float deathBlendTime = 0.35f;

  bool Running() const { return running_; }
  // The death pose shown, or -1 while alive.
  int DeathPose() const { return deathPose_; }
  // The pivot's pose of a death pose, fully fallen.
  static Quat DeathRotation(int pose);
  static Vec3 DeathScale(int pose);

  void Awake() override;
  void LateUpdate() override;

 private:
  void ShowGait(float dt);
  void ShowDeath(float dt);

  Animator* animator_ = nullptr;
  bool running_ = false;
  float phase_ = 0.0f;
  int deathPose_ = -1;
  float deathBlend_ = 0.0f;
};

}  // namespace gb

#pragma once
// The player's camera as the prepare room and the match use it: a follow rig with the
// camera below it, high above and a little behind the followed character, looking down at
// it (the top-down view at play zoom), with the post-processing the death look uses.
namespace gb {

class Camera;
class FollowCameraRig;
class Scene;

class PlayerCameraBuilder {
 public:
  // Units short of the character that the camera aims at.
  static constexpr float kLookShort = 1.5f;
  struct Rig {
    FollowCameraRig* rig = nullptr;
    Camera* camera = nullptr;
  };
  static Rig Build(Scene& scene);
};

}  // namespace gb

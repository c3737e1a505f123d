#include "content/PlayerCameraBuilder.h"

#include "content/MapViewsBuilder.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCameraRig.h"
#include "platform/render/PostProcessProfile.h"

namespace gb {

PlayerCameraBuilder::Rig PlayerCameraBuilder::Build(Scene& scene) {
  Rig out;
  GameObject* rig = scene.CreateObject("PlayerCameraRig");
  out.rig = rig->AddComponent<FollowCameraRig>();
  GameObject* eye = scene.CreateObject("PlayerCamera", &rig->transform());
  eye->transform().SetLocalPosition(Vec3(0.0f, 18.0f, -8.0f));
  // Aimed a little short of the character, so it stands a little above the middle of the
  // view and more of the ground before it (towards the bottom, where the HUD's panels are)
  // stays in view.
  eye->transform().LookAt(Vec3(0.0f, 0.0f, -kLookShort));
  out.camera = eye->AddComponent<Camera>();
  // The map markers are for the map cameras only.
  out.camera->cullingMask &= ~(1u << MapViewsBuilder::kMapOnlyLayer);
  eye->AddComponent<PostProcessing>();
  return out;
}

}  // namespace gb

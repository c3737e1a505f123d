#include "content/MapViewsBuilder.h"

#include <memory>

#include "hud/GameBigMap.h"
#include "hud/GameMiniMap.h"
#include "hud/GameUI.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Image.h"

namespace gb {
namespace {

// A camera on a child of `rig`, `height` above it, looking straight down with north up.
Camera* AddTopDownCamera(Scene& scene, GameObject& rig, float height) {
  GameObject* eye = scene.CreateObject(rig.Name() + "Camera", &rig.transform());
  eye->transform().SetLocalPosition(Vec3(0.0f, height, 0.0f));
  eye->transform().SetLocalRotation(LookRotation(Vec3(0.0f, -1.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f)));
  auto* camera = eye->AddComponent<Camera>();
  camera->SetOrthographic(true);
  camera->farClip = height + 100.0f;
  camera->clearColor = Vec4(0.02f, 0.02f, 0.03f, 1.0f);
  // Seen from straight above nothing hides a character but its own marker.
  camera->silhouettes = false;
  return camera;
}

}  // namespace

MapViewsBuilder::Views MapViewsBuilder::Build(Scene& scene, GameUI& ui, LevelGenerator& dungeon) {
  Scene::BuildScope build(scene);
  Views views;

  GameObject* mini = scene.CreateObject("MiniMap");
  auto* minimap = mini->AddComponent<GameMiniMap>();
  Camera* mini_camera = AddTopDownCamera(scene, *mini, 60.0f);
  mini_camera->orthographicSize = kMiniMapSize;
  mini_camera->depth = -10;  // into its texture before the game view
  auto texture = std::make_shared<RenderTexture>("MiniMap", 256, 256);
  mini_camera->targetTexture = texture;
  minimap->miniMapCamera = mini_camera;
  minimap->dungeon = Ref<LevelGenerator>(&dungeon);
  if (ui.miniMapPanel) {
    if (Image* image = ui.miniMapPanel->GetComponentInChildren<Image>(true)) image->SetTexture(texture);
  }
  views.miniMap = minimap;

  GameObject* big = scene.CreateObject("BigMap");
  auto* bigmap = big->AddComponent<GameBigMap>();
  Camera* big_camera = AddTopDownCamera(scene, *big, 150.0f);
  big_camera->depth = 10;  // over the game view, under the HUD
  big_camera->viewportRect = Vec4(0.08f, 0.08f, 0.84f, 0.84f);
  bigmap->bigMapCamera = big_camera;
  bigmap->dungeonGen = Ref<LevelGenerator>(&dungeon);
  big->SetActive(false);
  views.bigMap = big;
  return views;
}

}  // namespace gb

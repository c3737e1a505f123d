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
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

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

// A canvas under the big map's object, so it shows exactly while the map does.
void BuildBigMapCanvas(Scene& scene, GameObject& big, std::shared_ptr<RenderTexture> texture) {
  GameObject* root = scene.CreateObject("BigMapCanvas", &big.transform());
  root->AddComponent<Canvas>()->sortOrder = MapViewsBuilder::kBigMapSortOrder;
  root->AddComponent<RectTransform>()->Stretch();
  GameObject* frame = scene.CreateObject("Frame", &root->transform());
  frame->AddComponent<RectTransform>()->Stretch(Vec2(0.08f), Vec2(0.92f), -4.0f);
  frame->AddComponent<Image>()->SetColor(Vec4(0.08f, 0.09f, 0.12f, 0.95f));
  GameObject* map = scene.CreateObject("Map", &root->transform());
  map->AddComponent<RectTransform>()->Stretch(Vec2(0.08f), Vec2(0.92f));
  auto* image = map->AddComponent<Image>();
  image->raycastTarget = false;
  image->SetTexture(std::move(texture));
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
  // Drawn into a texture that a canvas of its own shows over the HUD (the map is what the
  // player asked to see), under the settings.
  big_camera->depth = 10;
  auto big_texture = std::make_shared<RenderTexture>("BigMap", kBigMapWidth, kBigMapHeight);
  big_camera->targetTexture = big_texture;
  bigmap->bigMapCamera = big_camera;
  BuildBigMapCanvas(scene, *big, big_texture);
  bigmap->dungeonGen = Ref<LevelGenerator>(&dungeon);
  big->SetActive(false);
  views.bigMap = big;
  return views;
}

}  // namespace gb

/*
 * Builds the whole prepare room: HUD, settings panel, player camera, match overlay, a walled yard,
 * and the object that runs the room. The HUD and camera come first because the later steps take
 * pointers to them. PrepareLogic and PlayerLogic share one networked object and are wired to the
 * same HUD and camera. The caller gets the PrepareLogic back.
 */
#include "content/PrepareRoomScene.h"

#include <string>

#include "characters/PlayerLogic.h"
#include "content/GameHudBuilder.h"
#include "content/MatchHudBuilder.h"
#include "content/PlayerCameraBuilder.h"
#include "content/SettingsPanelBuilder.h"
#include "content/Visuals.h"
#include "hud/GameUI.h"
#include "hud/PlayerHudLink.h"
#include "lobby/PrepareLogic.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCameraRig.h"
#include "rules/GameLayers.h"

namespace gb {
namespace {

// One `size` feeds both the collider and the drawn box, so what is seen is what blocks. `position`
// is the block's centre.
void AddBlock(Scene& scene, GameObject& parent, const std::string& name, Visuals::Look look, int layer,
              const Vec3& position, const Vec3& size) {
  GameObject* block = scene.CreateObject(name, &parent.transform());
  block->transform().SetPosition(position);
  block->SetLayer(layer);
  auto* box = block->AddComponent<BoxCollider>();
  box->size = size;
  box->isStatic = true;
  scene.client().Get<Visuals>().AddBox(*block, look, size);
}

// The yard spans the start square of the characters (0..5 on x and z) with room around it.
void BuildYard(Scene& scene) {
  GameObject* yard = scene.CreateObject("Yard");
  const float s = PrepareRoomScene::kYardSize;
  const Vec3 middle(2.5f, 0.0f, 2.5f);
  // The floor is 0.5 thick and centred at -0.25, which puts its top at height 0.
  AddBlock(scene, *yard, "Floor", Visuals::Look::Floor, layers::kDefault, middle + Vec3(0.0f, -0.25f, 0.0f),
           Vec3(s, 0.5f, s));
  const float h = 2.0f;
  // Walls are centred on the floor's edges, at half their height so that they stand on it: 2 high
  // around 1 spans 0 to 2.
  AddBlock(scene, *yard, "WallNorth", Visuals::Look::Wall, layers::kWall, middle + Vec3(0.0f, h * 0.5f, s * 0.5f),
           Vec3(s, h, 0.5f));
  AddBlock(scene, *yard, "WallSouth", Visuals::Look::Wall, layers::kWall, middle + Vec3(0.0f, h * 0.5f, -s * 0.5f),
           Vec3(s, h, 0.5f));
  AddBlock(scene, *yard, "WallEast", Visuals::Look::Wall, layers::kWall, middle + Vec3(s * 0.5f, h * 0.5f, 0.0f),
           Vec3(0.5f, h, s));
  AddBlock(scene, *yard, "WallWest", Visuals::Look::Wall, layers::kWall, middle + Vec3(-s * 0.5f, h * 0.5f, 0.0f),
           Vec3(0.5f, h, s));
  // Lifted by half its size to rest on the floor. Its centre is at (8.5, 0.6, -2.5), and the other
  // crate's at (-4, 0.6, 6.5), both outside the start square.
  AddBlock(scene, *yard, "Crate", Visuals::Look::Prop, layers::kProp, middle + Vec3(6.0f, 0.6f, -5.0f),
           Vec3(1.2f, 1.2f, 1.2f));
  AddBlock(scene, *yard, "Crate", Visuals::Look::Prop, layers::kProp, middle + Vec3(-6.5f, 0.6f, 4.0f),
           Vec3(1.2f, 1.2f, 1.2f));
}

}  // namespace

PrepareLogic* PrepareRoomScene::Build(Scene& scene) {
  // MatchHudBuilder::Build opens a scope of its own on the same scene, so the two nest.
  Scene::BuildScope build(scene);
  GameUI* hud = GameHudBuilder::Build(scene);
  SettingsPanelBuilder::Build(scene);
  PlayerCameraBuilder::Rig rig = PlayerCameraBuilder::Build(scene);
  MatchHudBuilder::Build(scene, *hud, rig.camera, rig.rig, true);
  BuildYard(scene);

  GameObject* object = scene.CreateObject("PrepareLogic");
  object->AddComponent<NetworkView>()->sceneViewId = kControllerViewId;
  auto* logic = object->AddComponent<PrepareLogic>();
  logic->gameUI = hud;
  logic->playerCamera = rig.camera;
  logic->playerCameraRig = rig.rig;
  auto* control = object->AddComponent<PlayerLogic>();
  PlayerHudLink::Connect(*control, *hud);
  control->playerCamera = rig.camera;
  return logic;
}

}  // namespace gb

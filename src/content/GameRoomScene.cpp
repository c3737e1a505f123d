/*
 * Assembles the match scene in one pass and joins its parts by reference. The HUD, the camera rig,
 * the ring and the level generator come first, because the controller's links are then filled with
 * them. The map views, the haze and the debug lines follow, since they take the HUD, the generator
 * or the controller. The caller gets the controller back, and through its links it can reach the
 * main parts.
 */
#include "content/GameRoomScene.h"

#include <memory>

#include "characters/PlayerLogic.h"
#include "common/Palette.h"
#include "content/DeathLook.h"
#include "content/DebugDrawing.h"
#include "content/GameHudBuilder.h"
#include "content/GasHaze.h"
#include "content/MapViewsBuilder.h"
#include "content/MatchHudBuilder.h"
#include "content/PlayerCameraBuilder.h"
#include "content/SettingsPanelBuilder.h"
#include "content/WallFader.h"
#include "hud/GameMiniMap.h"
#include "hud/GameUI.h"
#include "hud/MatchHud.h"
#include "hud/PlayerHudLink.h"
#include "match/GameRoomLogic.h"
#include "match/ShapeCircle.h"
#include "monsters/GameMonsterManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/net/NetworkView.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCameraRig.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessProfile.h"
#include "rules/GameLevel.h"

namespace gb {
namespace {

ShapeCircle* BuildDangerRing(Scene& scene) {
  GameObject* ring = scene.CreateObject("DangerCircle");
  ring->AddComponent<MeshFilter>();
  // A bright line where the gas comes next; GasHaze gives it the palette's colour.
  Material look;
  look.name = "DangerRing";
  // A starting colour only: GasHaze overwrites colour and emission in its first Recolour, once it
  // has found the rooms.
  look.color = Vec4(Vec3(Palette::Of(PaletteKind::Standard).GasForecast()), 0.95f);
  look.emission = Vec3(look.color) * 0.9f;
  look.lit = false;
  look.transparent = true;
  // The material is made for this ring alone, so GasHaze can recolour it in place without changing
  // another object.
  ring->AddComponent<MeshRenderer>(std::make_shared<Material>(look))->castShadows = false;
  auto* circle = ring->AddComponent<ShapeCircle>();
  circle->width = 0.6f;
  return circle;
}

}  // namespace

GameRoomLogic* GameRoomScene::Build(Scene& scene) {
  Scene::BuildScope build(scene);
  GameUI* hud = GameHudBuilder::Build(scene);
  SettingsPanelBuilder::Build(scene);
  PlayerCameraBuilder::Rig rig = PlayerCameraBuilder::Build(scene);
  // Takes the HUD and the camera rig, so it must come after both.
  MatchHud* match_hud = MatchHudBuilder::Build(scene, *hud, rig.camera, rig.rig, false);
  ShapeCircle* ring = BuildDangerRing(scene);
  auto* dungeon = scene.CreateObject("Dungeon")->AddComponent<LevelGenerator>();
  GameLevel::SetUp(*dungeon);

  GameObject* object = scene.CreateObject("GameRoomLogic");
  // The id is a constant, so each client that builds this scene gives the controller the same one;
  // it must stay different from the monster manager's.
  object->AddComponent<NetworkView>()->sceneViewId = kControllerViewId;
  auto* logic = object->AddComponent<GameRoomLogic>();
  logic->links.gameUI = Ref<GameUI>(hud);
  logic->links.matchHud = Ref<MatchHud>(match_hud);
  logic->links.dungeon = Ref<LevelGenerator>(dungeon);
  logic->links.playerCamera = Ref<Camera>(rig.camera);
  logic->links.playerCameraRig = Ref<FollowCameraRig>(rig.rig);
  auto* surface = dungeon->gameObject().AddComponent<NavMeshSurface>();
  GameLevel::SetUp(*surface);
  logic->links.navMeshSurface = Ref<NavMeshSurface>(surface);
  logic->links.deathEffect = DeathLook::Make();
  // Must be set before GasHaze finds the rooms: it copies this link once, together with the tiles,
  // and without it the ring would keep the standard palette's colours.
  logic->links.dangerCircle = Ref<ShapeCircle>(ring);
  GameObject* spawner = scene.CreateObject("GameMonsterManager");
  spawner->AddComponent<NetworkView>()->sceneViewId = kMonsterManagerViewId;
  logic->links.monsterManager = Ref<GameMonsterManager>(spawner->AddComponent<GameMonsterManager>());
  // Sits beside the controller on one object, so either can reach the other with GetComponent.
  auto* control = object->AddComponent<PlayerLogic>();
  PlayerHudLink::Connect(*control, *hud);
  control->playerCamera = Ref<Camera>(rig.camera);
  const MapViewsBuilder::Views maps = MapViewsBuilder::Build(scene, *hud, *dungeon);
  logic->links.miniMap = maps.miniMap;
  logic->links.bigMap = maps.bigMap;
  // Can be added before the level exists: GasHaze tries its Build again on each Update until the
  // controller's zone has tiles.
  scene.CreateObject("GasHaze")->AddComponent<GasHaze>()->logic = Ref<GameRoomLogic>(logic);
  rig.camera->gameObject().AddComponent<WallFader>();
  // Needs the controller link, as LateUpdate treats a missing one like the setting being off.
  scene.CreateObject("DebugDrawing")->AddComponent<DebugDrawing>()->logic = Ref<GameRoomLogic>(logic);
  return logic;
}

}  // namespace gb

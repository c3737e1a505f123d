/*
 * Shows one generated level in a window, without a match being played. RunLevelView opens the
 * client and window, registers the prefabs and loads a scene whose builder is BuildLevelView; that
 * generates the level from its seed, has PopulateLevel fill it, and adds the danger ring, gas, two
 * cameras and the HUD. The window loop then runs the scene. The order matters: layers are named
 * before the first collider, room handlers are attached before generation, and prefabs are
 * registered before the scene asks for them.
 */
#include "app/loop/LevelView.h"

#include <fmt/format.h>

#include <cmath>

#include "app/loop/ViewerCamera.h"
#include "app/loop/WindowLoop.h"
#include "app/loop/ZonePreview.h"
#include "common/ConstData.h"
#include "common/Log.h"
#include "content/GameContent.h"
#include "content/GameSounds.h"
#include "content/GasHaze.h"
#include "content/ItemPrefabs.h"
#include "content/LaserGunPrefab.h"
#include "content/MonsterLook.h"
#include "content/MonsterPrefab.h"
#include "content/Visuals.h"
#include "content/WeaponVisuals.h"
#include "match/ShapeCircle.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelRoom.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/WindowPlatform.h"
#include "rules/GameLayers.h"
#include "rules/GameLevel.h"
#include "rules/RoomTile.h"
#include "weapons/LaserBullet.h"
#include "weapons/LaserGun.h"

namespace gb {
namespace {

// Unlit and emissive, so the ring keeps its colour wherever it lies in the level's light.
std::shared_ptr<Material> RingMaterial(Client& client) {
  Material m{"Effects/DangerRing", Vec4(1.0f, 0.22f, 0.12f, 0.8f)};
  m.lit = false;
  m.transparent = true;
  m.emission = Vec3(0.35f, 0.05f, 0.02f);
  m.stripes = 1.0f;
  m.scrollSpeed = 0.6f;
  return client.Get<MaterialLibrary>().Register("Effects/DangerRing", m);
}

// Keeps the status line current.
class ViewerStatus : public Component {
 public:
  Label* label = nullptr;
  ZonePreview* zone = nullptr;
  LevelGenerator* level = nullptr;
  int seed = 0;
  void Update() override {
    // The pointers are filled in after the component is added, so an update without them does
    // nothing. They are borrowed: the label, zone and level belong to the scene's objects.
    if (label == nullptr || zone == nullptr || level == nullptr) return;
    const std::string ring = zone->Radius() > 0 ? fmt::format("{:.1f}", zone->Radius()) : "<color=red>closed</color>";
    label->SetText(fmt::format("Seed {}   {} rooms   ring radius {}   <color=#7CFC50>{} in gas</color>", seed,
                               level->Rooms().size(), ring, zone->DangerRooms()));
  }
};

// Reads view.zone and view.level and fills in view.status, so it must come after the level and the
// zone preview have been made.
void BuildHud(Scene& scene, LevelViewScene& view, const std::shared_ptr<RenderTexture>& minimap, int seed) {
  Canvas& canvas = CreateCanvas(scene, "ViewerHud");
  GameObject& top = CreateUiElement(scene, "StatusBar", canvas.gameObject(), Vec2(0, 1), Vec2(16, -12), Vec2(900, 44));
  top.AddComponent<Panel>()->SetColor(Vec4(0.05f, 0.06f, 0.08f, 0.6f));
  GameObject& text = CreateStretchedElement(scene, "Status", top, 10.0f);
  view.status = text.AddComponent<Label>();
  view.status->fontSize = 22.0f;
  GameObject& hint = CreateUiElement(scene, "Hint", canvas.gameObject(), Vec2(0, 0), Vec2(16, 10), Vec2(900, 30));
  auto* hint_label = hint.AddComponent<Label>();
  hint_label->fontSize = 18.0f;
  hint_label->SetColor(Vec4(0.85f, 0.85f, 0.85f, 0.9f));
  hint_label->SetText("WASD / arrows move    Q / E or wheel zoom    Shift faster    F3 frame time    F11 fullscreen");
  GameObject& frame =
      CreateUiElement(scene, "MiniMapPanel", canvas.gameObject(), Vec2(1, 1), Vec2(-14, -14), Vec2(236, 236));
  frame.AddComponent<Panel>()->SetColor(Vec4(0.02f, 0.02f, 0.03f, 0.85f));
  GameObject& map = CreateStretchedElement(scene, "MiniMap", frame, 6.0f);
  // The image shows the texture that the overhead camera in BuildLevelView draws into, so the map
  // follows the scene without code of its own.
  map.AddComponent<Image>()->SetTexture(minimap);
  auto* status = canvas.gameObject().AddComponent<ViewerStatus>();
  status->label = view.status;
  status->zone = view.zone;
  status->level = view.level;
  status->seed = seed;
}

// Switches the beam of the laser on its object on once the scene is built (the gun
// switches it off when it wakes), silently: the viewer has no trigger to let go of.
class BeamOnStart : public Component {
 public:
  void Start() override {
    auto* gun = gameObject().GetComponent<LaserGun>();
    if (gun == nullptr || !gun->laserBullet) return;
    gun->laserBullet->Fire(0, gun->Muzzle().transform().Position(), transform().Forward(), nullptr);
  }
};

// The game's laser in a character's hand, its beam bouncing off the level as in a match.
void AddFiringLaser(Scene& scene, GameObject& hand) {
  GameObject* object = scene.client().resources().Instantiate(scene, LaserGunPrefab::kPath, Vec3(0.0f),
                                                              kIdentityRotation, &hand.transform());
  // Without an instance the hand stays empty and the rest of the scene is still built.
  if (object == nullptr) return;
  object->transform().SetLocalPosition(Vec3(0.0f));
  object->transform().SetLocalRotation(kIdentityRotation);
  object->AddComponent<BeamOnStart>();
}

}  // namespace

// Fills a generated level so that it looks like a match in progress. Spawn points of all rooms are
// pooled into three lists, and characters, monsters and shots take them in turn, starting over
// when the list runs out. Skins, weapons, poses and angles follow from the index rather than from
// random numbers, so repeated runs choose the same ones.
void PopulateLevel(Scene& scene, LevelGenerator& level, Visuals& visuals, int characters, int monsters,
                   int projectiles) {
  std::vector<Transform*> players, mobs, items;
  for (LevelRoom* room : level.Rooms()) {
    players.insert(players.end(), room->playerSpawnPoints.begin(), room->playerSpawnPoints.end());
    mobs.insert(mobs.end(), room->monsterSpawnPoints.begin(), room->monsterSpawnPoints.end());
    items.insert(items.end(), room->itemSpawnPoints.begin(), room->itemSpawnPoints.end());
  }
  // The test for an empty list also guards the modulo below, which would otherwise divide by zero;
  // the monster and projectile loops do the same.
  for (int i = 0; i < characters && !players.empty(); ++i) {
    GameObject* c = scene.CreateObject(fmt::format("Player{}", i + 1));
    c->transform().SetPosition(players[static_cast<std::size_t>(i) % players.size()]->Position());
    c->transform().SetRotation(EulerDegrees(0, static_cast<float>(i) * 47.0f, 0));
    // Skins count from 1, hence the + 1 after the modulo; the weapons below are numbered the same
    // way.
    visuals.AddCharacter(*c, i % ConstData::SkinCount + 1);
    GameObject* hand = scene.CreateObject("Hand", &c->transform());
    hand->transform().SetLocalPosition(Vec3(0.3f, 1.1f, 0.45f));
    const int weapon = i % WeaponVisuals::kLastWeapon + 1;
    // The laser gets its real prefab because its beam comes from a working LaserGun; the other
    // weapons need only their looks.
    if (weapon == LaserGunPrefab::kLaser.gunID) {
      AddFiringLaser(scene, *hand);
    } else {
      WeaponVisuals::Of(scene.client()).AddGun(*hand, weapon);
    }
  }
  // The game's own monster, standing, running or lying in one of its death poses.
  for (int i = 0; i < monsters && !mobs.empty(); ++i) {
    const Vec3 spot = mobs[static_cast<std::size_t>(i) % mobs.size()]->Position();
    // More monsters than spawn points stand in rows beside them: the row is a whole number.
    const int row = i / static_cast<int>(mobs.size());
    GameObject* m = scene.client().resources().Instantiate(scene, MonsterPrefab::kPath,
                                                           spot + Vec3(static_cast<float>(row) * 1.7f, 0, 0),
                                                           EulerDegrees(0, static_cast<float>(i) * 71.0f, 0));
    Animator* pose = m != nullptr ? m->GetComponent<Animator>() : nullptr;
    if (pose == nullptr) continue;
    // Every fifth monster lies dead: numbers 4, 9 and 14 take poses 0, 1 and 2, wrapping at
    // kDeathPoses. The pose number is set before the trigger so that it is in place when the death
    // transition is taken. Among the others, even numbers run and odd ones stand.
    if (i % 5 == 4) {
      pose->SetInteger("DeathRnd", (i / 5) % MonsterLook::kDeathPoses);
      pose->SetTrigger("Death");
    } else {
      pose->SetBool("Run", i % 2 == 0);
    }
  }
  // The game's own pickups, every kind in turn (the client must have the game's prefabs).
  const auto& kinds = ItemPrefabs::Items();
  // One pickup for each spawn point, so their number depends on the level and not on a parameter.
  for (std::size_t i = 0; i < items.size(); ++i) {
    scene.client().resources().Instantiate(scene, kinds[i % kinds.size()].path, items[i]->Position());
  }
  // Shots in flight between the characters.
  for (int i = 0; i < projectiles && !players.empty(); ++i) {
    const Vec3 from = players[static_cast<std::size_t>(i) % players.size()]->Position();
    // Each shot turns about 137.5 degrees from the one before, which spreads them round the
    // characters instead of lining them up.
    const float a = static_cast<float>(i) * 2.39996f;
    GameObject* p = scene.CreateObject(fmt::format("Projectile{}", i + 1));
    // Puts the shot 2 to 8 units from its character, at a height of 1.1; the rotation below points
    // it straight outwards.
    p->transform().SetPosition(from + Vec3(std::cos(a), 0, std::sin(a)) * (2.0f + static_cast<float>(i % 7)) +
                               Vec3(0, 1.1f, 0));
    p->transform().SetRotation(LookRotation(Vec3(std::cos(a), 0, std::sin(a))));
    // The order of the tests decides shared multiples: 20 divides by both 10 and 4 and becomes a
    // grenade. Of 200 shots, 20 are grenades, 40 monster shots and 140 bullets.
    visuals.AddProjectile(*p, i % 10 == 0  ? Visuals::Look::Grenade
                              : i % 4 == 0 ? Visuals::Look::MonsterShot
                                           : Visuals::Look::Bullet);
  }
}

// Builds the whole scene and returns plain pointers to the parts a caller may want to steer; the
// objects themselves belong to the scene. A null level in the result means that generation failed.
LevelViewScene BuildLevelView(Scene& scene, const LevelViewOptions& options) {
  LevelViewScene view;
  Client& client = scene.client();
  // Before the scene's physics world is made (by the level's first collider), so it reads the
  // collision matrix by the game's layer names whoever called us.
  GameLayers::Name(client);
  Visuals& visuals = client.Get<Visuals>();
  GameObject* generator = scene.CreateObject("LevelGenerator");
  auto* level = generator->AddComponent<LevelGenerator>();
  GameLevel::SetUp(*level);
  level->seed = options.seed;
  // The match's room tiles, numbered in the generator's order as in a match.
  RoomTile::RestartIds(client);
  // Must be added before Generate, which creates the rooms; a handler added later would miss them,
  // and the gas below would find no tiles.
  level->roomCreated.Add([](LevelRoom& room) { RoomTile::AttachTo(room); });
  if (!level->Generate()) {
    log::Error("Level {} could not be generated: {}", options.seed, level->LastError());
    // The ring, cameras and HUD don't exist yet at this point, so a caller must check level before
    // using any other field.
    return view;
  }
  view.level = level;
  if (options.populate) PopulateLevel(scene, *level, visuals, 20, 40, 200);

  const LevelBounds& bounds = level->Bounds();
  GameObject* ring = scene.CreateObject("DangerRing");
  ring->AddComponent<MeshFilter>();
  ring->AddComponent<MeshRenderer>(RingMaterial(client))->castShadows = false;
  auto* circle = ring->AddComponent<ShapeCircle>();
  view.zone = generator->AddComponent<ZonePreview>();
  view.zone->level = level;
  view.zone->circle = circle;
  view.zone->startTime = options.zoneTime;
  // The gas as the match shows it, over the rooms the preview turns.
  auto* haze = scene.CreateObject("GasHaze")->AddComponent<GasHaze>();
  for (LevelRoom* room : level->Rooms()) {
    // Rooms without a tile are skipped, so the haze holds only tiles that exist.
    if (auto* tile = room->gameObject().GetComponent<RoomTile>()) haze->tiles.emplace_back(tile);
  }
  haze->ring = Ref<ShapeCircle>(circle);

  GameObject* rig = scene.CreateObject("ViewerRig");
  // The rig stands on the ground at the level's centre and the camera is its child, so moving the
  // rig carries the view along.
  rig->transform().SetPosition(Vec3(bounds.center.x, 0, bounds.center.z));
  GameObject* eye = scene.CreateObject("ViewerCamera", &rig->transform());
  view.camera = eye->AddComponent<Camera>();
  view.camera->fieldOfView = 50.0f;
  view.camera->farClip = 2000.0f;
  view.camera->clearColor = Vec4(0.06f, 0.07f, 0.09f, 1.0f);
  eye->AddComponent<PostProcessing>();
  view.rig = rig->AddComponent<ViewerCamera>();
  view.rig->camera = view.camera;
  // Far enough out to see the whole level and the ring around it at first.
  const float span = std::max(bounds.size.x, bounds.size.z) * 0.5f + 50.0f;
  // Distance at which half the field of view covers span, drawn in by 5 percent. For a level of
  // 200 by 120, span is 150, tan(25 degrees) is about 0.466, and the distance comes to about 306,
  // with the zoom limit at twice that.
  view.rig->distance = span / std::tan(glm::radians(view.camera->fieldOfView * 0.5f)) * 0.95f;
  view.rig->maxDistance = view.rig->distance * 2.0f;
  // Zero or less keeps the fitted distance. A larger request stops at the zoom limit, so in that
  // example 1000 would become about 611.
  if (options.cameraDistance > 0.0f) view.rig->distance = std::min(options.cameraDistance, view.rig->maxDistance);
  // Called last, once the camera and the final distance are set, so that the first frame is
  // already framed.
  view.rig->Place();

  auto minimap = std::make_shared<RenderTexture>("MiniMap", 256, 256);
  GameObject* map_eye = scene.CreateObject("MiniMapCamera");
  map_eye->transform().SetPosition(Vec3(bounds.center.x, 150.0f, bounds.center.z));
  // Looking straight down, the usual up vector would be parallel to the view and give no
  // orientation; +Z is named as up instead and becomes the top of the map.
  map_eye->transform().SetRotation(LookRotation(Vec3(0, -1, 0), Vec3(0, 0, 1)));
  auto* map_camera = map_eye->AddComponent<Camera>();
  map_camera->SetOrthographic(true);
  // Uses the same span as the main camera, so the map also takes in the level with its margin of
  // 50.
  map_camera->orthographicSize = span;
  map_camera->depth = -1;
  map_camera->farClip = 400.0f;
  map_camera->targetTexture = minimap;
  map_camera->clearColor = Vec4(0.02f, 0.02f, 0.03f, 1.0f);
  BuildHud(scene, view, minimap, options.seed);
  return view;
}

// Returns 1 if no window opens or the level can't be built, else what the window loop returns.
int RunLevelView(const LevelViewOptions& options) {
  Client client(ClientOptions{"viewer", static_cast<std::uint64_t>(options.seed)});
  WindowOptions window;
  window.title = fmt::format("Gasbound - level {}", options.seed);
  window.width = options.width;
  window.height = options.height;
  // A screenshot run needs nobody watching: it hides the window, and the next line turns vsync off
  // so that frames don't wait for the display.
  window.hidden = options.hidden || !options.screenshot.empty();
  window.vsync = options.vsync && options.screenshot.empty();
  // Until closed: somebody must be able to see it, and close it.
  window.mustBeSeen = options.frames == 0 && options.screenshot.empty();
  std::string error;
  GameSounds::Register();
  auto platform = WindowPlatform::Open(client, window, &error);
  if (!platform) {
    log::Error("No window: {}", error);
    return 1;
  }
  // Must precede loading the scene, since PopulateLevel instantiates monsters, pickups and the
  // laser by their prefab paths.
  GameContent::RegisterPrefabs(client);
  bool built = false;
  // The builder returns nothing to the scene loader, so success is passed out through built. The
  // lambda refers to locals of this function, which is fine because LoadSceneNow runs it before
  // the check below.
  client.scenes().Register("LevelView", [&](Scene& scene) { built = BuildLevelView(scene, options).level != nullptr; });
  client.scenes().LoadSceneNow("LevelView");
  if (!built) return 1;
  WindowLoopOptions loop;
  loop.frames = options.frames;
  loop.screenshot = options.screenshot;
  return RunWindowLoop(client, *platform, loop);
}

}  // namespace gb

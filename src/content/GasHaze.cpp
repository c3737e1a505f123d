#include "content/GasHaze.h"

#include <cmath>

#include "common/Palette.h"
#include "lobby/GameSettings.h"
#include "match/GameRoomLogic.h"
#include "match/ShapeCircle.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelRoom.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"
#include "rules/RoomTile.h"

namespace gb {
namespace {

// Drawn by the renderer's volume program: one blend a pixel, its faces towards the camera.
std::shared_ptr<Material> Haze(const char* name) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->lit = false;
  m->transparent = true;
  m->volume = true;
  return m;
}

GameObject* Box(Scene& scene, const char* name, Transform& parent, const std::shared_ptr<Mesh>& mesh,
                const std::shared_ptr<Material>& look, const Vec3& at, const Vec3& size) {
  GameObject* go = scene.CreateObject(name, &parent);
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalScale(size);
  go->AddComponent<MeshFilter>(mesh);
  go->AddComponent<MeshRenderer>(look)->castShadows = false;
  return go;
}

// How far the haze's density rolls: its detail, which Low drops (the haze stands still).
float BillowFor(GameSettings::Graphics graphics) { return graphics == GameSettings::Graphics::Low ? 0.0f : 0.4f; }

}  // namespace

GasHaze::Side GasHaze::SideFacing(const Vec3& centre, const Vec3& other) {
  const Vec3 d = other - centre;
  if (std::fabs(d.x) >= std::fabs(d.z)) return d.x >= 0.0f ? PlusX : MinusX;
  return d.z >= 0.0f ? PlusZ : MinusZ;
}

const GasHaze::Room* GasHaze::Find(int tile_id) const {
  for (const Room& r : rooms_) {
    if (r.tile && r.tile->tileID == tile_id) return &r;
  }
  return nullptr;
}

bool GasHaze::HazeShown(int tile_id) const {
  const Room* r = Find(tile_id);
  return r != nullptr && r->root && r->root->ActiveSelf();
}

bool GasHaze::WallShown(int tile_id, Side side) const {
  const Room* r = Find(tile_id);
  return HazeShown(tile_id) && r->walls[side] && r->walls[side]->ActiveSelf();
}

void GasHaze::Build() {
  if (tiles.empty() && logic) {
    tiles = logic->zone.tiles;
    ring = logic->links.dangerCircle;
  }
  if (tiles.empty()) return;
  built_ = true;
  box_ = shapes::Box(Vec3(1.0f));
  shell_ = shapes::BoxShell(Vec3(1.0f), kGridCells);
  volume_ = Haze("GasHaze/Volume");
  wall_ = Haze("GasHaze/Wall");
  for (const Ref<RoomTile>& tile : tiles) {
    if (!tile) continue;
    Room room;
    room.tile = tile;
    room.level = tile->gameObject().GetComponent<LevelRoom>();
    if (room.level == nullptr) continue;
    rooms_.push_back(std::move(room));
  }
  for (Room& room : rooms_) {
    // The haze is the rooms' gas made visible: their own gas effects (flat boxes that the
    // room switches on with the danger) stay as objects but are not drawn over it, which
    // would cost two more blended passes of the screen.
    for (const Ref<GameObject>& fx : room.tile->dangerEffects) {
      if (!fx) continue;
      if (auto* r = fx->GetComponent<MeshRenderer>()) r->SetEnabled(false);
    }
    for (int id : room.level->neighbours) {
      for (const Room& other : rooms_) {
        if (other.tile->tileID != id) continue;
        room.neighbours.emplace_back(id, SideFacing(room.level->Center(), other.level->Center()));
      }
    }
    BuildRoom(room);
  }
  paletteVersion_ = -1;
}

void GasHaze::BuildRoom(Room& room) {
  Scene& s = scene();
  const Vec3 size = room.level->size;
  const Vec3 centre = room.level->Center();
  GameObject* root = s.CreateObject("GasHaze", &transform());
  root->transform().SetPosition(Vec3(centre.x, centre.y - size.y * 0.5f, centre.z));
  room.root = Ref<GameObject>(root);
  Transform& t = root->transform();
  room.volume = Ref<GameObject>(Box(s, "Volume", t, shell_, volume_, Vec3(0.0f, kHazeHeight * 0.5f, 0.0f),
                                    Vec3(size.x - 0.4f, kHazeHeight, size.z - 0.4f)));
  const float hx = size.x * 0.5f - kWallThickness * 0.5f;
  const float hz = size.z * 0.5f - kWallThickness * 0.5f;
  const float y = kWallHeight * 0.5f;
  const Vec3 along_z(kWallThickness, kWallHeight, size.z);
  const Vec3 along_x(size.x, kWallHeight, kWallThickness);
  room.walls[PlusX] = Ref<GameObject>(Box(s, "Wall", t, box_, wall_, Vec3(hx, y, 0.0f), along_z));
  room.walls[MinusX] = Ref<GameObject>(Box(s, "Wall", t, box_, wall_, Vec3(-hx, y, 0.0f), along_z));
  room.walls[PlusZ] = Ref<GameObject>(Box(s, "Wall", t, box_, wall_, Vec3(0.0f, y, hz), along_x));
  room.walls[MinusZ] = Ref<GameObject>(Box(s, "Wall", t, box_, wall_, Vec3(0.0f, y, -hz), along_x));
  root->SetActive(false);
}

void GasHaze::Recolour() {
  const PaletteChoice& choice = client().Get<PaletteChoice>();
  if (choice.version == paletteVersion_) return;
  paletteVersion_ = choice.version;
  const Palette& p = choice.Current();
  const Vec3 gas(p.Gas());
  // Thin enough that the floor and the characters in it still read; the wall far denser.
  // From above a pixel sees one face of each (the one towards the camera).
  volume_->color = Vec4(gas, p.Gas().w * 1.1f);
  volume_->emission = gas * 0.1f;
  wall_->color = Vec4(gas, 0.9f);
  wall_->emission = gas * 0.6f;
  if (ring) {
    if (auto* r = ring->gameObject().GetComponent<MeshRenderer>(); r && r->sharedMaterial()) {
      Material& ring = *r->sharedMaterial();
      ring.color = Vec4(Vec3(p.GasForecast()), 0.95f);
      ring.emission = Vec3(p.GasForecast()) * 0.9f;
    }
  }
}

void GasHaze::Animate(Room& room, float time) {
  const float phase = static_cast<float>(room.tile->tileID) * 1.7f;
  // Each room breathes on its own beat.
  if (auto* r = room.volume ? room.volume->GetComponent<MeshRenderer>() : nullptr) {
    r->tint = Vec4(1.0f, 1.0f, 1.0f, 0.85f + 0.15f * std::sin(time * 0.9f + phase));
  }
  // The walls pulse together, brighter when the gas has just come.
  for (const Ref<GameObject>& wall : room.walls) {
    if (!wall || !wall->ActiveSelf()) continue;
    if (auto* r = wall->GetComponent<MeshRenderer>())
      r->tint = Vec4(1.0f, 1.0f, 1.0f, 0.75f + 0.25f * std::sin(time * 2.0f));
  }
}

void GasHaze::Update() {
  if (!built_) Build();
  if (!built_) return;
  Recolour();
  float time = static_cast<float>(client().time().GameTime());
  const GameSettings::Graphics graphics = GameSettings::Of(client()).effectiveGraphics;
  volume_->billow = BillowFor(graphics);
  // At Low the haze stands still.
  if (graphics == GameSettings::Graphics::Low) time = 0.0f;
  for (Room& room : rooms_) {
    if (!room.tile || !room.root) continue;
    const bool danger = room.tile->IsDanger();
    if (room.root->ActiveSelf() != danger) room.root->SetActive(danger);
    if (!danger) continue;
    bool wall[4] = {false, false, false, false};
    for (const auto& [id, side] : room.neighbours) {
      const Room* other = Find(id);
      if (other != nullptr && other->tile && !other->tile->IsDanger()) wall[side] = true;
    }
    for (int side = 0; side < 4; ++side) {
      if (room.walls[side] && room.walls[side]->ActiveSelf() != wall[side]) room.walls[side]->SetActive(wall[side]);
    }
    Animate(room, time);
  }
}

}  // namespace gb

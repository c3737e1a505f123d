/*
 * Turns a planned layout into scene objects. Build makes the rooms first, then the corridors, then
 * links neighbours by room number. Visible parts go through Piece and spawn points through Marker,
 * and both feed Note, which folds names, positions and sizes into a running digest, so the order
 * of creation is part of the result. Piece also grows the level's bounds, whose height Build sets
 * at the end.
 */
#include "platform/level/LevelBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelRoom.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"

namespace gb {
namespace {

Vec4 ColourOf(const LevelPalette& palette, LevelGeometry::Kind kind) {
  switch (kind) {
    case LevelGeometry::Kind::Floor: return palette.floor;
    case LevelGeometry::Kind::Corridor: return palette.corridor;
    case LevelGeometry::Kind::Wall: return palette.wall;
    case LevelGeometry::Kind::Prop: return palette.prop;
    case LevelGeometry::Kind::Danger: return palette.danger;
    case LevelGeometry::Kind::Gas: return palette.gas;
  }
  return Vec4(1.0f);
}

// Millimetres: what the digest sees of a coordinate, so it is exact on every machine.
std::int64_t Mm(float v) { return std::llround(static_cast<double>(v) * 1000.0); }

}  // namespace

// Makes one unit box and one material per kind, shared by all pieces. The index into materials_ is
// the kind's enum value, so the array and LevelGeometry::Kind have to stay in step.
LevelBuilder::LevelBuilder(Scene& scene, const LevelConfig& config, const LevelPieceLayers& layers)
    : scene_(scene), config_(config), layers_(layers), unitBox_(shapes::Box(Vec3(1.0f))) {
  for (std::size_t i = 0; i < materials_.size(); ++i) {
    const auto kind = static_cast<LevelGeometry::Kind>(i);
    Material m;
    m.name = "Level/" + std::string(LevelGeometry::KindName(kind));
    m.color = ColourOf(config.palette, kind);
    // Transparency follows from the palette: an alpha below 1 is enough to switch it on.
    m.transparent = m.color.w < 1.0f;
    if (kind == LevelGeometry::Kind::Danger) m.emission = Vec3(m.color);  // warning lamps glow
    if (kind == LevelGeometry::Kind::Gas) m.lit = false;
    materials_[i] = std::make_shared<Material>(std::move(m));
  }
}

// Mixes byte by byte, low byte first, so the result doesn't depend on the machine's byte order.
// Each step builds on the last: the same pieces noted in another order give another digest. The
// tag is read up to its terminating zero.
void LevelBuilder::Note(const char* tag, const Vec3& world, const Vec3& size) {
  const auto mix = [this](std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      digest_ ^= static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
      digest_ *= 1099511628211ULL;
    }
  };
  for (const char* c = tag; *c != '\0'; ++c) mix(*c);
  mix(Mm(world.x));
  mix(Mm(world.y));
  mix(Mm(world.z));
  mix(Mm(size.x));
  mix(Mm(size.y));
  mix(Mm(size.z));
}

// Creates one box as a child of parent. The centre is local, while digest and bounds use the world
// position, so the parent has to be in place before its pieces are made. A piece that isn't solid
// gets no collider.
GameObject* LevelBuilder::Piece(Transform& parent, const std::string& name, const Vec3& local_centre, const Vec3& size,
                                LevelGeometry::Kind kind, int layer, bool solid) {
  GameObject* go = scene_.CreateObject(name, &parent);
  go->transform().SetLocalPosition(local_centre);
  // The scale carries the size, so the shared unit mesh and a unit collider fit it.
  go->transform().SetLocalScale(size);
  go->SetLayer(layer);
  auto* look = go->AddComponent<LevelGeometry>();
  look->kind = kind;
  look->size = size;
  look->colour = ColourOf(config_.palette, kind);
  go->AddComponent<MeshFilter>(unitBox_);
  go->AddComponent<MeshRenderer>(materials_[static_cast<std::size_t>(kind)])->castShadows =
      kind != LevelGeometry::Kind::Gas;
  if (solid) {
    auto* box = go->AddComponent<BoxCollider>();
    // Stays 1 because the transform's scale already holds the size; putting size here would apply
    // it twice.
    box->size = Vec3(1.0f);
    box->isStatic = true;
  }
  const Vec3 world = go->transform().Position();
  Note(LevelGeometry::KindName(kind).data(), world, size);
  // Props, dangers and gas are left out, so the bounds follow the level's shell and not its
  // contents.
  if (kind == LevelGeometry::Kind::Floor || kind == LevelGeometry::Kind::Corridor ||
      kind == LevelGeometry::Kind::Wall) {
    const Vec3 lo = world - size * 0.5f;
    const Vec3 hi = world + size * 0.5f;
    // The first piece sets the bounds outright; a min or max with the initial values could pull
    // them towards a point outside the level.
    min_ = empty_ ? lo : glm::min(min_, lo);
    max_ = empty_ ? hi : glm::max(max_, hi);
    empty_ = false;
  }
  return go;
}

// An empty object that only carries a position. It goes into the digest with size 0, so moving a
// spawn point changes the digest too.
Transform* LevelBuilder::Marker(Transform& parent, const std::string& name, const Vec3& local_position) {
  GameObject* go = scene_.CreateObject(name, &parent);
  go->transform().SetLocalPosition(local_position);
  Note("marker", go->transform().Position(), Vec3(0.0f));
  return &go->transform();
}

// Corridor room numbers start at 1 and are used as index + 1, so layout.rooms has to be in id
// order and rooms_ empty when this begins.
void LevelBuilder::Build(const LevelLayout& layout, Transform& rooms_root, Transform& corridors_root,
                         const std::function<void(LevelRoom&)>& on_room) {
  for (const PlannedRoom& planned : layout.rooms) {
    // One scope per room, open until on_room returns, so whatever the callback adds to the room is
    // still created inside it.
    Scene::BuildScope scope(scene_);
    LevelRoom& room = BuildRoom(planned, rooms_root);
    rooms_.push_back(&room);
    if (on_room) on_room(room);
  }
  Scene::BuildScope scope(scene_);
  for (const PlannedCorridor& c : layout.corridors) BuildCorridor(layout, c, corridors_root);
  // Runs after the room loop because both ends have to exist: a corridor from 1 to 3 adds 3 to
  // rooms_[0] and 1 to rooms_[2].
  for (const PlannedCorridor& c : layout.corridors) {
    rooms_[static_cast<std::size_t>(c.roomA - 1)]->neighbours.push_back(c.roomB);
    rooms_[static_cast<std::size_t>(c.roomB - 1)]->neighbours.push_back(c.roomA);
  }
  // Sorting makes the neighbour lists independent of the order of the corridors.
  for (LevelRoom* r : rooms_) std::sort(r->neighbours.begin(), r->neighbours.end());
  // Floors reach from the floor's top (y = 0) to the walls' top: the room volumes.
  min_.y = 0.0f;
  // Replaces the height gathered from the pieces, which would reach below 0 by the floor's
  // thickness.
  max_.y = config_.wallHeight;
}

// Builds a room around a root at floor level in its middle; all parts are placed relative to that
// root. The returned reference is to a component that the scene object holds.
LevelRoom& LevelBuilder::BuildRoom(const PlannedRoom& planned, Transform& parent) {
  const RoomPiece& piece = config_.pieces[static_cast<std::size_t>(planned.piece)];
  const float w = piece.width;
  const float d = piece.depth;
  const float h = config_.wallHeight;
  const float t = config_.wallThickness;
  const float door = config_.doorWidth;

  GameObject* root = scene_.CreateObject(fmt::format("Room_{}", planned.id), &parent);
  // Set before any Piece or Marker call, since those note world positions.
  root->transform().SetPosition(planned.position);
  root->SetLayer(layers_.room);
  Note(piece.name.c_str(), planned.position, Vec3(w, h, d));
  auto* room = root->AddComponent<LevelRoom>();
  room->id = planned.id;
  room->piece = piece.name;
  room->size = Vec3(w, h, d);
  auto* volume = root->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->isStatic = true;
  volume->size = Vec3(w, h, d);
  // The root sits on the floor, so the trigger is raised by half its height to span from 0 to h.
  volume->center = Vec3(0.0f, h * 0.5f, 0.0f);

  Transform& rt = root->transform();
  const float floorT = config_.floorThickness;
  // Sunk by half its thickness, which puts the walking surface at y = 0.
  Piece(rt, "Floor", Vec3(0, -floorT * 0.5f, 0), Vec3(w, floorT, d), LevelGeometry::Kind::Floor, layers_.floor, true);

  // North and south walls run past the corners; east and west fit between them. A side
  // with a corridor gets a door gap in its middle.
  for (int s = 0; s < 4; ++s) {
    const bool northSouth = s == static_cast<int>(Side::North) || s == static_cast<int>(Side::South);
    const float sign = (s == static_cast<int>(Side::North) || s == static_cast<int>(Side::East)) ? 1.0f : -1.0f;
    // For a room 10 wide and 8 deep with walls 0.2 thick, north and south get a half length of 5.2
    // and east and west 4, so the corners are filled once without overlap.
    const float half = northSouth ? w * 0.5f + t : d * 0.5f;  // half length along the wall
    // Puts the wall's inner face on the floor's edge: in the same room, north lies at z = 4 + 0.1
    // = 4.1.
    const float offset = (northSouth ? d : w) * 0.5f + t * 0.5f;
    const auto place = [&](float from, float to, const char* part) {
      // Drops the stub when a door takes up the whole side; its length would be zero or negative.
      if (to - from <= 1e-3f) return;
      const float mid = (from + to) * 0.5f;
      const Vec3 centre = northSouth ? Vec3(mid, h * 0.5f, sign * offset) : Vec3(sign * offset, h * 0.5f, mid);
      const Vec3 size = northSouth ? Vec3(to - from, h, t) : Vec3(t, h, to - from);
      Piece(rt, fmt::format("Wall_{}{}", s, part), centre, size, LevelGeometry::Kind::Wall, layers_.wall, true);
    };
    // With a half length of 5.2 and a door of 2, the parts run from -5.2 to -1 and from 1 to 5.2.
    // The connected array is indexed by the value of Side.
    if (planned.connected[static_cast<std::size_t>(s)]) {
      place(-half, -door * 0.5f, "a");
      place(door * 0.5f, half, "b");
    } else {
      place(-half, half, "");
    }
  }

  for (std::size_t i = 0; i < piece.props.size(); ++i) {
    // A PieceBox's position marks the middle of its underside, so half the height is added to get
    // the centre that Piece wants.
    const PieceBox& b = piece.props[i];
    Piece(rt, fmt::format("Prop_{}", i), b.position + Vec3(0, b.size.y * 0.5f, 0), b.size, LevelGeometry::Kind::Prop,
          layers_.prop, true);
  }
  for (std::size_t i = 0; i < piece.dangers.size(); ++i) {
    const PieceBox& b = piece.dangers[i];
    // Not solid, so a danger has no collider of its own; the room keeps its transform for later
    // use.
    room->dangers.push_back(&Piece(rt, fmt::format("Danger_{}", i), b.position + Vec3(0, b.size.y * 0.5f, 0), b.size,
                                   LevelGeometry::Kind::Danger, layers_.effect, false)
                                 ->transform());
  }
  for (std::size_t i = 0; i < piece.dangerEffects.size(); ++i) {
    const PieceBox& b = piece.dangerEffects[i];
    room->dangerEffects.push_back(&Piece(rt, fmt::format("Gas_{}", i), b.position + Vec3(0, b.size.y * 0.5f, 0), b.size,
                                         LevelGeometry::Kind::Gas, layers_.effect, false)
                                       ->transform());
  }
  for (std::size_t i = 0; i < piece.playerSpawnPoints.size(); ++i) {
    room->playerSpawnPoints.push_back(Marker(rt, fmt::format("PlayerSpawn_{}", i), piece.playerSpawnPoints[i]));
  }
  for (std::size_t i = 0; i < piece.monsterSpawnPoints.size(); ++i) {
    room->monsterSpawnPoints.push_back(Marker(rt, fmt::format("MonsterSpawn_{}", i), piece.monsterSpawnPoints[i]));
  }
  for (std::size_t i = 0; i < piece.itemSpawnPoints.size(); ++i) {
    room->itemSpawnPoints.push_back(Marker(rt, fmt::format("ItemSpawn_{}", i), piece.itemSpawnPoints[i]));
  }
  return *room;
}

// Expects room A on the lower side of the axis and both rooms on one line across it, since the
// start is A's far edge, the end B's near edge, and the line comes from A alone.
void LevelBuilder::BuildCorridor(const LevelLayout& layout, const PlannedCorridor& corridor, Transform& parent) {
  const PlannedRoom& a = layout.rooms[static_cast<std::size_t>(corridor.roomA - 1)];
  const PlannedRoom& b = layout.rooms[static_cast<std::size_t>(corridor.roomB - 1)];
  const RoomPiece& pa = config_.pieces[static_cast<std::size_t>(a.piece)];
  const RoomPiece& pb = config_.pieces[static_cast<std::size_t>(b.piece)];
  const float h = config_.wallHeight;
  const float t = config_.wallThickness;
  const float door = config_.doorWidth;
  const float floorT = config_.floorThickness;
  // Along the corridor's axis: from A's floor edge to B's, walls from wall face to face.
  const int axis = corridor.alongX ? 0 : 2;
  // Two rooms 10 wide at x = 0 and x = 20 give a floor from 5 to 15, and with walls 0.2 thick the
  // corridor's walls run from 5.2 to 14.8.
  const float startFloor = a.position[axis] + (corridor.alongX ? pa.width : pa.depth) * 0.5f;
  const float endFloor = b.position[axis] - (corridor.alongX ? pb.width : pb.depth) * 0.5f;
  const float startWall = startFloor + t;
  const float endWall = endFloor - t;
  const int across = corridor.alongX ? 2 : 0;
  const float line = a.position[across];

  GameObject* go = scene_.CreateObject(fmt::format("Corridor_{}_{}", corridor.roomA, corridor.roomB), &parent);
  Transform& ct = go->transform();
  // Maps along and across to x and z, so one piece of code serves both directions. The corridor
  // object is never moved, so these world coordinates work as local ones only while the parent
  // sits at the origin.
  const auto at = [&](float along, float y, float side) {
    Vec3 v(0.0f, y, 0.0f);
    v[axis] = along;
    v[across] = line + side;
    return v;
  };
  const auto extent = [&](float along, float y, float side) {
    Vec3 v(0.0f, y, 0.0f);
    v[axis] = along;
    v[across] = side;
    return v;
  };
  // The floor runs on under the door gaps up to both room floors, so there is no hole in the
  // thickness of the walls.
  Piece(ct, "Floor", at((startFloor + endFloor) * 0.5f, -floorT * 0.5f, 0.0f),
        extent(endFloor - startFloor, floorT, door), LevelGeometry::Kind::Corridor, layers_.floor, true);
  // Rooms whose walls touch leave nothing to enclose, so only the floor is made.
  if (endWall - startWall > 1e-3f) {
    for (const float side : {-1.0f, 1.0f}) {
      // Half of door + t sets the inner faces a door's width apart: for a door of 2 and walls of
      // 0.2 the centre is at 1.1 and the face at 1.
      Piece(ct, side < 0 ? "WallA" : "WallB", at((startWall + endWall) * 0.5f, h * 0.5f, side * (door + t) * 0.5f),
            extent(endWall - startWall, h, t), LevelGeometry::Kind::Wall, layers_.wall, true);
    }
  }
}

}  // namespace gb

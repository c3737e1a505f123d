#pragma once
// GasHaze: the gas made visible, on the match's scene. Every room in Danger state fills
// with a translucent haze taller than a character (a volume over the room, breathing, its
// density rolling in slow banks across it; at Low flat and still), and along each side of
// it that a corridor joins to
// a room that is not in Danger, a denser, glowing haze wall stands, higher than the
// walls, so the edge of the gas reads from above, on the minimap and on the big map (their
// cameras see the haze too). The danger ring, the forecast of where the gas comes next,
// is drawn as a bright line; the haze stands for the rooms' own gas effects, which are not
// drawn. Colours
// follow the client's palette; the detail follows the effective graphics setting.
#include <memory>
#include <vector>

#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class GameObject;
class GameRoomLogic;
class LevelRoom;
class Mesh;
class MeshRenderer;
class RoomTile;
struct Material;

class ShapeCircle;

class GasHaze : public Component {
 public:
  // The match's rooms and ring come from its controller once the level is made; tools and
  // tests may set `tiles` and `ring` themselves instead.
  Ref<GameRoomLogic> logic;
  std::vector<Ref<RoomTile>> tiles;
  Ref<ShapeCircle> ring;

  static constexpr float kHazeHeight = 2.6f;  // a character is 1.8
  static constexpr float kWallHeight = 3.6f;  // the level's walls are 3
  static constexpr float kWallThickness = 0.6f;
  // Squares along each side of the haze's top: the grid its rolling banks are made on.
  static constexpr int kGridCells = 16;

  // Sides of a room, in the order of its wall objects: +x, -x, +z, -z.
  enum Side { PlusX = 0, MinusX = 1, PlusZ = 2, MinusZ = 3 };
  // The side of a room of `size` at `centre` that faces a neighbour at `other`.
  static Side SideFacing(const Vec3& centre, const Vec3& other);

  // The rooms with haze and the sides with a haze wall, for tests and tools.
  bool HazeShown(int tile_id) const;
  bool WallShown(int tile_id, Side side) const;

  void Update() override;

 private:
  struct Room {
    Ref<RoomTile> tile;
    LevelRoom* level = nullptr;
    Ref<GameObject> root;
    Ref<GameObject> volume;
    Ref<GameObject> walls[4];
    std::vector<std::pair<int, Side>> neighbours;  // tile id, side
    bool shown = false;
  };

  void Build();
  void BuildRoom(Room& room);
  void Recolour();
  void Animate(Room& room, float time);
  const Room* Find(int tile_id) const;

  std::vector<Room> rooms_;
  bool built_ = false;
  int paletteVersion_ = -1;
  std::shared_ptr<Mesh> box_, shell_;
  std::shared_ptr<Material> volume_, wall_;
};

}  // namespace gb

#pragma once
// LevelRoom: sits on the root object of every generated room. It tells the game what the
// room piece holds; the game's own room component is attached to the same object through
// LevelGenerator::roomCreated. The transforms belong to child objects of the room and
// live as long as the level.
#include <string>
#include <vector>

#include "common/MathTypes.h"
#include "platform/engine/Component.h"

namespace gb {

class LevelRoom : public Component {
 public:
  int id = 0;                   // 1, 2, 3 ... in creation order, the same on every machine
  std::string piece;            // name of the room piece
  Vec3 size{0.0f};              // floor width (x), wall height (y), floor depth (z)
  std::vector<int> neighbours;  // ids of the rooms a corridor leads to
  std::vector<Transform*> playerSpawnPoints;
  std::vector<Transform*> monsterSpawnPoints;
  std::vector<Transform*> itemSpawnPoints;
  std::vector<Transform*> dangers;        // warning objects
  std::vector<Transform*> dangerEffects;  // gas effects

  // World-space centre and size of the room's volume (floor to wall top).
  Vec3 Center() const;
  bool Contains(const Vec3& world_point, float margin = 0.0f) const;
};

}  // namespace gb

#pragma once
// LevelGenerator: the procedural level generator's component. Set `seed`, call
// Generate(): the level is built at once, under this object:
//   <this object>
//     Level            the generated level object (Level())
//       Rooms          the root of the rooms (Root()), one child per room in creation order
//         Room_1 ...   LevelRoom, a trigger volume on `layers.room` covering the room, and
//                      children: floor, walls, props, spawn points, warning objects, gas
//       Corridors      corridor floors and walls
// Rooms are created, numbered and reported in a fixed order: roomCreated is raised for
// each room once it is complete and before the next one is made, so a listener can
// attach its own components (and number them the same way on every machine). It runs
// inside the room's build scope: what it attaches gets Awake (with its fields set)
// right after it returns, before the next room.
// Generating again replaces the previous level.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/level/LevelConfig.h"
#include "platform/level/LevelLayout.h"
#include "platform/level/LevelPieceLayers.h"

namespace gb {

class GameObject;
class LevelRoom;

struct LevelBounds {
  Vec3 center{0.0f};
  Vec3 size{0.0f};
  Vec3 Extents() const { return size * 0.5f; }  // half-sizes
};

class LevelGenerator : public Component {
 public:
  int seed = 0;
  // The configuration's index resource (LevelConfig::Load) and the layers the pieces go
  // on: the game sets both before Generate.
  std::string configResource;
  LevelPieceLayers layers;

  Event<LevelRoom&> roomCreated;

  // Builds the level for `seed`. False when the configuration cannot be read (the reason
  // is logged and kept in LastError()); nothing is built then.
  bool Generate();
  // Builds from a configuration already loaded (tools, tests, benchmarks).
  bool Generate(const LevelConfig& config);

  GameObject* Level() const;
  GameObject* Root() const;
  const LevelBounds& Bounds() const { return bounds_; }
  const std::vector<LevelRoom*>& Rooms() const { return rooms_; }
  const LevelLayout& Layout() const { return layout_; }
  // A digest of everything that decides the level (hex), equal on every machine.
  const std::string& Hash() const { return hash_; }
  const std::string& LastError() const { return lastError_; }

  void OnDestroy() override;

 private:
  void Clear();

  Ref<GameObject> level_;
  Ref<GameObject> root_;
  std::vector<LevelRoom*> rooms_;
  LevelLayout layout_;
  LevelBounds bounds_;
  std::string hash_;
  std::string lastError_;
};

}  // namespace gb

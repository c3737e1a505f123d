/*
 * Builds a level under this component's object from a seed and a configuration. Generate() loads
 * the configuration and passes it on; the other overload clears the previous level, has
 * LevelPlanner make the layout, lets LevelBuilder turn it into objects, and then copies the rooms,
 * bounds and digest out of the builder.
 */
#include "platform/level/LevelGenerator.h"

#include <fmt/format.h>

#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelBuilder.h"
#include "platform/level/LevelPlanner.h"
#include "platform/level/LevelRoom.h"

namespace gb {

GameObject* LevelGenerator::Level() const { return level_.get(); }
GameObject* LevelGenerator::Root() const { return root_.get(); }

bool LevelGenerator::Generate() {
  std::string error;
  if (configResource.empty()) {
    lastError_ = "no level configuration was named (configResource is empty)";
    log::Error("Level not generated: {}", lastError_);
    return false;
  }
  const auto config = LevelConfig::Load(client().resources(), &error, configResource);
  // Returning here leaves an earlier level standing, since Clear runs only in the other overload.
  if (!config) {
    lastError_ = error;
    log::Error("Level not generated: {}", error);
    return false;
  }
  return Generate(*config);
}

bool LevelGenerator::Generate(const LevelConfig& config) {
  Clear();
  if (config.pieces.empty()) {
    lastError_ = "the level configuration has no room pieces";
    log::Error("Level not generated: {}", lastError_);
    return false;
  }
  lastError_.clear();
  // A negative seed wraps, so -1 plans as 4294967295, while the object's name and the log show -1.
  layout_ = LevelPlanner::Plan(config, static_cast<std::uint32_t>(seed));

  Scene& s = scene();
  GameObject* level = s.CreateObject(fmt::format("Level_{}", seed), &transform());
  GameObject* rooms = s.CreateObject("Rooms", &level->transform());
  GameObject* corridors = s.CreateObject("Corridors", &level->transform());
  // Set before Build so that roomCreated listeners can already use Level() and Root(). Rooms(),
  // Bounds() and Hash() are filled only after Build, so during the event they are still empty.
  level_ = level;
  root_ = rooms;

  LevelBuilder builder(s, config, layers);
  builder.Build(layout_, rooms->transform(), corridors->transform(),
                [this](LevelRoom& room) { roomCreated.Raise(room); });
  rooms_ = builder.Rooms();
  bounds_.center = (builder.BoundsMin() + builder.BoundsMax()) * 0.5f;
  bounds_.size = builder.BoundsMax() - builder.BoundsMin();
  // Padded to 16 digits, so a digest of 255 reads 00000000000000ff.
  hash_ = fmt::format("{:016x}", builder.Digest());

  int playerSpawns = 0;
  for (const LevelRoom* r : rooms_) playerSpawns += static_cast<int>(r->playerSpawnPoints.size());
  // Too few spawn points only cause a warning; the level stays and the result is still true.
  if (playerSpawns < config.minPlayerSpawnPoints) {
    log::Warning("Level {} has {} player spawn points, fewer than the {} wanted", seed, playerSpawns,
                 config.minPlayerSpawnPoints);
  }
  log::Info("Level {} generated: {} rooms, {} corridors, hash {}", seed, rooms_.size(), layout_.corridors.size(),
            hash_);
  return true;
}

// Resets what describes the generated level but keeps the seed, the layers and the listeners, so
// the next level is reported to the same ones.
void LevelGenerator::Clear() {
  if (GameObject* old = level_.get()) {
    // Out of the hierarchy at once, so that searches under this object see only the new
    // level; the objects themselves go at the end of the frame.
    old->transform().SetParent(nullptr);
    scene().Destroy(old);
  }
  level_.reset();
  root_.reset();
  rooms_.clear();
  layout_ = {};
  bounds_ = {};
  hash_.clear();
}

// Unlike Clear, this also drops the listeners, and it does not destroy the level object itself.
void LevelGenerator::OnDestroy() {
  rooms_.clear();
  roomCreated.Clear();
}

}  // namespace gb

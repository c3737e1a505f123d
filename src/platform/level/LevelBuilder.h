#pragma once
// Turns a LevelLayout into objects under a level object (see LevelGenerator.h for the
// hierarchy) and keeps the digest and bounds of what it made.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <array>
#include <memory>

#include "common/MathTypes.h"
#include "platform/level/LevelConfig.h"
#include "platform/level/LevelGeometry.h"
#include "platform/level/LevelLayout.h"
#include "platform/level/LevelPieceLayers.h"

namespace gb {

class GameObject;
class LevelRoom;
class Scene;
class Transform;
class Mesh;
struct Material;

class LevelBuilder {
 public:
  LevelBuilder(Scene& scene, const LevelConfig& config, const LevelPieceLayers& layers);

  // Builds rooms (calling on_room for each, inside the room's build scope) and corridors.
  void Build(const LevelLayout& layout, Transform& rooms_root, Transform& corridors_root,
             const std::function<void(LevelRoom&)>& on_room);

  const std::vector<LevelRoom*>& Rooms() const { return rooms_; }
  Vec3 BoundsMin() const { return min_; }
  Vec3 BoundsMax() const { return max_; }
  std::uint64_t Digest() const { return digest_; }

 private:
  LevelRoom& BuildRoom(const PlannedRoom& planned, Transform& parent);
  void BuildCorridor(const LevelLayout& layout, const PlannedCorridor& corridor, Transform& parent);
  GameObject* Piece(Transform& parent, const std::string& name, const Vec3& local_centre, const Vec3& size,
                    LevelGeometry::Kind kind, int layer, bool solid);
  Transform* Marker(Transform& parent, const std::string& name, const Vec3& local_position);
  void Note(const char* tag, const Vec3& world, const Vec3& size);

  Scene& scene_;
  const LevelConfig& config_;
  LevelPieceLayers layers_;
  // Every piece shows one shared unit box, scaled by its object: one draw batch a kind.
  std::shared_ptr<Mesh> unitBox_;
  std::array<std::shared_ptr<Material>, 6> materials_;
  std::vector<LevelRoom*> rooms_;
  Vec3 min_{0.0f};
  Vec3 max_{0.0f};
  bool empty_ = true;
  std::uint64_t digest_ = 14695981039346656037ULL;  // FNV-1a offset basis
};

}  // namespace gb

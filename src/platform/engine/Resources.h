#pragma once
// Resources by path, per client:
// - text resources: the bytes of a file under assets/ ("Folder/Name" finds
//   assets/Folder/Name.csv, .txt, .json or .toml, or the exact name), or of a text
//   set in memory with SetText (tests, tools);
// - object templates ("prefabs"): builders registered by name; Instantiate makes an object
//   named after the last path element and runs the builder on it inside a BuildScope.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/MathTypes.h"

namespace gb {

class GameObject;
class Scene;
class Transform;

class Resources {
 public:
  using PrefabBuilder = std::function<void(GameObject& root)>;

  // The assets folder: $GASBOUND_ASSETS, else the source tree's assets/ this was built from.
  static std::string AssetRoot();

  std::optional<std::string> LoadText(std::string_view path) const;
  void SetText(std::string path, std::string bytes);
  void RemoveText(std::string_view path);

  void RegisterPrefab(std::string path, PrefabBuilder builder);
  bool HasPrefab(std::string_view path) const;
  // Null when no template has that path (the caller logs what it was asked for).
  GameObject* Instantiate(Scene& scene, std::string_view path, const Vec3& position = Vec3(0.0f),
                          const Quat& rotation = kIdentityRotation, Transform* parent = nullptr) const;

 private:
  std::map<std::string, std::string, std::less<>> texts_;
  std::map<std::string, PrefabBuilder, std::less<>> prefabs_;
};

}  // namespace gb

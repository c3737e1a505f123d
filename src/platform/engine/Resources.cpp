/*
 * Looks up texts and object templates by path, each kind in its own map. A text set in memory is
 * found first and hides a file of the same path; otherwise the path is checked and the assets
 * folder is read again on each call, as nothing is cached. A template must be registered before
 * Instantiate, which creates the object, places it and then runs the builder.
 */
#include "platform/engine/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace gb {
namespace {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  // An empty file sets the failbit of out, but str() still gives an empty string, so it counts as
  // found.
  out << in.rdbuf();
  return out.str();
}

// Resource paths are the game's own names ("Folder/Name"); anything that could leave
// the assets folder is refused rather than resolved.
bool IsSafeResourcePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The bound includes path.size() to catch a trailing slash: for "Folder/" start becomes 7, the
  // part is empty and the path is refused.
  while (start <= path.size()) {
    const std::size_t end = path.find('/', start);
    const std::string_view part =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part == ".." || part == "." || part.empty()) return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

std::string LastElement(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string Resources::AssetRoot() {
  if (const char* env = std::getenv("GASBOUND_ASSETS"); env != nullptr && *env != '\0') return env;
  return GASBOUND_ASSET_DIR;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
  if (auto it = texts_.find(path); it != texts_.end()) return it->second;
  if (!IsSafeResourcePath(path)) return std::nullopt;
  const std::string base = AssetRoot() + "/" + std::string(path);
  // The first name that opens wins, so Name.csv hides Name.txt.
  for (const char* ext : {".csv", ".txt", ".json", ".toml", ""}) {
    if (auto bytes = ReadFile(base + ext)) return bytes;
  }
  return std::nullopt;
}

void Resources::SetText(std::string path, std::string bytes) { texts_[std::move(path)] = std::move(bytes); }

void Resources::RemoveText(std::string_view path) {
  if (auto it = texts_.find(path); it != texts_.end()) texts_.erase(it);
}

void Resources::RegisterPrefab(std::string path, PrefabBuilder builder) {
  prefabs_[std::move(path)] = std::move(builder);
}

bool Resources::HasPrefab(std::string_view path) const { return prefabs_.find(path) != prefabs_.end(); }

GameObject* Resources::Instantiate(Scene& scene, std::string_view path, const Vec3& position, const Quat& rotation,
                                   Transform* parent) const {
  auto it = prefabs_.find(path);
  if (it == prefabs_.end()) return nullptr;
  Scene::BuildScope scope(scene);
  GameObject* root = scene.CreateObject(LastElement(path), parent);
  // This is a world pose even under a parent, and it is set before the builder runs so that the
  // builder can read it.
  root->transform().SetPositionAndRotation(position, rotation);
  it->second(*root);
  return root;
}

}  // namespace gb

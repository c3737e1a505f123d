#pragma once
// Scenes are built by name from registered builders. LoadScene takes effect at the end of
// the current frame (after its destruction pass): the old scene is torn down (every
// OnDestroy runs), then the new one is built inside a BuildScope and becomes active.
// Objects moved to the persistent scene with DontDestroyOnLoad survive the change.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/Event.h"

namespace gb {

class Client;
class Scene;
class GameObject;

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  explicit SceneManager(Client& client);
  ~SceneManager();

  void Register(std::string name, Builder builder);
  bool Has(const std::string& name) const;
  // Requests the change; unknown names are logged and ignored (returns false).
  bool LoadScene(const std::string& name);
  // Changes now; for program start and tests, never from inside a frame.
  bool LoadSceneNow(const std::string& name);
  const std::optional<std::string>& PendingLoad() const { return pending_; }

  Scene& Active() { return *active_; }
  Scene& Persistent() { return *persistent_; }
  void DontDestroyOnLoad(GameObject& object);

  // Raised after a new scene was built and made active.
  Event<Scene&> sceneLoaded;

  // Called by the client at the end of each frame.
  void ApplyPendingLoad();

 private:
  Client& client_;
  std::map<std::string, Builder> builders_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> active_;
  std::optional<std::string> pending_;
};

}  // namespace gb

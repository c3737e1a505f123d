/*
 * Keeps a persistent scene and a replaceable active one, and changes the latter in two stages. A
 * request only checks and records a name; applying it destroys the old scene, runs the builder and
 * raises the event. Both scenes exist from construction, so Active() works before the first load.
 */
#include "platform/engine/SceneManager.h"

#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"

namespace gb {

SceneManager::SceneManager(Client& client)
    : client_(client),
      persistent_(std::make_unique<Scene>(client, "DontDestroyOnLoad")),
      active_(std::make_unique<Scene>(client, "")) {}

SceneManager::~SceneManager() {
  active_.reset();
  persistent_.reset();
}

void SceneManager::Register(std::string name, Builder builder) { builders_[std::move(name)] = std::move(builder); }

bool SceneManager::Has(const std::string& name) const { return builders_.count(name) != 0; }

bool SceneManager::LoadScene(const std::string& name) {
  if (!Has(name)) {
    log::Error("Scene not found: {}", name);
    return false;
  }
  pending_ = name;
  return true;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
  if (!LoadScene(name)) return false;
  ApplyPendingLoad();
  return true;
}

void SceneManager::ApplyPendingLoad() {
  if (!pending_) return;
  // Copied and cleared first, so a LoadScene made by a hook or builder below stays pending for the
  // next call.
  const std::string name = *pending_;
  pending_.reset();
  // The old scene goes first, so its OnDestroy hooks run before anything new exists.
  active_.reset();
  active_ = std::make_unique<Scene>(client_, name);
  {
    // The scope closes before the event is raised, so listeners find the components already
    // awoken.
    Scene::BuildScope scope(*active_);
    builders_.at(name)(*active_);
  }
  sceneLoaded.Raise(*active_);
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
  GameObject* root = &object.transform().Root().gameObject();
  if (&root->scene() == persistent_.get()) return;
  root->scene().MoveRootTo(root, *persistent_);
}

}  // namespace gb

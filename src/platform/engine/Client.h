#pragma once
// Client: everything of one player that outlives a scene. Several clients run in one
// process (tests, `gasbound match`, bots), so nothing per player lives in a global.
// - per-client state (the account, the data tables, the match roster, the virtual input)
//   and the installed platform backends (input, audio, net, UI) are services: Get<T>()
//   makes a state object on first use; interfaces must be Install()ed first;
// - time, the client's seeded random generator, resources and scenes;
// - Tick(dt) runs one frame: before-update hooks (network receive), the active and
//   persistent scenes' fixed steps, updates, sequences, late updates and destruction,
//   a pending scene change, then the after-frame hooks (network send, drawing).
// A component reaches its client through scene().client().
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/ServiceMap.h"
#include "platform/engine/Time.h"

namespace gb {

class Scene;

struct ClientOptions {
  std::string name = "client";
  std::uint64_t seed = 1;
};

class Client {
 public:
  explicit Client(ClientOptions options = {});
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client();

  const std::string& Name() const { return options_.name; }
  Time& time() { return time_; }
  Random& random() { return random_; }
  Resources& resources() { return resources_; }
  SceneManager& scenes() { return *scenes_; }
  Scene& scene() { return scenes_->Active(); }

  template <class T>
  T& Get() {
    return services_.Get<T>();
  }
  template <class T>
  T* Find() const {
    return services_.Find<T>();
  }
  template <class T>
  T& Install(std::unique_ptr<T> service) {
    return services_.Install<T>(std::move(service));
  }

  enum class FramePhase { BeforeUpdate, AfterFrame };
  int AddFrameHook(FramePhase phase, std::function<void()> hook);
  void RemoveFrameHook(int id);

  void Tick(float delta_time);

  // Grows whenever an object or a component of this client is marked destroyed or an
  // object's layer changes. A system that skips unchanged objects in its per-step pass
  // (the physics world's static colliders) looks at all of them again when it grew.
  std::uint64_t ObjectChanges() const { return objectChanges_; }
  void NoteObjectChange() { ++objectChanges_; }

 private:
  void RunHooks(FramePhase phase);

  ClientOptions options_;
  // Before the scenes: their teardown still counts.
  std::uint64_t objectChanges_ = 0;
  Time time_;
  Random random_;
  Resources resources_;
  // Declared before the scenes so that the backends outlive every OnDestroy.
  ServiceMap<Client> services_;
  std::unique_ptr<SceneManager> scenes_;
  struct Hook {
    FramePhase phase;
    std::function<void()> fn;
  };
  std::map<int, Hook> hooks_;
  int nextHook_ = 1;
};

}  // namespace gb

#include "platform/engine/Client.h"

#include "platform/engine/Scene.h"

namespace gb {

Client::Client(ClientOptions options)
    : options_(std::move(options)),
      random_(options_.seed),
      services_(*this),
      scenes_(std::make_unique<SceneManager>(*this)) {}

Client::~Client() {
  // Scenes first: their OnDestroy hooks may still call the backends.
  scenes_.reset();
  services_.Clear();
}

int Client::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  const int id = nextHook_++;
  hooks_.emplace(id, Hook{phase, std::move(hook)});
  return id;
}

void Client::RemoveFrameHook(int id) { hooks_.erase(id); }

void Client::RunHooks(FramePhase phase) {
  // By id, looked up again after each call: a hook may add or remove hooks.
  for (auto it = hooks_.begin(); it != hooks_.end();) {
    const int id = it->first;
    if (it->second.phase == phase) {
      auto fn = it->second.fn;
      fn();
    }
    it = hooks_.upper_bound(id);
  }
}

void Client::Tick(float delta_time) {
  time_.BeginFrame(delta_time);
  RunHooks(FramePhase::BeforeUpdate);
  Scene& persistent = scenes_->Persistent();
  Scene& active = scenes_->Active();
  active.FixedSteps(time_.DeltaTime());
  persistent.FixedSteps(time_.DeltaTime());
  persistent.RunUpdate();
  active.RunUpdate();
  persistent.RunSequences();
  active.RunSequences();
  persistent.RunLateUpdate();
  active.RunLateUpdate();
  persistent.EndFrame();
  active.EndFrame();
  scenes_->ApplyPendingLoad();
  RunHooks(FramePhase::AfterFrame);
}

}  // namespace gb

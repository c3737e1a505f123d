/*
 * Hands the input, audio and renderer over to the client and ties them to its frame through two
 * hooks. The hook ids live in an object fetched from the client, so a repeated install can take
 * the earlier hooks out before adding its own. The headless variant builds its three backends and
 * then goes through the same general install.
 */
#include "platform/ui/Backends.h"

#include <vector>

#include "platform/audio/HeadlessAudio.h"
#include "platform/engine/Client.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/ui/UiEventSystem.h"

namespace gb {
namespace {

// The frame hooks of the installed backends, so a second install removes the first's.
struct BackendHooks {
  Client* client = nullptr;
  std::vector<int> ids;
  ~BackendHooks() { Clear(); }
  // The client is touched only when there are ids, so clearing a fresh object whose client is
  // still null does nothing.
  void Clear() {
    for (int id : ids) client->RemoveFrameHook(id);
    ids.clear();
  }
};

}  // namespace

void InstallBackends(Client& client, std::unique_ptr<IInput> input, std::unique_ptr<IAudio> audio,
                     std::unique_ptr<IRenderer> renderer) {
  BackendHooks& hooks = client.Get<BackendHooks>();
  hooks.client = &client;
  hooks.Clear();
  client.Install<IInput>(std::move(input));
  client.Install<IAudio>(std::move(audio));
  client.Install<IRenderer>(std::move(renderer));
  client.Get<UiEventSystem>();
  // The hooks capture the client and look each backend up when they run, so they hold no pointer
  // to one that a later install replaces.
  Client* c = &client;
  hooks.ids.push_back(client.AddFrameHook(Client::FramePhase::BeforeUpdate,
                                          [c] { c->Get<UiEventSystem>().Process(c->Get<IInput>()); }));
  hooks.ids.push_back(client.AddFrameHook(Client::FramePhase::AfterFrame, [c] {
    c->Get<IAudio>().Update(c->time().DeltaTime());
    c->Get<IRenderer>().RenderFrame(*c);
    c->Get<IInput>().EndFrame();
  }));
}

HeadlessBackends InstallHeadlessBackends(Client& client) {
  auto input = std::make_unique<ScriptedInput>();
  auto audio = std::make_unique<HeadlessAudio>();
  auto renderer = std::make_unique<HeadlessRenderer>();
  // References are taken before the moves, which leave the unique_ptrs null but do not relocate
  // the objects.
  ScriptedInput& in = *input;
  HeadlessAudio& au = *audio;
  HeadlessRenderer& re = *renderer;
  InstallBackends(client, std::move(input), std::move(audio), std::move(renderer));
  return HeadlessBackends{in, au, re, client.Get<UiEventSystem>()};
}

}  // namespace gb

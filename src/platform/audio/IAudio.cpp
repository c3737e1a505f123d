#include "platform/audio/IAudio.h"

#include <memory>

#include "platform/audio/HeadlessAudio.h"
#include "platform/engine/Client.h"

namespace gb {

IAudio& IAudio::Of(Client& client) {
  if (IAudio* audio = client.Find<IAudio>()) return *audio;
  IAudio& audio = client.Install<IAudio>(std::make_unique<HeadlessAudio>());
  // The hook serves only the backend made here: once another is installed (with hooks of
  // its own), it removes itself.
  Client* c = &client;
  auto id = std::make_shared<int>(0);
  *id = client.AddFrameHook(Client::FramePhase::AfterFrame, [c, id, made = &audio] {
    IAudio* a = c->Find<IAudio>();
    if (a != made) {
      c->RemoveFrameHook(*id);
      return;
    }
    a->Update(c->time().DeltaTime());
  });
  return audio;
}

}  // namespace gb

#include "platform/input/IInput.h"

#include <memory>

#include "platform/engine/Client.h"
#include "platform/input/ScriptedInput.h"

namespace gb {

IInput& IInput::Of(Client& client) {
  if (IInput* input = client.Find<IInput>()) return *input;
  IInput& input = client.Install<IInput>(std::make_unique<ScriptedInput>());
  // The hook serves only the backend made here: once another is installed (with hooks of
  // its own), it removes itself.
  Client* c = &client;
  auto id = std::make_shared<int>(0);
  *id = client.AddFrameHook(Client::FramePhase::AfterFrame, [c, id, made = &input] {
    IInput* a = c->Find<IInput>();
    if (a != made) {
      c->RemoveFrameHook(*id);
      return;
    }
    a->EndFrame();
  });
  return input;
}

}  // namespace gb

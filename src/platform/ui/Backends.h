#pragma once
// Installs the platform backends on a client: input, audio, renderer and the UI event
// system, and the frame hooks that run them:
//   before the updates   the UI event system reads the frame's pointer and typing;
//   after the frame      audio follows its sounds, the renderer draws, input edges clear.
// Installing again replaces the backends and their hooks.
#include <memory>

namespace gb {

class Client;
class ScriptedInput;
class HeadlessAudio;
class HeadlessRenderer;
class UiEventSystem;
class IInput;
class IAudio;
class IRenderer;

struct HeadlessBackends {
  ScriptedInput& input;
  HeadlessAudio& audio;
  HeadlessRenderer& renderer;
  UiEventSystem& ui;
};

// For tests, bots, `gasbound match` and the server's embedded clients: no device is opened.
HeadlessBackends InstallHeadlessBackends(Client& client);

// The general form the window client uses with its own backends.
void InstallBackends(Client& client, std::unique_ptr<IInput> input, std::unique_ptr<IAudio> audio,
                     std::unique_ptr<IRenderer> renderer);

}  // namespace gb

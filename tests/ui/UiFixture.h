#pragma once
// A client with the headless backends and one canvas at the reference resolution.
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Screen.h"
#include "platform/ui/Backends.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiFactory.h"

namespace gb::test {

class UiFixture {
 public:
  UiFixture() : backends(Install(client)), canvas(CreateCanvas(client.scene(), "Canvas")) {}

  Scene& scene() { return client.scene(); }
  GameObject& root() { return canvas.gameObject(); }
  // An element placed by its bottom-left corner in canvas units.
  GameObject& Box(const char* name, Vec2 min, Vec2 size, GameObject* parent = nullptr) {
    return CreateUiElement(scene(), name, parent != nullptr ? *parent : root(), Vec2(0.0f), min, size);
  }

  Client client;
  HeadlessBackends backends;
  Canvas& canvas;

 private:
  static HeadlessBackends Install(Client& c) {
    c.scenes().Register("Ui", [](Scene&) {});
    c.scenes().LoadSceneNow("Ui");
    return InstallHeadlessBackends(c);
  }
};

}  // namespace gb::test

/*
 * Ties each scene name to a callback that builds that scene; the prepare room's callback also
 * copies the client's Options into its PrepareLogic.
 */
#include "content/GameScenes.h"

#include "content/GameRoomScene.h"
#include "content/MainScene.h"
#include "content/PrepareRoomScene.h"
#include "lobby/MainLogic.h"
#include "lobby/PrepareLogic.h"
#include "platform/engine/Client.h"

namespace gb {

GameScenes::Options& GameScenes::Of(Client& client) { return client.Get<Options>(); }

void GameScenes::Register(Client& client) {
  SceneManager& scenes = client.scenes();
  scenes.Register(MainLogic::kSceneName, [](Scene& scene) { MainScene::Build(scene); });
  scenes.Register(PrepareLogic::kSceneName, [&client](Scene& scene) {
    PrepareLogic* logic = PrepareRoomScene::Build(scene);
    // Read when the scene is built, so options changed after Register still count. The callback
    // holds the client by reference.
    const Options& options = Of(client);
    logic->countDownDuration = options.countDownDuration;
    logic->randomSeed = options.randomSeed;
    logic->fixedSeed = options.fixedSeed;
  });
  scenes.Register(GameRoomScene::kName, [](Scene& scene) { GameRoomScene::Build(scene); });
}

}  // namespace gb

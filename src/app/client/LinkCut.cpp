/*
 * Times one cut per match by watching the current scene and its game clock.
 */
#include "app/client/LinkCut.h"

#include "app/client/GameClient.h"
#include "content/GameRoomScene.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"

namespace gb {

bool LinkCut::Step(GameClient& game) {
  if (seconds_ <= 0.0) return false;
  Client& client = game.client();
  if (game.SceneName() != GameRoomScene::kName) {
    // Forgotten between matches, so a new scene at the same address still counts as new.
    match_ = nullptr;
    return false;
  }
  if (&client.scene() != match_) {
    match_ = &client.scene();
    start_ = client.time().GameTime();
    cut_ = false;
  }
  // With at_ 30 and a scene first seen at 12, the cut is due at game time 42.
  if (cut_ || client.time().GameTime() - start_ < at_) return false;
  // NetClient logs the cut as a warning, which the terminal shows.
  cut_ = game.net().DropLink(seconds_);
  return cut_;
}

}  // namespace gb

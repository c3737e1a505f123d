#pragma once
// BotPerception: fills a bot's BotView from its own client's scene, as the person at that
// client would see it: its own character with its HUD values, the characters, monsters and
// pickups within view range (the top-down screen shows them through walls, so a bot sees
// them too; whether a shot would pass is `clearShot`, a ray against walls and props), the
// rooms with the danger state this client was told, and this client's danger circle.
// Nothing is read from another client or the server.
#include <vector>

#include "bots/BotView.h"
#include "platform/engine/Ref.h"

namespace gb {

class Actor;
class GameRoomLogic;
class Scene;

class BotPerception {
 public:
  // Fills `view` for the match in `scene`; false (and a dead view) outside a match or
  // before the bot's character exists.
  bool Fill(Scene& scene, BotView& view);

 private:
  void FillSelf(const Actor& self, BotView& view) const;
  void FillRooms(GameRoomLogic& logic, BotView& view);
  void FillCharacters(Scene& scene, const Actor& self, BotView& view) const;
  void FillMonsters(Scene& scene, BotView& view) const;
  void FillItems(Scene& scene, BotView& view) const;
  bool ClearShot(Scene& scene, const Vec3& from, const Vec3& to) const;

  const Scene* roomsOf_ = nullptr;
  std::vector<BotView::Room> rooms_;
};

}  // namespace gb

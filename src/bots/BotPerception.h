#pragma once
// BotPerception: fills a bot's BotView from its own client's scene, as the person at that
// client would see it: its own character with its HUD values, the characters, monsters and
// pickups within view range (the top-down screen shows them through walls, so a bot sees
// them too; whether a shot would pass is `clearShot`, a ray against walls and props), the
// shots in flight within view range, the rooms with the danger state this client was
// told, and this client's danger circle.
// Nothing is read from another client or the server.
#include <vector>

#include "bots/BotView.h"
#include "platform/engine/Ref.h"

namespace gb {

class Actor;
class GameUI;
class MonsterProjectileBullet;
class PooledBullet;
class GameRoomLogic;
class Item;
class Mob;
class Scene;

class BotPerception {
 public:
  // Fills `view` for the match of `logic`; false (and a dead view) before the bot's
  // character exists.
  bool Fill(GameRoomLogic& logic, BotView& view);
  // Forgets what it took from the last scene (a new scene may reuse its address).
  void Reset();

 private:
  void FillSelf(const Actor& self, BotView& view) const;
  void FillRooms(GameRoomLogic& logic, BotView& view);
  void FillCharacters(Scene& scene, const Actor& self, BotView& view) const;
  void FillMonsters(Scene& scene, BotView& view) const;
  void FillItems(Scene& scene, BotView& view) const;
  void FillShots(BotView& view) const;
  void FillHud(const GameUI* hud, BotView& view) const;
  bool ClearShot(Scene& scene, const Vec3& from, const Vec3& to) const;

  // Searching the scene for pickups and monsters is the dearest part of a look around;
  // the lists are taken afresh every kListSeconds, their objects read every frame.
  static constexpr double kListSeconds = 0.2;
  void RefreshLists(Scene& scene, double now);

  const Scene* roomsOf_ = nullptr;
  std::vector<BotView::Room> rooms_;
  // When each room (same order) was first seen warned; negative while it is not.
  std::vector<double> warnedAt_;
  const Scene* listsOf_ = nullptr;
  double listsAt_ = -1.0;
  std::vector<Ref<Item>> items_;
  std::vector<Ref<Mob>> mobs_;
  // Every projectile object of the scene, in flight or waiting in its pool.
  std::vector<Ref<PooledBullet>> shots_;
  std::vector<Ref<MonsterProjectileBullet>> monsterShots_;
  // When its character came into the match of roomsOf_ (the drop); negative before.
  double dropAt_ = -1.0;
};

}  // namespace gb

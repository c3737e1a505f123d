/*
 * Builds one bot's picture of the match on each call, starting from a blank view and filling it
 * from the scene, the zone and the HUD. Rooms come first, then the bot's own character, and only a
 * living character goes on to look at others, monsters, pickups, shots and the HUD. The later
 * steps measure range from the position the self step wrote, and the HUD step reads the pickups
 * already gathered. Between calls it keeps the room places, warning times, object lists and the
 * drop time, tied to the scene they came from.
 */
#include "bots/BotPerception.h"

#include <algorithm>

#include "bots/BotTraits.h"
#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "hud/GameUI.h"
#include "hud/GameUIGunPanel.h"
#include "hud/GameUIGunPanelItem.h"
#include "hud/GameUIRightBottomPanel.h"
#include "match/GameRoomLogic.h"
#include "monsters/Mob.h"
#include "monsters/MonsterProjectileBullet.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelRoom.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Button.h"
#include "rules/GameLayers.h"
#include "rules/RoomTile.h"
#include "weapons/Gun.h"
#include "weapons/Item.h"
#include "weapons/PooledBullet.h"

namespace gb {
namespace {

constexpr float kEyeHeight = 1.0f;
// Start of the monster keys, -67108864, far below zero so that they stay apart from player
// numbers.
constexpr int kMonsterKeyBase = -(1 << 26);

// Height is left out, so view range and pickup distance are measured on the floor plan only.
float FlatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Danger is asked first, so it wins should a tile answer yes to both questions.
BotView::Room::State StateOf(const RoomTile& tile) {
  if (tile.IsDanger()) return BotView::Room::State::Danger;
  if (tile.IsPreDanger()) return BotView::Room::State::PreDanger;
  return BotView::Room::State::Normal;
}

// The room's floor area: the generated room's size, or the trigger volume of a room
// placed by hand.
void Extent(const RoomTile& tile, BotView::Room& room) {
  // A tile with neither component keeps its object's position and the view's default half extent
  // of 6 by 6.
  const GameObject& object = tile.gameObject();
  room.center = object.transform().Position();
  if (const auto* level_room = object.GetComponent<LevelRoom>()) {
    room.center = level_room->Center();
    // The second component holds world z: a room 14 wide in x and 10 in z gives (7, 5).
    room.halfExtent = Vec2(level_room->size.x, level_room->size.z) * 0.5f;
  } else if (const auto* box = object.GetComponent<BoxCollider>()) {
    room.center = object.transform().Position() + box->center;
    room.halfExtent = Vec2(box->size.x, box->size.z) * 0.5f;
  }
  // The height comes from the object in every case, whatever the centre of the volume is.
  room.center.y = object.transform().Position().y;
}

}  // namespace

// Both caches compare scene pointers, so nulling them makes the next Fill rebuild rooms and lists
// even if the new scene sits at the old address.
void BotPerception::Reset() {
  roomsOf_ = nullptr;
  rooms_.clear();
  warnedAt_.clear();
  listsOf_ = nullptr;
  listsAt_ = -1.0;
  items_.clear();
  mobs_.clear();
  shots_.clear();
  monsterShots_.clear();
  dropAt_ = -1.0;
}

// True with `alive` false means the character exists but is dead; the view then holds the rooms
// and its own values, but no enemies, items or shots.
bool BotPerception::Fill(GameRoomLogic& logic, BotView& view) {
  view = BotView{};
  Scene& scene = logic.scene();
  view.time = scene.client().time().GameTime();
  Actor* self = logic.local.actor.get();
  // Runs before the check for a character, so rooms are known even without one, and before the
  // drop is stamped below, because a new scene clears the old drop time in here.
  FillRooms(logic, view);
  if (self == nullptr) return false;
  // Stamped on the first call that finds the character: found at 12.0, a call at 15.5 gives a
  // match time of 3.5.
  if (dropAt_ < 0.0) dropAt_ = view.time;
  view.matchTime = static_cast<float>(view.time - dropAt_);
  FillSelf(*self, view);
  if (!view.alive) return true;
  RefreshLists(scene, view.time);
  FillCharacters(scene, *self, view);
  FillMonsters(scene, view);
  FillItems(scene, view);
  FillShots(view);
  FillHud(logic.links.gameUI.get(), view);
  return true;
}

void BotPerception::FillSelf(const Actor& self, BotView& view) const {
  view.alive = !self.Died();
  view.selfId = self.OwnerId();
  view.position = self.transform().Position();
  view.hp = self.hp;
  view.maxHP = self.maxHP;
  view.firstAid = self.firstAid;
  view.rolling = self.rolling;
  if (self.currentRoom) view.currentRoom = self.currentRoom->tileID;
  // The weapon panel: each slot's weapon and ammunition, the current one's clip.
  for (std::size_t i = 0; i < self.guns.size(); ++i) {
    const Gun* gun = self.guns[i].get();
    // An empty slot keeps the zeros of the fresh view, which the brain reads as no weapon.
    if (gun == nullptr) continue;
    view.slotGuns[i] = gun->gunID;
    // Clip and reserve together, so 12 in the clip and 30 spare show as 42; infinite ammunition
    // shows a fixed figure instead.
    view.slotAmmo[i] = gun->infiniteAmmo ? Gun::kInfiniteReserveShown : gun->ClipRemain() + gun->AmmoRemain();
  }
  // A negative index is shown as slot 0, which keeps the value usable as an array index.
  view.currentSlot = std::max(0, self.currentGunIndex);
  if (const Gun* gun = self.CurrentGun()) {
    view.clip = gun->ClipRemain();
    view.clipSize = gun->clipSize;
    view.reserve = gun->infiniteAmmo ? Gun::kInfiniteReserveShown : gun->AmmoRemain();
    view.reloading = gun->Reloading();
  }
}

void BotPerception::FillRooms(GameRoomLogic& logic, BotView& view) {
  // The rooms' places do not change during a match; their states do.
  if (roomsOf_ != &logic.scene() || rooms_.size() != logic.zone.tiles.size()) {
    // Only another scene restarts the drop time; a changed number of tiles rebuilds the rooms but
    // the match goes on.
    if (roomsOf_ != &logic.scene()) dropAt_ = -1.0;
    roomsOf_ = &logic.scene();
    rooms_.clear();
    for (const Ref<RoomTile>& ref : logic.zone.tiles) {
      if (!ref) continue;
      BotView::Room room;
      room.tileID = ref->tileID;
      room.distanceToDangerCenter = ref->distanceToDangerCenter;
      Extent(*ref, room);
      rooms_.push_back(room);
    }
    warnedAt_.assign(rooms_.size(), -1.0);
  }
  // State and warning time are written into this copy, so the cached rooms keep Normal and 0 as
  // the starting point for each call.
  view.rooms = rooms_;
  std::size_t i = 0;
  for (const Ref<RoomTile>& ref : logic.zone.tiles) {
    if (!ref) continue;
    if (i >= view.rooms.size()) break;
    BotView::Room& room = view.rooms[i];
    room.state = StateOf(*ref);
    if (room.state == BotView::Room::State::PreDanger) {
      // Counts from the first look that found the warning: seen first at 40.0, the room reads 3.5
      // at 43.5.
      if (warnedAt_[i] < 0.0) warnedAt_[i] = view.time;
      room.warnedFor = static_cast<float>(view.time - warnedAt_[i]);
    }
    ++i;
  }
  view.dangerCenter = logic.zone.center;
  view.dangerRadius = logic.zone.radius;
  view.dangerSpeed = logic.zone.decreaseSpeed;
  view.livePlayers = logic.roster.liveCount;
}

// Characters behind walls are listed too, with `clearShot` false; only distance, death or
// destruction leaves one out.
void BotPerception::FillCharacters(Scene& scene, const Actor& self, BotView& view) const {
  for (const auto& [number, ref] : ActorManager::Instance(scene).actorList) {
    const Actor* other = ref.get();
    if (other == nullptr || other == &self || other->Died() || other->IsDestroyed()) continue;
    const Vec3 at = other->transform().Position();
    if (FlatDistance(at, view.position) > BotTraits::kViewRange) continue;
    BotView::Seen seen;
    seen.id = number;
    seen.position = at;
    seen.hp = other->hp;
    seen.clearShot = ClearShot(scene, view.position, at);
    view.enemies.push_back(seen);
  }
}

void BotPerception::RefreshLists(Scene& scene, double now) {
  // The last condition catches a clock that has gone backwards, which would otherwise keep old
  // lists until it caught up. With lists taken at 10.0, a call at 10.1 keeps them and one at 10.3
  // searches again.
  if (listsOf_ == &scene && now - listsAt_ < kListSeconds && now >= listsAt_) return;
  listsOf_ = &scene;
  listsAt_ = now;
  items_.clear();
  for (Item* item : scene.FindComponents<Item>()) items_.emplace_back(item);
  mobs_.clear();
  for (Mob* mob : scene.FindComponents<Mob>()) mobs_.emplace_back(mob);
  // Pooled shots wait inactive between flights: the list holds them all.
  shots_.clear();
  // Without `true`, a shot leaving its pool just after a search would stay unseen until the next
  // one.
  for (PooledBullet* shot : scene.FindComponents<PooledBullet>(true)) shots_.emplace_back(shot);
  monsterShots_.clear();
  for (MonsterProjectileBullet* shot : scene.FindComponents<MonsterProjectileBullet>(true)) {
    monsterShots_.emplace_back(shot);
  }
}

void BotPerception::FillMonsters(Scene& scene, BotView& view) const {
  for (const Ref<Mob>& ref : mobs_) {
    const Mob* mob = ref.get();
    // The list may be up to kListSeconds old, so each entry is checked again for being gone, dead
    // or switched off.
    if (mob == nullptr || mob->IsDestroyed() || mob->Died() || !mob->gameObject().ActiveInHierarchy()) continue;
    const Vec3 at = mob->transform().Position();
    if (FlatDistance(at, view.position) > BotTraits::kViewRange) continue;
    BotView::Seen seen;
    // Monsters share their monsterID; the brain tells them apart by their network view.
    seen.id = mob->netView != nullptr ? kMonsterKeyBase - static_cast<int>(mob->netView->ViewId() & 0xffffffu)
                                      : mob->monsterID;
    seen.monster = true;
    seen.position = at;
    seen.hp = mob->hp;
    seen.clearShot = ClearShot(scene, view.position, at);
    view.enemies.push_back(seen);
  }
}

// What the HUD shows: the action buttons' cool-downs, and the replace button that comes up
// while the character stands on a weapon it has no free slot for.
void BotPerception::FillHud(const GameUI* hud, BotView& view) const {
  // Without a HUD the view's defaults stand: both actions ready and no replace offer.
  if (hud == nullptr) return;
  if (const GameUIRightBottomPanel* actions = hud->rightBottomPanel.get()) {
    view.rollReady = !actions->RollCoolingDown();
    view.firstAidReady = !actions->FirstAidCoolingDown();
  }
  const GameUIGunPanel* guns = hud->gunPanel.get();
  const GameUIGunPanelItem* slot1 = guns != nullptr ? guns->Item(1) : nullptr;
  if (slot1 == nullptr || !slot1->replaceButton || !slot1->replaceButton->gameObject().ActiveInHierarchy()) return;
  // The weapon under its feet: the nearest weapon pickup it does not hold.
  float best = 1.5f;
  // The choice goes by distance alone, within 1.5 units: of weapons at 1.2 and 0.8 the second is
  // offered, and with none nearer than 1.5 the offer stays 0 although the button shows.
  for (const BotView::SeenItem& item : view.items) {
    if (item.kind != BotView::SeenItem::Kind::Weapon) continue;
    const float d = FlatDistance(item.position, view.position);
    if (d < best) {
      best = d;
      view.replaceOffer = item.itemID;
    }
  }
}

void BotPerception::FillItems(Scene& scene, BotView& view) const {
  for (const Ref<Item>& ref : items_) {
    const Item* item = ref.get();
    if (item == nullptr || item->IsDestroyed() || !item->gameObject().ActiveInHierarchy()) continue;
    const Vec3 at = item->transform().Position();
    if (FlatDistance(at, view.position) > BotTraits::kViewRange) continue;
    BotView::SeenItem seen;
    seen.position = at;
    seen.itemID = item->itemID;
    if (item->itemType == Item::Weapon) {
      seen.kind = BotView::SeenItem::Kind::Weapon;
    } else if (item->itemType == Item::Consumable && item->itemID == Item::AmmoBox) {
      seen.kind = BotView::SeenItem::Kind::Ammo;
    } else if (item->itemType == Item::Usable && item->itemID == Item::FirstAid) {
      seen.kind = BotView::SeenItem::Kind::FirstAid;
    } else {
      // Other consumables and usables have no kind in the view, so the brain never hears of them.
      continue;
    }
    view.items.push_back(seen);
  }
}

void BotPerception::FillShots(BotView& view) const {
  auto add = [&view](const Bullet& shot, float speed) {
    const Vec3 at = shot.transform().Position();
    if (FlatDistance(at, view.position) > BotTraits::kViewRange) return;
    const Vec3 forward = shot.transform().Forward();
    BotView::SeenShot seen;
    seen.position = at;
    // Forward (0.6, 0, 0.8) at speed 20 gives (12, 16); a shot that is tilted up or down gets a
    // smaller floor speed.
    seen.velocity = Vec2(forward.x, forward.z) * speed;
    seen.own = shot.playerID == view.selfId;
    view.shots.push_back(seen);
  };
  for (const Ref<PooledBullet>& ref : shots_) {
    const PooledBullet* shot = ref.get();
    if (shot != nullptr && !shot->IsDestroyed() && shot->gameObject().ActiveInHierarchy()) add(*shot, shot->flySpeed);
  }
  for (const Ref<MonsterProjectileBullet>& ref : monsterShots_) {
    const MonsterProjectileBullet* shot = ref.get();
    // An active object is not enough for a monster's projectile; it must also report that it is in
    // flight.
    if (shot != nullptr && !shot->IsDestroyed() && shot->gameObject().ActiveInHierarchy() && shot->InFlight()) {
      add(*shot, shot->flySpeed);
    }
  }
}

// Casts a level ray at eye height over the floor distance, ignoring the target's height. From (0,
// 0, 0) to (3, 2, 4) it starts at (0, 1, 0) and runs 5 units along (0.6, 0, 0.8).
bool BotPerception::ClearShot(Scene& scene, const Vec3& from, const Vec3& to) const {
  const Vec3 eye(from.x, from.y + kEyeHeight, from.z);
  Vec3 d(to.x - from.x, 0.0f, to.z - from.z);
  const float len = glm::length(d);
  // Points this close leave no direction to cast in, and the division below would be by almost
  // zero.
  if (len < 1e-3f) return true;
  RaycastHit hit;
  // Only walls and props are in the mask, so characters and monsters standing between do not block
  // the shot.
  const LayerBits blockers = LayerMask::Bit(layers::kWall) | LayerMask::Bit(layers::kProp);
  return !PhysicsWorld::Of(scene).Raycast(eye, d / len, hit, len, blockers);
}

}  // namespace gb

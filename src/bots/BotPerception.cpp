#include "bots/BotPerception.h"

#include <algorithm>

#include "bots/BotTraits.h"
#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "match/GameRoomLogic.h"
#include "match/RoomTile.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelRoom.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "weapons/Gun.h"
#include "weapons/Item.h"

namespace gb {
namespace {

constexpr float kEyeHeight = 1.0f;

float FlatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

BotView::Room::State StateOf(const RoomTile& tile) {
  if (tile.IsDanger()) return BotView::Room::State::Danger;
  if (tile.IsPreDanger()) return BotView::Room::State::PreDanger;
  return BotView::Room::State::Normal;
}

// The room's floor area: the generated room's size, or the trigger volume of a room
// placed by hand.
void Extent(const RoomTile& tile, BotView::Room& room) {
  const GameObject& object = tile.gameObject();
  room.center = object.transform().Position();
  if (const auto* level_room = object.GetComponent<LevelRoom>()) {
    room.center = level_room->Center();
    room.halfExtent = Vec2(level_room->size.x, level_room->size.z) * 0.5f;
  } else if (const auto* box = object.GetComponent<BoxCollider>()) {
    room.center = object.transform().Position() + box->center;
    room.halfExtent = Vec2(box->size.x, box->size.z) * 0.5f;
  }
  room.center.y = object.transform().Position().y;
}

}  // namespace

bool BotPerception::Fill(Scene& scene, BotView& view) {
  view = BotView{};
  view.time = scene.client().time().GameTime();
  GameRoomLogic* logic = scene.FindComponent<GameRoomLogic>();
  if (logic == nullptr) return false;
  Actor* self = logic->localPlayer.get();
  FillRooms(*logic, view);
  if (self == nullptr) return false;
  FillSelf(*self, view);
  if (!view.alive) return true;
  FillCharacters(scene, *self, view);
  FillMonsters(scene, view);
  FillItems(scene, view);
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
    if (gun == nullptr) continue;
    view.slotGuns[i] = gun->gunID;
    view.slotAmmo[i] = gun->infiniteAmmo ? Gun::kInfiniteReserveShown : gun->ClipRemain() + gun->AmmoRemain();
  }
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
  if (roomsOf_ != &logic.scene() || rooms_.size() != logic.roomTiles.size()) {
    roomsOf_ = &logic.scene();
    rooms_.clear();
    for (const Ref<RoomTile>& ref : logic.roomTiles) {
      if (!ref) continue;
      BotView::Room room;
      room.tileID = ref->tileID;
      room.distanceToDangerCenter = ref->distanceToDangerCenter;
      Extent(*ref, room);
      rooms_.push_back(room);
    }
  }
  view.rooms = rooms_;
  std::size_t i = 0;
  for (const Ref<RoomTile>& ref : logic.roomTiles) {
    if (!ref) continue;
    if (i < view.rooms.size()) view.rooms[i++].state = StateOf(*ref);
  }
  view.dangerCenter = logic.roomDangerCenter;
  view.dangerRadius = logic.roomDangerRadius;
  view.dangerSpeed = logic.roomDangerRadiusDecreaseSpeed;
}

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

void BotPerception::FillMonsters(Scene& scene, BotView& view) const {}

void BotPerception::FillItems(Scene& scene, BotView& view) const {
  for (const Item* item : scene.FindComponents<Item>()) {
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
      continue;
    }
    view.items.push_back(seen);
  }
}

bool BotPerception::ClearShot(Scene& scene, const Vec3& from, const Vec3& to) const {
  const Vec3 eye(from.x, from.y + kEyeHeight, from.z);
  Vec3 d(to.x - from.x, 0.0f, to.z - from.z);
  const float len = glm::length(d);
  if (len < 1e-3f) return true;
  RaycastHit hit;
  const LayerBits blockers = LayerMask::Bit(layers::kWall) | LayerMask::Bit(layers::kProp);
  return !PhysicsWorld::Of(scene).Raycast(eye, d / len, hit, len, blockers);
}

}  // namespace gb

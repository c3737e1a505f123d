#include "characters/Player.h"

#include <algorithm>
#include <cmath>

#include "characters/Actor.h"
#include "characters/GameInput.h"
#include "common/ConstData.h"
#include "common/KillerId.h"
#include "data/MathExt.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/IAudio.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/input/IInput.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/net/TransformSync.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "rules/Damage.h"
#include "rules/GameLayers.h"
#include "rules/RoomTile.h"
#include "weapons/Item.h"

namespace gb {
namespace {

using Axis = GameInput::InputAxis;

bool InDeadZone(float v) { return MathExt::AlmostZero(v, Player::kAxisDeadZone); }

}  // namespace

void Player::Awake() {
  actor = gameObject().GetComponent<Actor>();
  // The local character is where the game is heard.
  if (gameObject().GetComponent<AudioListener>() == nullptr) gameObject().AddComponent<AudioListener>();
}

void Player::Start() {
  characterController = gameObject().GetComponent<CharacterController>();
  animator = gameObject().GetComponent<Animator>();
  transformView = gameObject().GetComponent<TransformSync>();
  // Only the local character's marker is ever shown.
  if (actor == nullptr) return;
  if (actor->minimapIndicator) actor->minimapIndicator->SetActive(true);
  if (takeDefaultGun) actor->GetGun(0, actor->defaultGunID, kDefaultGunAmmo);
}

Vec2 Player::MoveInput() const {
  const IInput& engine = IInput::Of(client());
  const GameInput& input = GameInput::Of(client());
  return Vec2(engine.GetAxis("Horizontal") + input.GetAxis(Axis::MoveX),
              engine.GetAxis("Vertical") + input.GetAxis(Axis::MoveY));
}

void Player::Update() {
  if (actor == nullptr) return;
  if (stepOnGunId_ != 0 && !stepOnItem) StepOff();
  if (actor->Died()) {
    ApplySynchronizedValues();
    return;
  }
  const float dt = client().time().DeltaTime();
  if (actor->rolling) {
    UpdateRoll(dt);
  } else {
    UpdateWalk(dt);
  }
  ApplySynchronizedValues();
  ApplyLevelRules();
}

void Player::UpdateRoll(float dt) {
  rollingTimer -= dt;
  // The roll still moves in the frame it ends.
  if (rollingTimer <= 0.0f) actor->RollStop();
  SetRun(0.0f, std::clamp(glm::length(rollingDir), 0.0f, 1.0f));
  movement = Vec3(rollingDir.x * actor->rollSpeed, 0.0f, rollingDir.y * actor->rollSpeed);
  if (characterController != nullptr) characterController->Move(movement * dt);
}

void Player::UpdateWalk(float dt) {
  const Vec2 move = MoveInput();
  const GameInput& input = GameInput::Of(client());
  const float ax = input.GetAxis(Axis::AimX);
  const float ay = input.GetAxis(Axis::AimY);
  const float m = std::clamp(glm::length(move), 0.0f, 1.0f);
  const Vec3 here = transform().Position();
  if (InDeadZone(ax) && InDeadZone(ay)) {
    SetRun(0.0f, m);
    // Not aiming: the character faces where it walks.
    if (!(InDeadZone(move.x) && InDeadZone(move.y))) transform().LookAt(here + Vec3(move.x, 0.0f, move.y));
    actor->TriggerUp();
  } else {
    // The walk blends relative to the facing: forward when walking where it aims,
    // sideways when strafing, backwards when walking away from the aim.
    const float alpha = std::atan2(move.y, move.x);
    const float beta = std::atan2(ay, ax);
    SetRun(-m * std::sin(alpha - beta), m * std::cos(alpha - beta));
    transform().LookAt(here + Vec3(ax, 0.0f, ay));
    // Aiming fires, for as long as the aim axes are outside the dead zone.
    actor->TriggerDown();
    actor->Aim(Vec3(ax, 0.0f, ay));
  }
  movement = Vec3(move.x * actor->runSpeed, 0.0f, move.y * actor->runSpeed);
  if (characterController != nullptr) {
    characterController->Move(movement * dt + Vec3(0.0f, -kGravityPull, 0.0f) * dt);
  }
}

void Player::SetRun(float x, float y) {
  if (animator == nullptr) return;
  animator->SetFloat("RunX", x);
  animator->SetFloat("RunY", y);
}

void Player::ApplySynchronizedValues() {
  if (transformView == nullptr) return;
  transformView->SetSynchronizedValues(actor != nullptr && actor->Died() ? Vec3(0.0f) : movement, 0.0f);
}

void Player::ApplyLevelRules() {
  // At most one gas hit a frame; time outside dangerous rooms neither adds nor resets the
  // remainder, which carries over to the next dangerous room.
  if (stayInDangerRoom) {
    timeStayInDangerRoom += client().time().DeltaTime();
    if (timeStayInDangerRoom >= ConstData::RoomDangerInterval) {
      HurtByLevel(ConstData::RoomDangerDamage, DamageType::Gas, DamageCause::Gas, KillerId::Gas);
      timeStayInDangerRoom -= ConstData::RoomDangerInterval;
    }
  }
  stayInDangerRoom = false;
  if (transform().Position().y < kFallLimit) {
    HurtByLevel(kFallDamage, DamageType::Normal, DamageCause::Fall, KillerId::Fall);
  }
}

void Player::HurtByLevel(float amount, DamageType type, DamageCause cause, int attacker) {
  DamageRequest hit;
  hit.target = actor;
  hit.inflictor = this;
  hit.attacker = attacker;
  hit.amount = amount;
  hit.type = type;
  hit.cause = cause;
  Damage::Inflict(client(), hit);
}

bool Player::Roll() {
  if (actor == nullptr || actor->rolling) return false;
  const Vec2 move = MoveInput();
  if (InDeadZone(move.x) && InDeadZone(move.y)) return false;
  // Not normalised: the roll is as fast as the stick is pushed.
  rollingDir = move;
  actor->RollStart(actor->rollDuration);
  rollingTimer = actor->rollDuration;
  return true;
}

void Player::SwitchGun(int idx) {
  if (actor != nullptr) actor->SwitchGun(idx);
}

void Player::ReplaceGun(int idx) {
  Item* item = stepOnItem.get();
  if (item == nullptr || actor == nullptr) return;
  actor->GetGun(idx, item->itemID, item->AmmoCount().value_or(0));
  CollectItem(*item);
  StepOff();
}

void Player::StepOff() {
  const int gun_id = stepOnGunId_;
  stepOnItem.reset();
  stepOnGunId_ = 0;
  stepOnOffWeaponAction.Raise(gun_id, false);
}

void Player::OnTriggerEnter(Collider& other) {
  GameObject& object = other.gameObject();
  if (object.Layer() != layers::kItem || actor == nullptr) return;
  if (Item* item = object.GetComponent<Item>()) PickUp(*item);
}

void Player::PickUp(Item& item) {
  bool success = false;
  switch (item.itemType) {
    case Item::Usable:
      if (item.itemID == Item::FirstAid) {
        if (auto count = item.ItemCount()) success = actor->GetFirstAid(*count);
      }
      break;
    case Item::Consumable:
      if (item.itemID == Item::AmmoBox) {
        if (auto ammo = item.AmmoCount()) success = actor->FillAmmo(*ammo);
      }
      break;
    case Item::Weapon: {
      const std::optional<int> ammo = item.AmmoCount();
      if (!ammo) break;  // a pickup without an amount gives nothing
      if (const int held = actor->HasGun(item.itemID); held >= 0) {
        success = actor->FillAmmo(held, *ammo);
      } else if (const int free = actor->GetFreeGunSlot(); free >= 0) {
        actor->GetGun(free, item.itemID, *ammo);
        success = true;
      } else {
        // Every slot is full: the HUD offers a replacement while the character stays.
        stepOnItem = Ref<Item>(&item);
        stepOnGunId_ = item.itemID;
        stepOnOffWeaponAction.Raise(item.itemID, true);
      }
      break;
    }
    default: break;
  }
  // A pickup that cannot be used stays and can be touched again later.
  if (success) CollectItem(item);
}

void Player::CollectItem(Item& item) {
  NetClient& net = client().Get<NetClient>();
  // Any client may take a room object for itself, and only the controller may destroy it.
  if (item.netView != nullptr && item.netView->OwnerNumber() != net.LocalNumber() && net.InRoom()) {
    item.netView->TransferOwnership(net.LocalNumber());
  }
  const Vec3 at = item.transform().Position();
  net.Destroy(&item.gameObject());
  IAudio::Of(client()).Play("CollectItem", at);
}

void Player::OnTriggerExit(Collider& other) {
  Item* item = stepOnItem.get();
  if (item == nullptr || &other.gameObject() != &item->gameObject()) return;
  StepOff();
}

void Player::OnTriggerStay(Collider& other) {
  GameObject& object = other.gameObject();
  if (object.Layer() != layers::kRoomTile) return;
  RoomTile* tile = object.GetComponent<RoomTile>();
  if (tile == nullptr) return;
  // The monsters of the room the character stands in take it as their target.
  tile->characterStays.Raise(gameObject());
  if (tile->IsDanger()) stayInDangerRoom = true;
}

}  // namespace gb

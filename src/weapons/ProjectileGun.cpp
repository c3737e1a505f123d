#include "weapons/ProjectileGun.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "common/Log.h"
#include "data/CacheManager.h"
#include "data/CacheObject.h"
#include "data/CoreDataManager.h"
#include "platform/audio/IAudio.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/CharacterController.h"
#include "rules/HitAuthority.h"
#include "rules/RemoteCalls.h"
#include "weapons/GrenadeBullet.h"
#include "weapons/GunHolder.h"

namespace gb {

namespace {

constexpr int kMuzzleFlashId = 2002;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 TurnAboutUp(const Vec3& dir, float degrees) {
  return glm::angleAxis(glm::radians(degrees), Vec3(0.0f, 1.0f, 0.0f)) * dir;
}

}  // namespace

void ProjectileGun::Awake() {
  NetworkView* view = gameObject().GetComponent<NetworkView>();
  if (view != nullptr) view->Register<calls::gun::FireProjectile>(this, &ProjectileGun::RPCFireProjectile);
}

void ProjectileGun::Start() {
  fireInterval = fireRate > 0.0f ? 1.0f / fireRate : 0.0f;
  if (!ammoRestored) {
    clipRemain = std::min(ammoRemain, clipSize);
    if (!infiniteAmmo) ammoRemain -= clipRemain;
  }
  AmmoCountChanged();
}

void ProjectileGun::OnEnable() {
  // Only noted here: the hierarchy is being switched on, not a time to move objects.
  staleFlashes_.clear();
  for (Transform* child : Muzzle().transform().Children()) {
    if (auto* pooled = child->gameObject().GetComponent<CacheObject>()) staleFlashes_.emplace_back(pooled);
  }
  if (reloadTimer <= 0.0f) return;
  reloadTimer = reloadDuration;
  ReloadStartDelegate.Raise(reloadDuration);
}

void ProjectileGun::Update() {
  const float dt = client().time().DeltaTime();
  if (!staleFlashes_.empty()) ReturnStaleFlashes();
  if (fireAnimTimer > 0.0f) {
    fireAnimTimer -= dt;
    if (fireAnimTimer <= 0.0f) FireStopDelegate.Raise();
  }
  if (reloadTimer > 0.0f) {
    reloadTimer -= dt;
    const bool completed = reloadTimer <= 0.0f;
    if (completed) {
      // The rounds left in the clip go back first, so a reload loses none.
      ammoRemain += clipRemain;
      clipRemain = std::min(ammoRemain, clipSize);
      if (!infiniteAmmo) ammoRemain -= clipRemain;
      AmmoCountChanged();
      fireTimer = 0.0f;
    }
    ReloadProgressDelegate.Raise((reloadDuration - reloadTimer) / reloadDuration, completed);
  } else if (fireTimer > 0.0f) {
    fireTimer -= dt;
  }
  // A trigger left down by the frame its holder died in fires no more.
  if (triggerDown && Owner() != nullptr && Owner()->Died()) CancelFire();
  if (triggerDown && reloadTimer <= 0.0f && fireTimer <= 0.0f) FireShot(aimDirection);
}

void ProjectileGun::FireShot(const Vec3& dir) {
  if (clipRemain <= 0) {
    Reload();
    return;
  }
  fireTimer = fireInterval;
  shotSource_ = ShotSource();
  clipRemain -= 1;
  AmmoCountChanged();
  FireStartDelegate.Raise();
  fireAnimTimer = fireAnimationDuration;
  if (clipRemain <= 0) Reload();  // the shot that empties the clip still goes out

  if (fireCount > 1 && fireDuration > 0.0f) {
    // A burst: the first projectile now, the others one step apart; the direction is the
    // one of the shot. The sequence ends with the gun's object.
    const float step = fireDuration / static_cast<float>(fireCount);
    LaunchProjectile(dir);
    SendNow();
    const Ref<ProjectileGun> self(this);
    auto left = std::make_shared<int>(fireCount - 1);
    // The burst's projectiles all belong to the shot fired now; the rest of a burst dies
    // with its shooter.
    const HitSource source = shotSource_;
    scene().StartSequence(gameObject(), step, [self, dir, step, left, source]() -> float {
      if (!self || *left <= 0 || (self->Owner() != nullptr && self->Owner()->Died())) return -1.0f;
      self->shotSource_ = source;
      self->LaunchProjectile(dir);
      self->SendNow();
      --*left;
      return step;
    });
    return;
  }
  for (int i = 0; i < fireCount; ++i) LaunchProjectile(dir);
  SendNow();
}

void ProjectileGun::LaunchProjectile(const Vec3& dir) {
  const float angle = client().random().Range(-aimSpread, aimSpread);
  const Vec3 shot = TurnAboutUp(dir, angle);
  const Vec3 from = Muzzle().transform().Position();
  switch (bulletType) {
    case Bullet::BulletType::Projectile:
      if (netView != nullptr) {
        netView->Send<calls::gun::FireProjectile>(RpcTarget::All, bulletID, bulletDamage, from, shot);
      } else {
        RPCFireProjectile(bulletID, bulletDamage, from, shot);
      }
      break;
    case Bullet::BulletType::Grenade: LaunchGrenade(from, shot); break;
    case Bullet::BulletType::Laser: break;  // a projectile gun set up as a laser uses rounds and launches nothing
  }
}

void ProjectileGun::LaunchGrenade(const Vec3& pos, const Vec3& dir) {
  const std::optional<std::string> resource = CoreDataManager::Tables(client()).resourceData.GetValue(bulletID);
  if (!resource || resource->empty()) return;
  // Facing the throw from the start, so the copies look right before the first update.
  GameObject* object = client().Get<NetClient>().Instantiate(*resource, pos, LookRotation(dir), 0);
  if (object == nullptr) return;
  auto* grenade = object->GetComponent<GrenadeBullet>();
  if (grenade == nullptr) {
    log::Warning("Grenade resource {0} has no GrenadeBullet", *resource);
    client().Get<NetClient>().Destroy(object);
    return;
  }
  grenade->damage = bulletDamage;
  grenade->source = shotSource_;
  const int owner = netView != nullptr ? netView->OwnerNumber() : 0;
  grenade->Fire(owner, pos, dir, Owner() != nullptr ? Owner()->BodyCollider() : nullptr);
}

void ProjectileGun::SendNow() {
  if (NetClient* net = client().Find<NetClient>()) net->SendAllOutgoingCommands();
}

void ProjectileGun::RPCFireProjectile(int bullet_id, float bullet_damage, Vec3 pos, Vec3 dir) {
  // Only the gun's owner shoots with it; what it sends places objects on this client.
  if (netView != nullptr && !netView->CallFromOwner()) {
    HitAuthority::Of(client()).Refuse(fmt::format("Gun of player {0}: projectile from player {1} refused",
                                                  netView->OwnerNumber(),
                                                  client().Get<NetClient>().CurrentRpcSender()));
    return;
  }
  if (!Finite(pos) || !Finite(dir) || !std::isfinite(bullet_damage)) {
    log::Warning("Gun {0}: projectile with a position, direction or damage that is not a number refused", gunID);
    return;
  }
  if (!fireSound.empty()) IAudio::Of(client()).PlayAttached(fireSound, gameObject());
  GameObject* object = CacheManager::PopCacheObject(scene(), bullet_id);
  if (object == nullptr) return;  // the pool has said why: no shot, no flash
  auto* bullet = object->GetComponent<Bullet>();
  if (bullet == nullptr) {
    log::Warning("Resource {0} is not a projectile", bullet_id);
    CacheManager::PushCacheObject(scene(), bullet_id, object);
    object->SetActive(false);
    return;
  }
  bullet->damage = bullet_damage;
  bullet->source = shotSource_;  // used only on the shooter's client, where the shot was fired
  const int owner = netView != nullptr ? netView->OwnerNumber() : 0;
  bullet->Fire(owner, pos, dir, Owner() != nullptr ? Owner()->BodyCollider() : nullptr);
  ShowMuzzleFlash();
}

void ProjectileGun::ShowMuzzleFlash() {
  // A flash under a hidden gun (a copy that has not switched yet) would hang there
  // inactive and never go back to the pool.
  GameObject& muzzle = Muzzle();
  if (!muzzle.ActiveInHierarchy()) return;
  GameObject* flash = CacheManager::PopCacheObject(scene(), kMuzzleFlashId);
  if (flash == nullptr) return;
  flash->transform().SetParent(&muzzle.transform(), false);
  flash->transform().SetLocalPosition(Vec3(0.0f));
  flash->transform().SetLocalRotation(kIdentityRotation);
}

void ProjectileGun::ReturnStaleFlashes() {
  std::vector<Ref<CacheObject>> stale;
  stale.swap(staleFlashes_);
  for (const Ref<CacheObject>& pooled : stale) {
    // Still hanging here and hidden: nothing else will return it.
    if (pooled && pooled->transform().Parent() == &Muzzle().transform()) pooled->PushToCache();
  }
}

void ProjectileGun::Reload() {
  if (Reloading() || ammoRemain <= 0 || clipRemain == clipSize) return;
  if (!reloadSound.empty()) IAudio::Of(client()).PlayAttached(reloadSound, gameObject());
  CancelFire();  // the player's control presses again next frame while the stick is held
  FireStopDelegate.Raise();
  reloadTimer = reloadDuration;
  // The reload animation is shortened by what is left of the fire pose.
  ReloadStartDelegate.Raise(reloadDuration - fireAnimTimer);
}

void ProjectileGun::CancelReload() {
  if (!Reloading()) return;
  reloadTimer = 0.0f;
  ReloadProgressDelegate.Raise(0.0f, true);
}

}  // namespace gb

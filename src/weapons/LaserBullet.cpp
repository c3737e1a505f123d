#include "weapons/LaserBullet.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/LineRenderer.h"
#include "rules/CharacterDirectory.h"
#include "rules/Damage.h"
#include "rules/DamageTarget.h"
#include "rules/GameLayers.h"
#include "rules/HitHistory.h"

namespace gb {
namespace {

// A bounce that sends the beam straight up or down leaves nothing to lay flat.
constexpr float kFlatEpsilon = 1e-4f;

template <class Tally>
float& EntryOf(Tally& tally, DamageTarget& target) {
  for (auto& entry : tally) {
    if (entry.life && entry.target == &target) return entry.amount;
  }
  tally.push_back({Ref<Component>(&target.TargetComponent()), &target, 0.0f});
  return tally.back().amount;
}

template <class Tally>
float Lookup(const Tally& tally, const DamageTarget& target) {
  for (const auto& entry : tally) {
    if (entry.life && entry.target == &target) return entry.amount;
  }
  return 0.0f;
}

}  // namespace

void LaserBullet::Awake() {
  traceMask_ = LayerMask::Of({layers::kPlayer, layers::kMonster, layers::kDefault, layers::kProp, layers::kWall});
  for (const Ref<GameObject>& effect : hitEffects) {
    if (effect) effect->SetActive(false);
  }
}

void LaserBullet::Start() {
  if (laserLine) laserLine->SetPositionCount(maxReflection + 2);
}

void LaserBullet::Fire(int player_id, const Vec3& start_pos, const Vec3& dir, Collider* /*player_collider*/) {
  gameObject().SetActive(true);
  transform().SetPosition(start_pos);
  transform().LookAt(start_pos + dir);
  playerID = player_id;
  damageTimer = doDamageInterval;
}

void LaserBullet::ReAim(const Vec3& dir) { transform().LookAt(transform().Position() + dir); }

void LaserBullet::Hide() {
  Deliver();
  hitList.clear();
  // Monsters keep their entries: every living one stands at 0 after the delivery.
  gameObject().SetActive(false);
}

float LaserBullet::Gathered(const DamageTarget& target) const {
  return target.TargetKind() == DamageTarget::Kind::Character ? Lookup(hitList, target) : Lookup(hitMobList, target);
}

bool LaserBullet::IsShootersClient() { return playerID == LocalPlayerNumber(client()); }

void LaserBullet::Update() {
  const float dt = client().time().DeltaTime();
  Trace(dt);
  damageTimer -= dt;
  if (damageTimer <= 0.0f) {
    Deliver();
    damageTimer = doDamageInterval;
  }
}

void LaserBullet::Trace(float dt) {
  PhysicsWorld& physics = PhysicsWorld::Of(scene());
  Vec3 origin = transform().Position();
  Vec3 direction = transform().Forward();
  LineRenderer* line = laserLine.get();
  if (line != nullptr && line->PositionCount() != maxReflection + 2) line->SetPositionCount(maxReflection + 2);
  if (line != nullptr) line->SetPosition(0, origin);
  const bool gathers = IsShootersClient();
  auto effect = [&](int index) -> GameObject* {
    return index < static_cast<int>(hitEffects.size()) ? hitEffects[static_cast<std::size_t>(index)].get() : nullptr;
  };

  int free_from = maxReflection + 1;  // the first piece that met nothing
  Vec3 end = origin;
  for (int index = 0; index <= maxReflection; ++index) {
    RaycastHit hit;
    if (!physics.SphereCast(origin, laserWidth, direction, hit, maxSegmentLength, traceMask_)) {
      end = origin + direction * maxSegmentLength;
      free_from = index;
      break;
    }
    if (GameObject* fx = effect(index)) {
      fx->transform().SetPosition(hit.point);
      fx->SetActive(true);
    }
    if (line != nullptr) line->SetPosition(index + 1, hit.point);
    if (gathers && hit.collider != nullptr) Gather(hit.collider->gameObject(), damage * dt);
    Vec3 bounced = glm::reflect(direction, hit.normal);
    bounced.y = 0.0f;
    origin = hit.point;
    if (glm::length(bounced) < kFlatEpsilon) {
      // Sent straight up or down: the beam ends on this surface.
      end = origin;
      free_from = index + 1;
      break;
    }
    direction = glm::normalize(bounced);
  }
  for (int index = free_from; index <= maxReflection; ++index) {
    if (GameObject* fx = effect(index)) fx->SetActive(false);
    if (line != nullptr) line->SetPosition(index + 1, end);
  }
}

void LaserBullet::Gather(GameObject& hit, float amount) {
  const bool character = hit.Layer() == layers::kPlayer;
  if (!character && hit.Layer() != layers::kMonster) return;
  DamageTarget* target = hit.GetComponentInParent<DamageTarget>();
  const DamageTarget::Kind kind = character ? DamageTarget::Kind::Character : DamageTarget::Kind::Monster;
  if (target == nullptr || target->TargetKind() != kind) return;
  // The shooter's own character is never harmed by his beam.
  if (Damage::IsOwnShot(*target, playerID)) return;
  EntryOf(character ? hitList : hitMobList, *target) += amount;
}

void LaserBullet::Deliver() {
  if (!IsShootersClient()) return;
  // What is delivered now was gathered up to now: its place is the holder's place now (as
  // the holder's death ends the beam, the place of that death).
  const HitHistory* holder = CharacterDirectory::Of(scene()).Find<HitHistory>(playerID);
  const HitSource now{source.weaponId, holder != nullptr ? holder->VitalsSeen() : 0};
  DeliverTo(hitList, now);
  DeliverTo(hitMobList, now);
  // Entries of characters and monsters that are gone are of no further use.
  std::erase_if(hitList, [](const Entry& e) { return !e.life; });
  std::erase_if(hitMobList, [](const Entry& e) { return !e.life; });
}

void LaserBullet::DeliverTo(Tally& tally, const HitSource& now) {
  // A snapshot: a hit may end a life, and what listens to a death may touch this beam.
  const Tally targets = tally;
  for (const Entry& entry : targets) {
    // A dead target keeps its amount; it is dropped when the beam goes off.
    if (!entry.life || entry.amount <= 0.0f) continue;
    DamageRequest hit;
    hit.target = entry.target;
    hit.inflictor = this;
    hit.attacker = playerID;
    hit.amount = entry.amount;
    hit.cause = DamageCause::Weapon;
    hit.source = now;
    // A refused amount is dropped with the delivered ones, so it cannot grow for ever.
    if (Damage::Inflict(client(), hit) == Damage::Outcome::Dead) continue;
    EntryOf(tally, *entry.target) = 0.0f;
  }
}

}  // namespace gb

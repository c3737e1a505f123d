#include "weapons/LaserBullet.h"

#include <algorithm>
#include <cmath>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "monsters/Mob.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/LineRenderer.h"

namespace gb {
namespace {

// A bounce that sends the beam straight up or down leaves nothing to lay flat.
constexpr float kFlatEpsilon = 1e-4f;

template <class T>
float& EntryOf(std::vector<std::pair<Ref<T>, float>>& tally, T& target) {
  for (auto& [who, amount] : tally) {
    if (who.get() == &target) return amount;
  }
  tally.emplace_back(Ref<T>(&target), 0.0f);
  return tally.back().second;
}

template <class T>
float Lookup(const std::vector<std::pair<Ref<T>, float>>& tally, const T& target) {
  for (const auto& [who, amount] : tally) {
    if (who.get() == &target) return amount;
  }
  return 0.0f;
}

}  // namespace

void LaserBullet::Awake() {
  traceMask_ = LayerMask::GetMask({"Player", "Monster", "Default", "Prop", "Wall"});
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

float LaserBullet::Gathered(const Actor& actor) const { return Lookup(hitList, actor); }
float LaserBullet::Gathered(const Mob& mob) const { return Lookup(hitMobList, mob); }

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
  if (hit.Layer() == layers::kPlayer) {
    // The shooter's own character is never harmed by his beam.
    if (Actor* actor = hit.GetComponentInParent<Actor>(); actor != nullptr && actor->OwnerId() != playerID) {
      EntryOf(hitList, *actor) += amount;
    }
  } else if (hit.Layer() == layers::kMonster) {
    if (Mob* mob = hit.GetComponentInParent<Mob>()) EntryOf(hitMobList, *mob) += amount;
  }
}

void LaserBullet::Deliver() {
  if (!IsShootersClient()) return;
  // Snapshots: a hit may end a life, and what listens to a death may touch this beam.
  const Tally<Actor> actors = hitList;
  // What is delivered now was gathered up to now: its place is the holder's place now (as
  // the holder's death ends the beam, the place of that death).
  const Actor* holder = ActorManager::Instance(scene()).FindActor(playerID, true);
  const HitSource now{source.weaponId, holder != nullptr ? holder->VitalsSeen() : 0};
  for (const auto& [who, amount] : actors) {
    Actor* actor = who.get();
    // A dead character keeps its amount; it is dropped when the beam goes off.
    if (actor == nullptr || amount <= 0.0f || actor->Died()) continue;
    actor->Hit(amount, Actor::Normal, playerID, now);
    EntryOf(hitList, *actor) = 0.0f;
  }
  const Tally<Mob> mobs = hitMobList;
  for (const auto& [who, amount] : mobs) {
    Mob* mob = who.get();
    if (mob == nullptr || amount <= 0.0f || mob->health <= 0.0f) continue;
    mob->Hit(amount, playerID);
    EntryOf(hitMobList, *mob) = 0.0f;
  }
  // Entries of characters and monsters that are gone are of no further use.
  std::erase_if(hitList, [](const auto& e) { return !e.first; });
  std::erase_if(hitMobList, [](const auto& e) { return !e.first; });
}

}  // namespace gb

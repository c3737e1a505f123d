// Monster shots, flown by hand on chosen clients: what ends them, whom they hurt (only on
// the victim's own client, once), and the impact they leave on scenery.
#include <gtest/gtest.h>

#include "MonsterFixture.h"
#include "characters/Actor.h"
#include "data/CacheManager.h"
#include "data/CacheObject.h"
#include "monsters/Mob.h"
#include "monsters/MonsterProjectileBullet.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "rules/GameLayers.h"

namespace gb::test {
namespace {

constexpr int kShotId = 1900;

class MonsterProjectileRoomTest : public MonsterFixture {
 protected:
  void SetUp() override {
    // A plain impact for clients whose content has none yet; it goes back by itself.
    m.room.RegisterEverywhere([](Client& c) {
      if (c.resources().HasPrefab("Effects/Impact")) return;
      c.resources().RegisterPrefab("Effects/Impact", [](GameObject& root) {
        auto* pooled = root.AddComponent<CacheObject>();
        pooled->autoPushToCache = true;
        pooled->autoPushDuration = 0.5f;
      });
    });
    StartMatch();
    Put(m.C(0), Vec3(0.0f, 0.0f, -20.0f));
    Put(m.C(1), Vec3(0.0f, 0.0f, 20.0f));
    Put(m.C(2), Vec3(0.0f, 0.0f, 40.0f));
  }
  void Put(Client& owner, const Vec3& at) {
    m.Local(owner)->transform().SetPosition(at);
    m.room.StepFor(0.2f, kDt);
  }
  // A shot flown on `c` from `from` along +z (a monster's shot at chest height).
  MonsterProjectileBullet* Shoot(Client& c, const Vec3& from, const Vec3& dir = Vec3(0.0f, 0.0f, 1.0f)) {
    GameObject* shot = CacheManager::PopCacheObject(c.scene(), kShotId);
    if (shot == nullptr) return nullptr;
    auto* bullet = shot->GetComponent<MonsterProjectileBullet>();
    bullet->damage = 10.0f;
    bullet->Fire(-1000, from, dir);
    return bullet;
  }
  GameObject* Block(Client& c, int layer, const Vec3& at) {
    GameObject* block = c.scene().CreateObject("Block");
    block->SetLayer(layer);
    block->transform().SetPosition(at);
    auto* box = block->AddComponent<BoxCollider>();
    box->size = Vec3(4.0f, 3.0f, 0.5f);
    box->isStatic = true;
    return block;
  }
  std::vector<GameObject*> Impacts(Client& c) {
    std::vector<GameObject*> out;
    for (CacheObject* o : c.scene().FindComponents<CacheObject>()) {
      if (o->resourceID == MonsterProjectileBullet::kImpactEffectId) out.push_back(&o->gameObject());
    }
    return out;
  }
};

TEST_F(MonsterProjectileRoomTest, AShotThatTouchesNothingGoesBackToThePoolAfterFiveSeconds) {
  MonsterProjectileBullet* shot = Shoot(m.C(0), Vec3(60.0f, 1.1f, -40.0f), Vec3(1.0f, 0.0f, 0.0f));
  ASSERT_NE(shot, nullptr);
  m.room.StepFor(4.9f, kDt);
  EXPECT_TRUE(shot->gameObject().ActiveSelf());
  EXPECT_GT(shot->transform().Position().x, 60.0f + 9.0f * 4.8f) << "it flies along its facing at its speed";
  m.room.StepFor(0.2f, kDt);
  EXPECT_FALSE(shot->gameObject().ActiveSelf());
  EXPECT_EQ(CacheManager::PopCacheObject(m.C(0).scene(), kShotId), &shot->gameObject()) << "and is reused";
}

TEST_F(MonsterProjectileRoomTest, SceneryEndsAShotWithOneImpactFacingBackOtherSolidsWithNone) {
  struct Case {
    int layer;
    int impacts;
  };
  float x = 30.0f;
  for (const Case& c :
       {Case{layers::kWall, 1}, Case{layers::kProp, 1}, Case{layers::kDefault, 1}, Case{layers::kPlayer, 0}}) {
    SCOPED_TRACE(c.layer);
    Client& ann = m.C(0);
    Block(ann, c.layer, Vec3(x, 1.0f, 5.0f));
    ASSERT_TRUE(m.room.StepUntil([&] { return Impacts(ann).empty(); })) << "earlier impacts have gone";
    const std::size_t before = 0;
    MonsterProjectileBullet* shot = Shoot(ann, Vec3(x, 1.1f, 0.0f));
    m.room.StepFor(0.8f, kDt);
    EXPECT_FALSE(shot->gameObject().ActiveSelf()) << "ended at the block";
    const std::vector<GameObject*> impacts = Impacts(ann);
    ASSERT_EQ(impacts.size() - before, static_cast<std::size_t>(c.impacts));
    if (c.impacts == 1) {
      const Transform& impact = impacts.back()->transform();
      EXPECT_NEAR(impact.Position().z, 4.75f, 0.35f) << "where it struck";
      EXPECT_NEAR(impact.Forward().z, -1.0f, 1e-3f) << "facing back along the flight";
    }
    x += 10.0f;
  }
}

TEST_F(MonsterProjectileRoomTest, OnlyTheVictimsOwnClientHurtsItAndOnlyOnce) {
  Client& ann = m.C(0);
  Client& ben = m.C(1);
  // Ann's copy of a shot meets Ben's character: it vanishes there, without effect.
  MonsterProjectileBullet* annsShot = Shoot(ann, Vec3(0.0f, 1.1f, 16.0f));
  const std::size_t impactsBefore = Impacts(ann).size();
  m.room.StepFor(0.6f, kDt);
  EXPECT_FALSE(annsShot->gameObject().ActiveSelf());
  EXPECT_EQ(Impacts(ann).size(), impactsBefore) << "no impact on a character";
  for (Client* c : All()) EXPECT_FLOAT_EQ(m.ActorOn(*c, ben)->hp, 100.0f) << c->Name();
  // Ben's copy of a shot hurts him, once, on every client; the killer is the monster.
  MonsterProjectileBullet* bensShot = Shoot(ben, Vec3(0.0f, 1.1f, 16.0f));
  m.room.StepFor(0.6f, kDt);
  EXPECT_FALSE(bensShot->gameObject().ActiveSelf());
  for (Client* c : All()) EXPECT_FLOAT_EQ(m.ActorOn(*c, ben)->hp, 90.0f) << c->Name();
}

TEST_F(MonsterProjectileRoomTest, ShotsPassBodiesAndMonsters) {
  Client& cid = m.C(2);
  m.Local(cid)->Hit(1000.0f, Actor::Gas, -1);
  const std::uint32_t id = SpawnMonster(Vec3(-20.0f, 0.0f, 10.0f));
  // Through Cid's body on his own client, and out of a monster's body on every client.
  MonsterProjectileBullet* throughBody = Shoot(cid, Vec3(0.0f, 1.1f, 36.0f));
  MonsterProjectileBullet* outOfMonster = Shoot(m.C(1), Vec3(-20.0f, 1.1f, 10.0f));
  m.room.StepFor(1.0f, kDt);
  EXPECT_TRUE(throughBody->InFlight());
  EXPECT_GT(throughBody->transform().Position().z, 41.0f) << "past the body";
  EXPECT_TRUE(outOfMonster->InFlight()) << "the monster it came from does not end it";
  EXPECT_FLOAT_EQ(MobOn(m.C(1), id)->hp, 100.0f);
}

}  // namespace
}  // namespace gb::test

/*
 * Checks which hits Damage::Inflict sends and which it turns away, and how Damage::RemoveFromMatch
 * kills a character. The fixture loads the game data and an empty arena, listens for sent hits and
 * deaths, and gives two weapons their damage limits. A table then runs each request against a
 * freshly spawned character and compares the outcome, the hit points, the number of sent hits and
 * the warnings logged. The second test removes an armoured character and then tries to remove it
 * again.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "characters/Actor.h"
#include "characters/HitEvents.h"
#include "common/ConstData.h"
#include "common/KillerId.h"
#include "content/PlayerPrefab.h"
#include "data/CoreDataManager.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "rules/Damage.h"
#include "rules/GameLayers.h"
#include "rules/HitPlausibility.h"
#include "support/LogCapture.h"

namespace gb {
namespace {

constexpr int kRifle = 7;
constexpr int kBeam = 9;
// Must differ from the spawned character's own player number, or hits meant to go through would
// count as the shooter's own.
constexpr int kOtherPlayer = 5;

// One client outside any room: a hit the entry sends runs on the one copy at once, so what
// the entry let through shows in the character's hit points and in the sent events.
class DamageTest : public ::testing::Test {
 protected:
  DamageTest() {
    GameLayers::Name(client);
    PlayerPrefab::Register(client);
    client.scenes().Register("Arena", [](Scene&) {});
    client.scenes().LoadSceneNow("Arena");
    // EXPECT rather than ASSERT, as the fatal macros cannot be used in a constructor; a failed
    // load is reported and the test still runs.
    EXPECT_TRUE(CoreDataManager::Init(client));
    HitEvents::Of(client).sent.Add([this](const HitReport&) { ++sent; });
    Actor::Events(client).DieEventDelegate.Add([this](int killer, int dead) { deaths.push_back({killer, dead}); });
    HitPlausibility::WeaponLimit rifle;
    rifle.damage = 20.0f;
    HitPlausibility::Of(client).SetWeapon(kRifle, rifle);
    HitPlausibility::WeaponLimit beam;
    beam.beam = true;
    // With three pieces and an interval of 0.3 s these figures come to 10 * 3 * 0.3 = 9. The table
    // sends 16 and refuses 17, so the limit in force lies between those two, above the bare
    // product.
    beam.damage = 10.0f;  // a second, per piece
    beam.beamPieces = 3;
    beam.deliveryInterval = 0.3f;
    HitPlausibility::Of(client).SetWeapon(kBeam, beam);
  }

  // Armour is 0 unless asked for, so that a hit takes its full amount from the hit points, as the
  // table expects. Each call adds one more character to the scene; the earlier ones stay.
  Actor* Spawn(float armor = 0.0f) {
    GameObject* object = client.resources().Instantiate(client.scene(), ConstData::PlayerResource);
    auto* actor = object->GetComponent<Actor>();
    actor->armor = actor->maxArmor = armor;
    client.Tick(0.02f);  // Start: hp = maxHP
    return actor;
  }

  // Pooled effects hang under the pool's object while they show.
  bool DeathEffectShown() {
    for (GameObject* root : client.scene().Roots()) {
      // Accepts an effect standing as a root of its own as well as one under the pool. ActiveSelf
      // leaves out effects that exist but are switched off.
      if (root->Name() == "DeathEffect" && root->ActiveSelf()) return true;
      if (root->Name() != "CacheManager") continue;
      for (Transform* t : root->transform().Children()) {
        if (t->gameObject().Name() == "DeathEffect" && t->gameObject().ActiveSelf()) return true;
      }
    }
    return false;
  }

  struct Death {
    int killer;
    int dead;
  };
  Client client;
  int sent = 0;
  std::vector<Death> deaths;
};

// Leaves the target unset: the character exists only once a case runs, and the test fills it in
// then.
DamageRequest WeaponHit(float amount, int weapon_id) {
  DamageRequest hit;
  hit.attacker = kOtherPlayer;
  hit.amount = amount;
  hit.cause = DamageCause::Weapon;
  hit.source = HitSource{weapon_id, 0};
  return hit;
}

// Starts from a weapon hit and overwrites type, cause and attacker. The weapon id stays in the
// request, so a case can show that a limited weapon's id does not cap damage of another cause.
DamageRequest LevelHit(float amount, DamageType type, DamageCause cause, int attacker, int weapon_id) {
  DamageRequest hit = WeaponHit(amount, weapon_id);
  hit.type = type;
  hit.cause = cause;
  hit.attacker = attacker;
  return hit;
}

TEST_F(DamageTest, TheEntryRefusesWhatNoCopyMayTakeAndSendsTheRest) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  using O = Damage::Outcome;
  struct Case {
    const char* what;
    DamageRequest hit;
    bool deadFirst;
    bool ownShooter;  // the attacker is the target's own player number
    Damage::Outcome expected;
  };
  // Only one coordinate is not a number, and the amount of 10 is below the rifle's 20, so the
  // place alone can cause the refusal.
  DamageRequest bad_place = WeaponHit(10.0f, kRifle);
  bad_place.place = HitPlace{Vec3(nan, 1.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f)};
  DamageRequest good_place = WeaponHit(10.0f, kRifle);
  good_place.place = HitPlace{Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f)};
  // The amounts sit on both sides of the limits: the rifle's 20.0 is sent and 20.5 refused. Gas at
  // 25 and a fall at 60 name the same rifle and still pass, because the weapon limit holds for the
  // Weapon cause only. Weapon 99 has no limit set, so 50 goes out.
  const std::vector<Case> cases{
      {"a shot at a body", WeaponHit(10.0f, kRifle), true, false, O::Dead},
      {"gas on a body", LevelHit(10.0f, DamageType::Gas, DamageCause::Gas, KillerId::Gas, 0), true, false, O::Dead},
      {"a shot on its shooter's own character", WeaponHit(10.0f, kRifle), false, true, O::OwnShot},
      {"damage that is not a number", WeaponHit(nan, kRifle), false, false, O::Refused},
      {"infinite damage", WeaponHit(inf, kRifle), false, false, O::Refused},
      {"damage below zero, which would heal", WeaponHit(-5.0f, kRifle), false, false, O::Refused},
      {"a place that is not a number", bad_place, false, false, O::Refused},
      {"a shot above its weapon's maximum", WeaponHit(20.5f, kRifle), false, false, O::Refused},
      {"a beam's delivery above a whole interval on every piece", WeaponHit(17.0f, kBeam), false, false, O::Refused},
      {"a shot at its weapon's maximum", WeaponHit(20.0f, kRifle), false, false, O::Sent},
      {"a shot with its place", good_place, false, false, O::Sent},
      {"a beam's delivery within an interval", WeaponHit(16.0f, kBeam), false, false, O::Sent},
      {"a weapon the limits do not know: left to the receivers", WeaponHit(50.0f, 99), false, false, O::Sent},
      {"gas keeps its amount whatever weapon it names",
       LevelHit(25.0f, DamageType::Gas, DamageCause::Gas, KillerId::Gas, kRifle), false, false, O::Sent},
      {"a fall keeps its amount", LevelHit(60.0f, DamageType::Normal, DamageCause::Fall, KillerId::Fall, kRifle), false,
       false, O::Sent},
      {"a monster's shot", LevelHit(15.0f, DamageType::Normal, DamageCause::Monster, -1000, 0), false, false, O::Sent},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the count of warnings below belongs to this request alone.
    test::LogCapture log;
    Actor* actor = Spawn();
    // Has to follow Spawn, whose tick sets the hit points to their maximum. Writing the field
    // makes a body without sending a hit.
    if (c.deadFirst) actor->hp = 0.0f;
    DamageRequest hit = c.hit;
    hit.target = actor;
    if (c.ownShooter) hit.attacker = actor->OwnerId();
    // Taken after the character may have been made a body, so a dead case compares 0 with 0.
    const float hp_before = actor->hp;
    // The counter runs on through the whole table, so each case is measured against its value just
    // before the call.
    const int sent_before = sent;
    EXPECT_EQ(Damage::Inflict(client, hit), c.expected) << c.what;
    if (c.expected == O::Sent) {
      EXPECT_EQ(sent, sent_before + 1) << c.what;
      EXPECT_FLOAT_EQ(actor->hp, hp_before - hit.amount) << c.what;
    } else {
      EXPECT_EQ(sent, sent_before) << c.what << ": nothing goes out";
      EXPECT_FLOAT_EQ(actor->hp, hp_before) << c.what;
    }
    // Only a refusal is worth a line: a body or the shooter himself is the game's own flow.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "not sent"), c.expected == O::Refused ? 1 : 0) << c.what;
  }
}

TEST_F(DamageTest, RemovalKillsThroughArmourCreditingTheMatchController) {
  Actor* actor = Spawn(50.0f);
  Component& controller = *actor;  // any component stands in for the match controller here
  // The 50 points of armour do not save the character: a single call has to kill it.
  EXPECT_EQ(Damage::RemoveFromMatch(client, *actor, controller), Damage::Outcome::Sent);
  EXPECT_TRUE(actor->Died());
  // Fatal on purpose, because the next lines index the first entry.
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_EQ(deaths[0].killer, KillerId::NotJoined);
  EXPECT_EQ(deaths[0].dead, actor->OwnerId());
  EXPECT_TRUE(DeathEffectShown()) << "a removal shows the death effect like any death";
  // The second call finds a body, so it returns Dead and the list of deaths does not grow.
  EXPECT_EQ(Damage::RemoveFromMatch(client, *actor, controller), Damage::Outcome::Dead) << "one death";
  EXPECT_EQ(deaths.size(), 1u);
}

}  // namespace
}  // namespace gb

/*
 * Drives one game character through its hit, heal, first aid, skin, roll and registry calls and
 * compares its public fields and the events it raises with expected values. The fixture sets up a
 * client with a loaded scene, Spawn puts a listening character into it, and each test calls the
 * character directly. Deaths come through the client's shared event object, hit point and armour
 * changes through the character's own delegates. All three land in fixture vectors that collect
 * across every Spawn within a test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "common/ConstData.h"
#include "content/PlayerPrefab.h"
#include "data/CoreDataManager.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "rules/CharacterDirectory.h"
#include "rules/GameLayers.h"
#include "rules/HitHistory.h"
#include "support/LogCapture.h"

namespace gb {
namespace {

// One client outside any room: a character's remote calls run only here, at once, so the
// receivers' rules can be checked on one copy.
class ActorTest : public ::testing::Test {
 protected:
  // The player prefab has to be registered and the scene loaded before Spawn can instantiate
  // anything. The death listener sits on the client's events, not on one character, so a single
  // subscription hears every character a test spawns.
  ActorTest() {
    GameLayers::Name(client);
    PlayerPrefab::Register(client);
    client.scenes().Register("Arena", [](Scene&) {});
    client.scenes().LoadSceneNow("Arena");
    EXPECT_TRUE(CoreDataManager::Init(client));
    Actor::StaticEvents& events = Actor::Events(client);
    events.DieEventDelegate.Add([this](int killer, int dead) { deaths.push_back({killer, dead}); });
  }

  // Armour is set and the listeners are attached before the tick that runs Start. Tests that
  // compare hpEvents with an exact list therefore also rely on Start raising no hit point event.
  Actor* Spawn(float armor = 0.0f) {
    GameObject* object = client.resources().Instantiate(client.scene(), ConstData::PlayerResource);
    auto* actor = object->GetComponent<Actor>();
    actor->armor = armor;
    actor->maxArmor = armor;
    actor->HPChangeDelegate.Add([this](float hp, float max) { hpEvents.push_back(hp); });
    actor->ArmorChangeDelegate.Add([this](float armor_now, float max) { armorEvents.push_back(armor_now); });
    client.Tick(0.02f);  // Start: hp = maxHP
    return actor;
  }

  struct Death {
    int killer;
    int dead;
  };
  Client client;
  // A fresh fixture is built for each test, but not for each loop pass, so loops that count deaths
  // clear this first.
  std::vector<Death> deaths;
  std::vector<float> hpEvents;
  std::vector<float> armorEvents;
};

// Normal damage uses up armour and passes the rest on: 30 against 20 armour leaves 0 armour and
// 100 - 10 = 90 hit points. Hit points may go below zero, as 100 - 150 = -50 shows, and the second
// killing hit then changes nothing. With 10 armour, 110 damage lands exactly on 0, which already
// counts as dead.
TEST_F(ActorTest, DamageGoesThroughArmourFirstAndGasPastIt) {
  struct Hit {
    float damage;
    Actor::DamageType type;
  };
  struct Case {
    const char* name;
    float armor;
    bool immortal;
    std::vector<Hit> hits;
    float armorAfter;
    float hpAfter;
    int deathsAfter;
  };
  const std::vector<Case> cases{
      {"armour takes the first 20", 20, false, {{30, Actor::Normal}}, 0, 90, 0},
      {"then hit points only", 20, false, {{30, Actor::Normal}, {30, Actor::Normal}}, 0, 60, 0},
      {"armour covers a small hit", 20, false, {{10, Actor::Normal}}, 10, 100, 0},
      {"gas ignores armour", 50, false, {{1, Actor::Gas}}, 50, 99, 0},
      {"unknown type changes nothing", 20, false, {{40, static_cast<Actor::DamageType>(7)}}, 20, 100, 0},
      {"immortal stays at 1", 0, true, {{9999, Actor::Normal}}, 0, 1, 0},
      {"two killing hits, one death", 0, false, {{150, Actor::Normal}, {150, Actor::Gas}}, 0, -50, 1},
      {"exactly 0 is dead", 10, false, {{110, Actor::Normal}}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    deaths.clear();
    Actor* actor = Spawn(c.armor);
    actor->immortal = c.immortal;
    // The 5 is the killer id, which plays no part in how the damage is split.
    for (const Hit& h : c.hits) actor->Hit(h.damage, static_cast<Actor::DamageType>(h.type), 5);
    EXPECT_FLOAT_EQ(actor->armor, c.armorAfter) << c.name;
    EXPECT_FLOAT_EQ(actor->hp, c.hpAfter) << c.name;
    EXPECT_EQ(static_cast<int>(deaths.size()), c.deathsAfter) << c.name;
    EXPECT_EQ(actor->Died(), c.deathsAfter > 0) << c.name;
  }
}

// An applied hit reports both values even when one did not change. The normal hit of 10 reports
// armour 10 and hit points 100; the gas hit of 500 reports armour 10 again and hit points -400.
// The refused hit and the hit on the body add no entry to either list.
TEST_F(ActorTest, EveryAppliedHitReportsArmourThenHpAndADeadBodyReportsNothing) {
  Actor* actor = Spawn(20.0f);
  actor->Hit(40.0f, static_cast<Actor::DamageType>(7), 3);  // refused: no such damage type
  actor->Hit(10.0f, Actor::Normal, 3);
  actor->Hit(500.0f, Actor::Gas, 3);
  actor->Hit(10.0f, Actor::Normal, 3);  // ignored: dead
  EXPECT_EQ(armorEvents, (std::vector<float>{10.0f, 10.0f}));
  EXPECT_EQ(hpEvents, (std::vector<float>{100.0f, -400.0f}));
  EXPECT_FLOAT_EQ(actor->armor, 10.0f) << "no armour lost after death";
}

// Negative killer ids must arrive as they were passed, neither clamped nor replaced, and the dead
// id must be the character's own owner id.
TEST_F(ActorTest, DeathCarriesKillerIdUnchangedAndLaysTheBodyDown) {
  for (int killer : {4, -1, -2, -3, -1000, -1234}) {
    deaths.clear();
    Actor* actor = Spawn();
    actor->Hit(9999.0f, Actor::Normal, killer);
    // Stops the test here if no death was recorded, because the next lines index deaths[0].
    ASSERT_EQ(deaths.size(), 1u) << killer;
    EXPECT_EQ(deaths[0].killer, killer);
    EXPECT_EQ(deaths[0].dead, actor->OwnerId());
    // The pose may differ from one death to the next, so its range is checked and not a fixed
    // value.
    const int pose = actor->animator->GetInteger("DeathRnd");
    EXPECT_GE(pose, 1);
    EXPECT_LE(pose, 5);
    EXPECT_EQ(actor->animator->GetLayerWeight(1), 0.0f);
    EXPECT_FALSE(actor->characterController->Enabled()) << "a body no longer collides or triggers";
  }
}

TEST_F(ActorTest, HitsShowPooledEffectsOnThisCopyFacingBackAlongTheHit) {
  Actor* actor = Spawn();
  // A yaw of 90 degrees turns local +z into world +x. The local hit point (0, 1, 0.4) therefore
  // lies at (10 + 0.4, 0 + 1, 5), and a shot travelling along local -z travels along world -x.
  actor->transform().SetPositionAndRotation(Vec3(10.0f, 0.0f, 5.0f), EulerDegrees(0.0f, 90.0f, 0.0f));
  // Collects active objects with this name, both among the children of CacheManager and among the
  // scene roots. Inactive ones are skipped because a pooled effect stays in the scene after use.
  auto shown = [&](const char* name) {
    std::vector<GameObject*> out;
    for (GameObject* o : client.scene().Roots()) {
      if (o->Name() == "CacheManager") {
        for (Transform* t : o->transform().Children()) {
          if (t->gameObject().Name() == name && t->gameObject().ActiveSelf()) out.push_back(&t->gameObject());
        }
      } else if (o->Name() == name && o->ActiveSelf()) {
        out.push_back(o);
      }
    }
    return out;
  };
  // Local point 1 up and 0.4 ahead, shot coming in along local -z (from ahead).
  actor->Hit(10.0f, Actor::Normal, Vec3(0.0f, 1.0f, 0.4f), Vec3(0.0f, 0.0f, -1.0f), 2);
  std::vector<GameObject*> hits = shown("HitEffect");
  ASSERT_EQ(hits.size(), 1u);
  const Vec3 at = hits[0]->transform().Position();
  EXPECT_NEAR(at.x, 10.4f, 1e-4f);  // the character faces +x
  EXPECT_NEAR(at.y, 1.0f, 1e-4f);
  EXPECT_NEAR(at.z, 5.0f, 1e-4f);
  const Vec3 facing = hits[0]->transform().Forward();
  EXPECT_NEAR(facing.x, 1.0f, 1e-4f) << "towards where the shot came from";
  EXPECT_TRUE(shown("DeathEffect").empty());
  actor->Hit(500.0f, static_cast<Actor::DamageType>(9), 2);  // refused: no such damage type, no effect
  EXPECT_EQ(shown("HitEffect").size(), 1u);
  // The first hit left 90 hit points, so this one kills. It shows a death effect in place of a hit
  // effect, which is why the HitEffect count is still 1 further down.
  actor->Hit(500.0f, Actor::Normal, 2);
  EXPECT_EQ(shown("DeathEffect").size(), 1u);
  actor->Hit(500.0f, Actor::Normal, 2);
  EXPECT_EQ(shown("HitEffect").size(), 1u) << "a body shows nothing more";
  EXPECT_EQ(shown("DeathEffect").size(), 1u);
  // 100 ticks of 0.02 s give the effects 2 s to finish.
  for (int i = 0; i < 100; ++i) client.Tick(0.02f);
  EXPECT_TRUE(shown("HitEffect").empty()) << "effects return to the pool by themselves";
  EXPECT_TRUE(shown("DeathEffect").empty());
}

// RPCHit and RPCHeal are called directly, so the receiver itself has to turn bad values away. A
// negative damage would otherwise add hit points and a negative heal would take them. NaN needs a
// check of its own, since every ordered comparison with it is false.
TEST_F(ActorTest, HitsAndHealsWithValuesNoClientSendsAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Actor* actor = Spawn(10.0f);
  test::LogCapture log;
  struct Case {
    float damage;
    Vec3 pos;
  };
  for (const Case& c :
       std::vector<Case>{{nan, Vec3(0.0f)}, {inf, Vec3(0.0f)}, {-40.0f, Vec3(0.0f)}, {10.0f, Vec3(nan, 0.0f, 0.0f)}}) {
    actor->RPCHit(c.damage, static_cast<int>(Actor::Normal), c.pos, Vec3(0.0f, 0.0f, -1.0f), 3, 0, 0);
  }
  actor->RPCHeal(nan);
  actor->RPCHeal(-30.0f);
  EXPECT_FLOAT_EQ(actor->hp, 100.0f);
  EXPECT_FLOAT_EQ(actor->armor, 10.0f);
  EXPECT_TRUE(hpEvents.empty());
  // Four hits and two heals, with one warning for each.
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "refused"), 6);
  // Uses the same call with finite values, which shows that the refusals above came from the
  // values and not from the way the call is made.
  actor->RPCHit(9999.0f, static_cast<int>(Actor::Normal), Vec3(0.0f), Vec3(0.0f, 0.0f, -1.0f), 3, 0, 0);
  EXPECT_TRUE(actor->Died()) << "and a proper hit still lands";
}

// 100 - 70 + 50 gives 80, and another 50 stops at 100 instead of 130. The hit of 100 then leaves
// exactly 0, from which no heal may bring the character back.
TEST_F(ActorTest, HealNeverRaisesTheDead) {
  Actor* actor = Spawn();
  actor->Hit(70.0f, Actor::Normal, 2);
  actor->Heal(50.0f);
  EXPECT_FLOAT_EQ(actor->hp, 80.0f);
  actor->Heal(50.0f);
  EXPECT_FLOAT_EQ(actor->hp, 100.0f) << "capped at maxHP";
  actor->Hit(100.0f, Actor::Normal, 2);
  ASSERT_TRUE(actor->Died());
  // Drops the events of the earlier hits and heals, so the final check sees only what the heal on
  // the body raised.
  hpEvents.clear();
  actor->Heal(50.0f);
  EXPECT_TRUE(actor->Died());
  EXPECT_FLOAT_EQ(actor->hp, 0.0f);
  EXPECT_TRUE(hpEvents.empty());
}

TEST_F(ActorTest, FirstAidAndKits) {
  struct Case {
    float hp;
    int kits;
    bool used;
    float hpAfter;
    int kitsAfter;
  };
  const std::vector<Case> cases{
      // One case a line (clang-format would pack them).
      // clang-format off
      {99.6f, 3, false, 99.6f, 3},  // within half a point of full: no kit spent
      {99.4f, 3, true, 100.0f, 2},  // heals to the ceiling, not 149.4
      {20.0f, 1, true, 70.0f, 0},
      {20.0f, 0, false, 20.0f, 0},
      {0.0f, 3, false, 0.0f, 3},    // a body keeps its kits
      // clang-format on
  };
  for (const Case& c : cases) {
    Actor* actor = Spawn();
    // Hit points are written directly, without a hit. In the row with 0 the refusal must therefore
    // follow from the value itself, not from a death having been announced.
    actor->hp = c.hp;
    actor->firstAid = c.kits;
    std::vector<int> kitEvents;
    actor->FirstAidChangeDelegate.Add([&](int kits) { kitEvents.push_back(kits); });
    EXPECT_EQ(actor->FirstAid(), c.used) << c.hp;
    EXPECT_FLOAT_EQ(actor->hp, c.hpAfter) << c.hp;
    EXPECT_EQ(actor->firstAid, c.kitsAfter) << c.hp;
    EXPECT_EQ(kitEvents.size(), c.used ? 1u : 0u) << c.hp;
  }
  // The limit is 10 kits. Carrying 9 and finding 3 gives 10, and the pickup still counts as taken
  // although two kits are lost. A character already above the limit keeps its 12: the pickup is
  // refused, but the count is not cut down.
  struct Pickup {
    int carried;
    int count;
    bool taken;
    int after;
  };
  for (const Pickup& p :
       std::vector<Pickup>{{9, 3, true, 10}, {10, 1, false, 10}, {0, 2, true, 2}, {12, 1, false, 12}}) {
    Actor* actor = Spawn();
    actor->firstAid = p.carried;
    EXPECT_EQ(actor->GetFirstAid(p.count), p.taken) << p.carried;
    EXPECT_EQ(actor->firstAid, p.after) << p.carried;
  }
}

// The number is padded to at least two digits and the sign is not counted, so -7 becomes -07,
// while 123 keeps all its digits. INT_MIN cannot be negated as an int, so the path must be built
// without doing that.
TEST_F(ActorTest, SkinsResolveByZeroPaddedIdAndBecomeTheBodyMaterial) {
  Actor* actor = Spawn();
  for (auto [id, path] : std::vector<std::pair<int, std::string>>{{3, "PlayerSkins/PlayerSkin03"},
                                                                  {6, "PlayerSkins/PlayerSkin06"},
                                                                  {12, "PlayerSkins/PlayerSkin12"},
                                                                  {0, "PlayerSkins/PlayerSkin00"},
                                                                  {123, "PlayerSkins/PlayerSkin123"},
                                                                  {-7, "PlayerSkins/PlayerSkin-07"},
                                                                  // A peer's id: its magnitude has no int.
                                                                  {INT_MIN, "PlayerSkins/PlayerSkin-2147483648"}}) {
    EXPECT_EQ(actor->SkinPath(id), path);
  }
  actor->ChangeSkin(4);
  EXPECT_EQ(actor->SkinId(), 4);
  ASSERT_TRUE(actor->playerRenderer->sharedMaterial());
  EXPECT_EQ(actor->playerRenderer->sharedMaterial(), client.Get<MaterialLibrary>().Load("PlayerSkins/PlayerSkin04"));
  actor->ChangeSkin(12);  // no such skin: the body keeps the one it has
  EXPECT_EQ(actor->playerRenderer->sharedMaterial()->name, "PlayerSkin04");
}

TEST_F(ActorTest, RollSwitchesLayerAndAnimation) {
  Actor* actor = Spawn();
  EXPECT_EQ(actor->gameObject().Layer(), layers::kPlayer);
  // The animation multiplier is the reciprocal of the argument: 0.5 gives 1 / 0.5 = 2.
  actor->RollStart(0.5f);
  EXPECT_TRUE(actor->rolling);
  EXPECT_EQ(actor->gameObject().Layer(), layers::kPlayerRolling);
  EXPECT_FLOAT_EQ(actor->animator->GetFloat("RollMultiplier"), 2.0f);
  EXPECT_TRUE(actor->animator->IsTriggerSet("Roll"));
  actor->RollStop();
  EXPECT_FALSE(actor->rolling);
  EXPECT_EQ(actor->gameObject().Layer(), layers::kPlayer);
}

// The layers below the characters see the same entries through the scene's directory: a
// dead shooter's history is still found (its last hits are judged against it), a destroyed
// character is not.
TEST_F(ActorTest, RegistryKeepsEntriesAndHidesDeadOrDestroyedCharacters) {
  Actor* actor = Spawn();
  ActorManager& registry = ActorManager::Instance(client.scene());
  const CharacterDirectory& directory = CharacterDirectory::Of(client.scene());
  const int id = actor->OwnerId();
  // The second argument says whether dead characters may be returned. After the killing hit below,
  // the same id gives null with false and the character with true.
  EXPECT_EQ(registry.FindActor(id, false), actor);
  EXPECT_EQ(directory.Find<GunHolder>(id), actor);
  EXPECT_EQ(registry.FindActor(id + 100, true), nullptr);
  EXPECT_EQ(directory.Find<HitHistory>(id + 100), nullptr);
  actor->Hit(9999.0f, Actor::Normal, -1);
  EXPECT_EQ(registry.FindActor(id, false), nullptr);
  EXPECT_EQ(registry.FindActor(id, true), actor);
  EXPECT_EQ(directory.Find<HitHistory>(id), actor) << "dead, still found below";
  const int count = registry.Count();
  // The object is removed later, by the tick, yet lookups must hide it from this call on. The
  // entry itself stays, so Count keeps its value.
  client.scene().Destroy(&actor->gameObject());
  EXPECT_EQ(registry.FindActor(id, true), nullptr) << "destroyed, even before the frame ends";
  EXPECT_EQ(directory.Find<HitHistory>(id), nullptr);
  client.Tick(0.02f);
  EXPECT_EQ(registry.FindActor(id, true), nullptr);
  EXPECT_EQ(registry.Count(), count) << "entries stay";
}

// Events belong to a client, so a listener on the second client must stay silent when the first
// one spawns a character. If they were shared, "other" would appear in the list.
TEST_F(ActorTest, CreationAndDestructionAreAnnouncedOnThisClientOnly) {
  Client other;
  std::vector<std::string> seen;
  bool registeredWhenAnnounced = false;
  // The listeners are added before Spawn, because creation is announced during it. The registry is
  // looked up inside the callback, since a lookup after Spawn could not show which came first.
  Actor::Events(client).ActorCreateDelegate.Add([&](Actor* a) {
    seen.push_back("create");
    registeredWhenAnnounced = ActorManager::Instance(client.scene()).FindActor(a->OwnerId(), true) == a;
  });
  Actor::Events(client).ActorDestroyDelegate.Add([&](Actor* a) { seen.push_back("destroy"); });
  Actor::Events(other).ActorCreateDelegate.Add([&](Actor* a) { seen.push_back("other"); });
  Actor* actor = Spawn();
  EXPECT_TRUE(registeredWhenAnnounced) << "registered before it is announced";
  client.scene().Destroy(&actor->gameObject());
  client.Tick(0.02f);
  EXPECT_EQ(seen, (std::vector<std::string>{"create", "destroy"}));
}

}  // namespace
}  // namespace gb

#include <gtest/gtest.h>

#include "physics/PhysicsFixture.h"
#include "rules/GameLayers.h"

namespace gb::testing {
namespace {

class TriggerTest : public PhysicsFixture {};

TEST_F(TriggerTest, EnterStayExitArriveInOrderOnceEachOnBothSides) {
  std::vector<std::string> zoneSide;
  std::vector<std::string> walkerSide;
  GameObject* zone = Box("Zone", Vec3(0, 1, 0), Vec3(4, 2, 4), layers::kRoomTile, true, true);
  zone->AddComponent<CallbackJournal>(zoneSide);
  // A kinematic sphere moved by its transform, 0.5 a step, through the zone along x.
  GameObject* ball = Sphere("Ball", Vec3(-4, 1, 0), 0.25f, layers::kPlayer);
  ball->AddComponent<CallbackJournal>(walkerSide);
  for (int i = 0; i < 17; ++i) {
    client.Tick(0.02f);
    ball->transform().Translate(Vec3(0.5f, 0, 0));
  }
  // In the zone while |x| < 2.25: x = -2 .. 2 at the steps that see it, nine steps.
  std::vector<std::string> expected{"enter:Ball"};
  for (int i = 0; i < 8; ++i) expected.push_back("stay:Ball");
  expected.push_back("exit:Ball");
  EXPECT_EQ(zoneSide, expected);
  for (auto& e : expected) e.replace(e.find("Ball"), 4, "Zone");
  EXPECT_EQ(walkerSide, expected);
}

TEST_F(TriggerTest, ObjectsOwnCollidersNeverMeetButBothMeetOthers) {
  std::vector<std::string> journal;
  CharacterController* hero = Character("Hero", Vec3(0, 0, 0));
  auto* pickup = hero->gameObject().AddComponent<SphereCollider>();
  pickup->isTrigger = true;
  pickup->radius = 1.0f;
  pickup->center = Vec3(0, 1, 0);
  hero->gameObject().AddComponent<CallbackJournal>(journal);
  Steps(2);
  EXPECT_TRUE(journal.empty()) << "the capsule sits inside its own pickup volume";
  Box("Item", Vec3(0.6f, 0.5f, 0), Vec3(0.5f, 0.5f, 0.5f), layers::kItem, true, true);
  Steps(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"enter:Item", "enter:Item"})) << "once through each collider";
}

TEST_F(TriggerTest, CallbacksFollowTheFiftyHertzStepNotTheFrameRate) {
  std::vector<std::string> journal;
  GameObject* zone = Box("Zone", Vec3(0, 1, 0), Vec3(4, 2, 4), layers::kRoomTile, true, true);
  zone->AddComponent<CallbackJournal>(journal);
  Sphere("Ball", Vec3(0, 1, 0), 0.25f, layers::kPlayer);
  struct Case {
    float frame;
    std::size_t callbacks;  // after this frame, in total
  };
  const Case frames[] = {{0.01f, 0}, {0.01f, 1}, {0.04f, 3}, {0.005f, 3}, {0.1f, 8}};
  for (const Case& c : frames) {
    client.Tick(c.frame);
    EXPECT_EQ(journal.size(), c.callbacks) << c.frame;
  }
  EXPECT_EQ(journal.front(), "enter:Ball");
  EXPECT_EQ(journal.back(), "stay:Ball");
}

TEST_F(TriggerTest, TouchingBoundsWithoutTouchingShapesIsNoEnter) {
  std::vector<std::string> journal;
  GameObject* zone = Sphere("Zone", Vec3(0, 0, 0), 1.0f, 0, true);
  zone->AddComponent<CallbackJournal>(journal);
  // Inside the zone's bounding box corner, outside the sphere itself.
  Sphere("Corner", Vec3(0.85f, 0.85f, 0.85f), 0.1f);
  Steps(3);
  EXPECT_TRUE(journal.empty());
}

TEST_F(TriggerTest, DeactivatedOrDestroyedObjectRaisesNothingMore) {
  struct Case {
    const char* name;
    bool destroy;
  };
  for (const Case c : {Case{"deactivate", false}, Case{"destroy", true}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> journal;
    GameObject* zone = Box("Zone", Vec3(0, 1, 0), Vec3(4, 2, 4), layers::kRoomTile, true, true);
    zone->AddComponent<CallbackJournal>(journal);
    GameObject* ball = Sphere("Ball", Vec3(0, 1, 0), 0.25f, layers::kPlayer);
    ball->AddComponent<CallbackJournal>(journal);
    Steps(2);
    ASSERT_EQ(journal.size(), 4u);  // enter and stay, each on both sides
    journal.clear();
    if (c.destroy) {
      scene().Destroy(ball);
    } else {
      ball->SetActive(false);
    }
    Steps(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(world().OverlapSphere(Vec3(0, 1, 0), 0.5f, LayerMask::Bit(layers::kPlayer)).empty());
    if (!c.destroy) {
      // Back again: a fresh enter.
      ball->SetActive(true);
      Steps(1);
      EXPECT_EQ(journal, (std::vector<std::string>{"enter:Ball", "enter:Zone"}));
      scene().Destroy(ball);
    }
    scene().Destroy(zone);
    Steps(1);
  }
}

// Deactivates the other object on contact, as a projectile that hits goes back to its pool.
class DeactivateOnEnter : public Component {
 public:
  explicit DeactivateOnEnter(int& calls) : calls_(calls) {}
  void OnTriggerEnter(Collider& other) override {
    ++calls_;
    gameObject().SetActive(false);
  }
  void OnTriggerStay(Collider& other) override { ++calls_; }

 private:
  int& calls_;
};

TEST_F(TriggerTest, ColliderDeactivatedInsideCallbackGetsNoFurtherCallbacksThatStep) {
  int calls = 0;
  GameObject* shot = Sphere("Shot", Vec3(0, 1, 0), 0.2f, 0, true);
  shot->AddComponent<DeactivateOnEnter>(calls);
  shot->AddComponent<DeactivateOnEnter>(calls);  // a second listener on the same object
  Box("WallA", Vec3(0, 1, 0), Vec3(1, 1, 1), layers::kWall);
  Box("WallB", Vec3(0.2f, 1, 0), Vec3(1, 1, 1), layers::kWall);
  Steps(3);
  EXPECT_EQ(calls, 1) << "one enter, then the shot is out of the world";
}

TEST_F(TriggerTest, LayerChangeAtRunTimeFollowsTheMatrix) {
  std::vector<std::string> journal;
  GameObject* room = Box("Room", Vec3(0, 1, 0), Vec3(4, 2, 4), layers::kRoomTile, true, true);
  room->AddComponent<CallbackJournal>(journal);
  // The default configuration lets room volumes meet characters and monsters only.
  GameObject* thing = Sphere("Thing", Vec3(0, 1, 0), 0.3f, layers::kProp);
  Steps(2);
  EXPECT_TRUE(journal.empty());
  thing->SetLayer(layers::kMonster);
  Steps(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"enter:Thing"}));
}

// A step looks at static colliders only after an object was destroyed or changed layer:
// a static zone destroyed by a callback in the first step of a two-step frame is gone in
// the second, and a static zone put on a layer that meets the thing starts to meet it.
TEST_F(TriggerTest, StaticZoneDestroyedMidFrameOrChangingLayerIsSeenAtTheNextStep) {
  struct DestroyOnEnter : Component {
    void OnTriggerEnter(Collider& other) override { scene().Destroy(&other.gameObject()); }
  };
  std::vector<std::string> journal;
  Box("Zone", Vec3(0, 1, 0), Vec3(4, 2, 4), layers::kRoomTile, true, true);
  GameObject* thing = Sphere("Thing", Vec3(0, 1, 0), 0.3f, layers::kMonster);
  thing->AddComponent<CallbackJournal>(journal);
  thing->AddComponent<DestroyOnEnter>();
  client.Tick(0.04f);  // two fixed steps
  EXPECT_EQ(journal, (std::vector<std::string>{"enter:Zone"})) << "no stay: the zone left before the second step";
  scene().Destroy(thing);
  Steps(1);

  journal.clear();
  GameObject* later = Box("Later", Vec3(0, 1, 0), Vec3(4, 2, 4), layers::kProp, true, true);
  GameObject* visitor = Sphere("Visitor", Vec3(0, 1, 0), 0.3f, layers::kRoomTile);
  visitor->AddComponent<CallbackJournal>(journal);
  Steps(2);
  EXPECT_TRUE(journal.empty()) << "room volumes and props do not meet";
  later->SetLayer(layers::kMonster);
  Steps(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"enter:Later"}));
}

TEST_F(TriggerTest, IgnoredPairRaisesNothingAndMeetsAgainAfterUndo) {
  std::vector<std::string> journal;
  GameObject* shot = Sphere("Shot", Vec3(0, 1, 0), 0.2f, 0, true);
  shot->AddComponent<CallbackJournal>(journal);
  GameObject* shooter = Sphere("Shooter", Vec3(0, 1, 0), 0.5f, layers::kPlayer);
  world().IgnoreCollision(*shot->GetComponent<Collider>(), *shooter->GetComponent<Collider>());
  Steps(3);
  EXPECT_TRUE(journal.empty());
  world().IgnoreCollision(*shot->GetComponent<Collider>(), *shooter->GetComponent<Collider>(), false);
  Steps(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"enter:Shooter"})) << "neither moved, yet they meet again";
}

}  // namespace
}  // namespace gb::testing

/*
 * Lets rigid bodies fall, bounce, slide and run into things, and checks where they come to rest
 * and which callbacks they raise. A body is a collider with a Rigidbody added, and the collider's
 * material supplies bounce and friction. The tests set a velocity or leave the body to gravity,
 * run a number of steps and compare the result with simple mechanics.
 */
#include <gtest/gtest.h>

#include "physics/PhysicsFixture.h"
#include "platform/physics/Layers.h"

namespace gb::testing {
namespace {

class RigidbodyTest : public PhysicsFixture {
 protected:
  Rigidbody* Ball(const std::string& name, const Vec3& position, float bounciness) {
    GameObject* go = Sphere(name, position, 0.25f);
    go->GetComponent<Collider>()->material.bounciness = bounciness;
    return go->AddComponent<Rigidbody>();
  }
};

TEST_F(RigidbodyTest, BouncingSphereBouncesThenComesToRestOnTheFloor) {
  Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  Rigidbody* ball = Ball("Ball", Vec3(0, 3, 0), 0.8f);
  float lowest = 10.0f;
  bool roseAgain = false;
  float previous = 3.0f;
  for (int i = 0; i < 400; ++i) {
    client.Tick(0.02f);
    const float y = ball->transform().Position().y;
    ASSERT_GT(y, 0.2f) << "fell into the floor at step " << i;
    lowest = std::min(lowest, y);
    // A bounce counts only once the ball has been near the floor, where its centre rests at 0.25,
    // and then gains more than a millimetre in one step; small jitter at rest does not pass for
    // one.
    if (lowest < 0.3f && y > previous + 1e-3f) roseAgain = true;
    previous = y;
  }
  EXPECT_TRUE(roseAgain) << "it bounced";
  EXPECT_NEAR(ball->transform().Position().y, 0.25f, 0.03f) << "resting on the floor";
  EXPECT_LT(glm::length(ball->velocity()), 0.05f);
}

TEST_F(RigidbodyTest, FrictionFromTheMaterialsSlowsASlidingBox) {
  struct Case {
    float friction;
    float minDistance;
    float maxDistance;
  };
  // Sliding at 5 units a second for two seconds: without friction it keeps going.
  for (const Case c : {Case{0.0f, 9.5f, 10.5f}, Case{0.8f, 0.5f, 3.0f}}) {
    SCOPED_TRACE(c.friction);
    GameObject* floor = Box("Floor", Vec3(0, -0.5f, 0), Vec3(60, 1, 60));
    floor->GetComponent<Collider>()->material.friction = c.friction;
    GameObject* crate = Box("Crate", Vec3(0, 0.5f, 0), Vec3(1, 1, 1), 0, false);
    crate->GetComponent<Collider>()->material.friction = c.friction;
    auto* body = crate->AddComponent<Rigidbody>();
    // Keeps friction at the base from tipping the crate over, so that it slides.
    body->freezeRotation = true;
    Steps(5);
    body->SetVelocity(Vec3(5, 0, 0));
    Steps(100);
    const float x = crate->transform().Position().x;
    EXPECT_GT(x, c.minDistance);
    EXPECT_LT(x, c.maxDistance);
    scene().Destroy(floor);
    scene().Destroy(crate);
    Steps(1);
  }
}

TEST_F(RigidbodyTest, VelocityAndGravityMoveTheBody) {
  Rigidbody* ball = Ball("Ball", Vec3(0, 10, 0), 0.0f);
  ball->SetVelocity(Vec3(4, 0, 0));
  Steps(50);  // one second
  const Vec3 p = ball->transform().Position();
  EXPECT_NEAR(p.x, 4.0f, 0.05f);
  // One second of free fall is 4.9 units. The tolerance leaves room for the error of moving in
  // steps of 0.02 seconds.
  EXPECT_NEAR(p.y, 10.0f - 0.5f * 9.81f, 0.25f);
  ball->useGravity = false;
  ball->gameObject().GetComponent<Collider>()->Rebuild();
  ball->SetVelocity(Vec3(0));
  const float y = ball->transform().Position().y;
  // With gravity still on, these 0.2 seconds would cost about 0.2 units, far more than the
  // tolerance.
  Steps(10);
  EXPECT_NEAR(ball->transform().Position().y, y, 1e-3f);
}

TEST_F(RigidbodyTest, CollisionEnterOnceOnBothSidesWithNormal) {
  std::vector<std::string> ballSide;
  std::vector<std::string> floorSide;
  GameObject* floor = Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  auto* floorJournal = floor->AddComponent<CallbackJournal>(floorSide);
  Rigidbody* ball = Ball("Ball", Vec3(0, 1, 0), 0.0f);
  auto* ballJournal = ball->gameObject().AddComponent<CallbackJournal>(ballSide);
  // The ball lands well within these two seconds and then stays in contact, so a single entry on
  // each side shows that lying there raises no further enter.
  Steps(100);
  EXPECT_EQ(ballSide, (std::vector<std::string>{"collision:Floor"}));
  EXPECT_EQ(floorSide, (std::vector<std::string>{"collision:Ball"}));
  EXPECT_NEAR(ballJournal->lastNormal.y, 1.0f, 1e-3f) << "from the floor towards the ball";
  EXPECT_NEAR(floorJournal->lastNormal.y, -1.0f, 1e-3f);
}

TEST_F(RigidbodyTest, IgnoredPairPassesThroughAndCollidesAgainAfterUndo) {
  GameObject* slab = Box("Slab", Vec3(0, 0, 0), Vec3(4, 0.5f, 4));
  Rigidbody* ball = Ball("Ball", Vec3(0, 2, 0), 0.0f);
  world().IgnoreCollision(*slab->GetComponent<Collider>(), *ball->gameObject().GetComponent<Collider>());
  // In 0.8 seconds the ball falls about 3.1 units, from 2 to about -1.1.
  Steps(40);
  EXPECT_LT(ball->transform().Position().y, -1.0f) << "fell through the ignored slab";

  world().IgnoreCollision(*slab->GetComponent<Collider>(), *ball->gameObject().GetComponent<Collider>(), false);
  ball->transform().SetPosition(Vec3(0, 2, 0));  // teleport back above it
  // The fall left a speed of nearly 8 units a second, which moving the object is not relied on to
  // clear.
  ball->SetVelocity(Vec3(0));
  Steps(60);
  EXPECT_NEAR(ball->transform().Position().y, 0.25f + 0.25f, 0.05f) << "lands on the slab again";
}

TEST_F(RigidbodyTest, BodyIsStoppedByCharacterAndPushedNoFurther) {
  Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  Character("Hero", Vec3(0, 0, 0));
  Rigidbody* ball = Ball("Ball", Vec3(-3, 1, 0), 0.0f);
  ball->SetVelocity(Vec3(6, 0, 0));
  Steps(50);
  // On the floor the ball's centre is at 0.25, below the centre of the capsule's lower cap at 0.5.
  // The two touch with their centres 0.75 apart, which puts the ball at x = -0.707, just short of
  // the bound. Unhindered, it would get to about 3.
  EXPECT_LT(ball->transform().Position().x, -0.7f) << "a controller is solid for rigid bodies";
}

}  // namespace
}  // namespace gb::testing

/*
 * Moves character capsules against boxes and each other in a headless client and checks where they
 * end up, what flags they report and what a trigger records. SetUp lays the floor and wall, each
 * case adds its characters through PhysicsFixture, ticks, and only then calls Move. Move takes a
 * displacement, so cases that simulate time scale a speed by the 0.02 s tick. A transform marks
 * the feet and the capsule radius is 0.5, so contact with a face leaves the centre 0.5 short of
 * it.
 */
#include <gtest/gtest.h>

#include "physics/PhysicsFixture.h"
#include "rules/GameLayers.h"

namespace gb::testing {
namespace {

class CharacterControllerTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    // Centre -0.5 and height 1 put the floor's top at y = 0, where the characters' feet start.
    Box("Floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    // A wall whose face is the plane x = 3.
    Box("Wall", Vec3(3.5f, 1.5f, 0), Vec3(1, 3, 40), layers::kWall);
  }
};

TEST_F(CharacterControllerTest, PushedIntoWallSlidesAlongItAndNeverPasses) {
  CharacterController* cc = Character("Hero", Vec3(0, 0, 0));
  Steps(1);
  // Diagonally into the wall for two seconds at 5 units a second.
  const Vec3 velocity(5.0f, 0.0f, 5.0f);
  // Unhindered, 100 steps of 0.1 would reach 10 on both axes; the wall may take only the x part,
  // hence z beyond 8.
  for (int i = 0; i < 100; ++i) {
    cc->Move(velocity * 0.02f);
    const Vec3 p = cc->transform().Position();
    // Checked at every step, since a brief pass through the wall would not show in the final
    // position.
    ASSERT_LE(p.x, 3.0f - 0.5f + 1e-3f) << "the capsule passed into the wall at step " << i;
    client.Tick(0.02f);
  }
  const Vec3 p = cc->transform().Position();
  EXPECT_NEAR(p.x, 2.5f, 0.05f) << "rests against the wall";
  EXPECT_GT(p.z, 8.0f) << "slid along the wall instead of sticking";
  EXPECT_NEAR(p.y, 0.0f, 0.05f) << "kept on the floor";
  EXPECT_NE(cc->collisionFlags() & kCollisionSides, 0u);
}

TEST_F(CharacterControllerTest, FastMoveStraightAtWallStopsAtItsFace) {
  CharacterController* cc = Character("Hero", Vec3(0, 0, 0));
  Steps(1);
  // Far more than the wall is thick, in one move: a sweep, not a teleport.
  const unsigned flags = cc->Move(Vec3(20, 0, 0));
  EXPECT_NE(flags & kCollisionSides, 0u);
  EXPECT_LE(cc->transform().Position().x, 2.5f + 1e-3f);
  // The lower bound rules out a move that is refused outright instead of being cut short at the
  // wall.
  EXPECT_GT(cc->transform().Position().x, 2.3f);
}

TEST_F(CharacterControllerTest, StepsOverSmallBumpButNotOverHighBlock) {
  struct Case {
    float height;
    bool climbs;
  };
  for (const Case c : {Case{0.2f, true}, Case{0.8f, false}}) {
    SCOPED_TRACE(c.height);
    // Half the height as centre stands the block on the floor; it spans x from -3.5 to -2.5.
    GameObject* bump = Box("Bump", Vec3(-3, c.height / 2, 0), Vec3(1, c.height, 4));
    CharacterController* cc = Character("Hero", Vec3(-6, 0, 0));
    Steps(1);
    // 80 steps of 0.1 would carry the character from -6 to 2, so ending short of -1 means it was
    // held up. The downward part presses it to the ground.
    for (int i = 0; i < 80; ++i) {
      cc->Move(Vec3(0.1f, -0.1f, 0));
      client.Tick(0.02f);
    }
    const float x = cc->transform().Position().x;
    if (c.climbs) {
      EXPECT_GT(x, -1.0f) << "walked over the bump";
    } else {
      EXPECT_LT(x, -3.5f + 1e-3f) << "stopped at the block";
    }
    // Both heights use the same spot in one scene, so the old block and character must go first.
    scene().Destroy(bump);
    scene().Destroy(&cc->gameObject());
    Steps(1);
  }
}

TEST_F(CharacterControllerTest, GravityPullLandsOnFloorAndGrounds) {
  CharacterController* cc = Character("Hero", Vec3(0, 2, 0));
  Steps(1);
  // The pull adds up to 5 units from a height of 2; the floor has to absorb the rest.
  for (int i = 0; i < 50; ++i) {
    cc->Move(Vec3(0, -5.0f * 0.02f, 0));
    client.Tick(0.02f);
  }
  EXPECT_NEAR(cc->transform().Position().y, 0.0f, 0.05f);
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, DisabledControllerNeitherMovesNorBlocksNorTriggers) {
  std::vector<std::string> journal;
  GameObject* zone = Box("Zone", Vec3(-5, 1, 0), Vec3(2, 2, 2), layers::kRoomTile, true, true);
  zone->AddComponent<CallbackJournal>(journal);
  CharacterController* blocker = Character("Blocker", Vec3(-5, 0, 0));
  Steps(2);
  ASSERT_EQ(journal, (std::vector<std::string>{"enter:Blocker", "stay:Blocker"}));
  // Emptied so that the later check sees only what follows the disabling.
  journal.clear();
  blocker->SetEnabled(false);
  EXPECT_EQ(blocker->Move(Vec3(1, 0, 0)), kCollisionNone);
  EXPECT_EQ(blocker->transform().Position(), Vec3(-5, 0, 0));
  Steps(3);
  EXPECT_TRUE(journal.empty()) << "a disabled controller raises nothing, not even an exit";

  CharacterController* walker = Character("Walker", Vec3(-8, 0, 0));
  Steps(1);
  // The path from -8 to -2 crosses x = -5; an enabled blocker would stop it near -6.
  walker->Move(Vec3(6, 0, 0));
  EXPECT_NEAR(walker->transform().Position().x, -2.0f, 1e-3f) << "walked through the disabled one";
}

TEST_F(CharacterControllerTest, TwoCharactersSpawnedOnOneSpotCanWalkApart) {
  // Two players may draw the same spawn point.
  CharacterController* a = Character("A", Vec3(-3, 0, 0));
  CharacterController* b = Character("B", Vec3(-3, 0, 0));
  Steps(1);
  const struct { Vec3 direction; } cases[] = {{Vec3(1, 0, 0)}, {Vec3(0, 0, 1)}, {Vec3(-0.6f, 0, -0.8f)}};
  for (const auto& c : cases) {
    // Both go back to the same point, so every direction starts from full overlap.
    a->transform().SetPosition(Vec3(-3, 0, 0));
    b->transform().SetPosition(Vec3(-3, 0, 0));
    Steps(1);
    // 20 steps of 0.1 make 2 units; the limit of 1.8 allows about two steps lost in getting free.
    for (int i = 0; i < 20; ++i) a->Move(c.direction * 0.1f + Vec3(0, -0.1f, 0));
    // Out of the other capsule within a step or two, then free.
    EXPECT_GT(glm::distance(a->transform().Position(), Vec3(-3, 0, 0)), 1.8f) << c.direction.x << "," << c.direction.z;
  }
}

TEST_F(CharacterControllerTest, ControllersBlockEachOtherUnlessTheirLayersDoNotMeet) {
  CharacterController* a = Character("A", Vec3(-4, 0, 0), layers::kPlayer);
  Character("B", Vec3(0, 0, 0), layers::kMonster);
  Steps(1);
  a->Move(Vec3(6, 0, 0));
  // Two radii of 0.5 keep the centres 1 apart, so A stops at -1 before B at 0.
  EXPECT_LE(a->transform().Position().x, -1.0f + 1e-3f);

  world().IgnoreLayerCollision(layers::kPlayerRolling, layers::kMonster);
  // No tick follows, so the next Move must already use the new layer.
  a->gameObject().SetLayer(layers::kPlayerRolling);  // rolling through monsters
  a->Move(Vec3(4, 0, 0));
  EXPECT_GT(a->transform().Position().x, 1.5f);
}

}  // namespace
}  // namespace gb::testing

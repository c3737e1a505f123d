/*
 * Checks the scene queries SphereCast, Raycast and OverlapSphere: which collider they report, at
 * what distance and normal, and how the layer mask and trigger option filter the result.
 * PhysicsFixture places the colliders, and the queries run without a tick in between, so new
 * objects must be found at once. A sphere's hit distance is the path of its centre, so it ends one
 * radius before the face when it meets it head on.
 */
#include <gtest/gtest.h>

#include "physics/PhysicsFixture.h"
#include "rules/GameLayers.h"

namespace gb::testing {
namespace {

class QueryTest : public PhysicsFixture {};

TEST_F(QueryTest, SphereSweepHitsWallWithTheWallsNormal) {
  struct Case {
    Vec3 wallCentre;
    Vec3 wallSize;
    Vec3 direction;
    Vec3 normal;
    float distance;
  };
  // First case: the face is at 10 - 1 = 9, less the radius 0.5 gives 8.5. The slanted direction
  // has length 1.118034 and is not normalised, yet the distance expected is in world units, about
  // 9.5.
  const Case cases[] = {
      {Vec3(10, 0, 0), Vec3(2, 4, 8), Vec3(1, 0, 0), Vec3(-1, 0, 0), 8.5f},
      {Vec3(0, 0, -6), Vec3(8, 4, 2), Vec3(0, 0, -1), Vec3(0, 0, 1), 4.5f},
      // At a slant, the normal is still the face's.
      {Vec3(10, 0, 0), Vec3(2, 4, 20), Vec3(1, 0, 0.5f), Vec3(-1, 0, 0), 8.5f * 1.118034f},
  };
  for (const Case& c : cases) {
    GameObject* wall = Box("Wall", c.wallCentre, c.wallSize, layers::kWall);
    RaycastHit hit;
    ASSERT_TRUE(world().SphereCast(Vec3(0), 0.5f, c.direction, hit, 50.0f, LayerMask::Of({layers::kWall})));
    EXPECT_EQ(hit.collider, wall->GetComponent<Collider>());
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f);
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f);
    EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-3f);
    EXPECT_NEAR(hit.distance, c.distance, 0.02f);
    // The absolute normal picks the wall's size along that axis; half of it leads from the centre
    // to the hit face, for example 10 - 1 = 9.
    const Vec3 face = c.wallCentre + c.normal * (glm::dot(glm::abs(c.normal), c.wallSize) * 0.5f);
    EXPECT_NEAR(glm::dot(hit.point - face, c.normal), 0.0f, 0.02f) << "the point lies on the face";
    // The first and third walls share a centre, so each is removed before the next is placed.
    scene().Destroy(wall);
    Steps(1);
  }
}

TEST_F(QueryTest, SphereSweepSeesOnlyItsMaskAndNotTriggersUnlessAsked) {
  Box("Prop", Vec3(5, 0, 0), Vec3(1, 2, 2), layers::kProp);
  Box("Zone", Vec3(3, 0, 0), Vec3(1, 2, 2), layers::kRoomTile, true, true);
  GameObject* wall = Box("Wall", Vec3(9, 0, 0), Vec3(1, 2, 2), layers::kWall);
  RaycastHit hit;
  // The zone's layer is in the mask, so only its being a trigger keeps it out by default.
  ASSERT_TRUE(
      world().SphereCast(Vec3(0), 0.3f, Vec3(1, 0, 0), hit, 20.0f, LayerMask::Of({layers::kWall, layers::kRoomTile})));
  EXPECT_EQ(hit.collider, wall->GetComponent<Collider>()) << "past the prop (not asked) and the trigger";
  // The same sweep with triggers included must return the zone, which is nearer than the wall.
  ASSERT_TRUE(world().SphereCast(Vec3(0), 0.3f, Vec3(1, 0, 0), hit, 20.0f,
                                 LayerMask::Of({layers::kWall, layers::kRoomTile}), QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Zone");
  // The sphere would touch the wall after 8.5 - 0.3 = 8.2, well past the limit of 4.
  EXPECT_FALSE(world().SphereCast(Vec3(0), 0.3f, Vec3(1, 0, 0), hit, 4.0f, LayerMask::Of({layers::kWall})))
      << "the wall is beyond the distance";
}

TEST_F(QueryTest, QueriesStartingInsideAColliderPassThroughIt) {
  // A beam from the muzzle, inside the shooter's own capsule, meets the wall beyond.
  CharacterController* shooter = Character("Shooter", Vec3(0, 0, 0));
  GameObject* wall = Box("Wall", Vec3(0, 1.5f, 6), Vec3(8, 3, 1), layers::kWall);
  // The mask includes the shooter, as the last cast shows, so it is the start inside the capsule
  // that lets the beam out, not the filter.
  const LayerBits mask = LayerMask::Of({layers::kPlayer, layers::kWall});
  RaycastHit hit;
  // The start is 0.3 from the capsule's axis, and with radius 0.1 the sphere lies wholly within
  // the 0.5.
  ASSERT_TRUE(world().SphereCast(Vec3(0, 1.2f, 0.3f), 0.1f, Vec3(0, 0, 1), hit, 20.0f, mask));
  EXPECT_EQ(hit.collider, wall->GetComponent<Collider>());
  ASSERT_TRUE(world().Raycast(Vec3(0, 1.2f, 0.3f), Vec3(0, 0, 1), hit, 20.0f, mask));
  EXPECT_EQ(hit.collider, wall->GetComponent<Collider>());
  // A sphere that starts half in the wall does not report it either.
  EXPECT_FALSE(world().SphereCast(Vec3(0, 1.5f, 5.3f), 0.5f, Vec3(0, 0, 1), hit, 3.0f, LayerMask::Of({layers::kWall})));
  // From outside, the shooter is hit like anything else.
  ASSERT_TRUE(world().SphereCast(Vec3(0, 1.2f, -5), 0.1f, Vec3(0, 0, 1), hit, 20.0f, mask));
  EXPECT_EQ(hit.collider, shooter);
  // From z = -5 to the axis is 5, less the capsule's radius and the sphere's: 4.4.
  EXPECT_NEAR(hit.distance, 5.0f - 0.5f - 0.1f, 0.02f);
}

TEST_F(QueryTest, OverlapSphereFindsOnlyTheAskedLayers) {
  Sphere("Player1", Vec3(1, 0, 0), 0.5f, layers::kPlayer);
  Sphere("Monster1", Vec3(-1, 0, 0), 0.5f, layers::kMonster);
  Sphere("Monster2", Vec3(0, 0, 2), 0.5f, layers::kMonster);
  // Its nearest point is 5.5 away, outside the query radius of 2. Monster2, centred exactly 2
  // away, counts because its surface reaches in to 1.5.
  Sphere("FarMonster", Vec3(0, 0, 6), 0.5f, layers::kMonster);
  Box("Wall", Vec3(0, 0, -2), Vec3(4, 2, 1), layers::kWall);
  // Shares the player's layer, so only the trigger option can tell it from Player1.
  Sphere("ItemTrigger", Vec3(0, 0, 0), 0.5f, layers::kPlayer, true);
  const auto names = [](const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    for (Collider* c : found) out.push_back(c->gameObject().Name());
    // Sorted so that the cases do not depend on the order of the results; a collider reported
    // twice would still show.
    std::sort(out.begin(), out.end());
    return out;
  };
  struct Case {
    LayerBits mask;
    QueryTriggerInteraction triggers;
    std::vector<std::string> expected;
  };
  // The first and third cases differ on ItemTrigger: ignored as a trigger in one, found in the
  // other. The last asks for a layer with nothing on it and expects an empty list.
  const Case cases[] = {
      {LayerMask::Of({layers::kPlayer, layers::kMonster}),
       QueryTriggerInteraction::Ignore,
       {"Monster1", "Monster2", "Player1"}},
      {LayerMask::Of({layers::kMonster}), QueryTriggerInteraction::Ignore, {"Monster1", "Monster2"}},
      {LayerMask::Of({layers::kPlayer}), QueryTriggerInteraction::Collide, {"ItemTrigger", "Player1"}},
      {LayerMask::Of({layers::kWall}), QueryTriggerInteraction::Ignore, {"Wall"}},
      {LayerMask::Of({layers::kItem}), QueryTriggerInteraction::Collide, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(world().OverlapSphere(Vec3(0), 2.0f, c.mask, c.triggers)), c.expected) << c.mask;
  }
}

TEST_F(QueryTest, RaycastStopsAtFirstColliderOfMask) {
  Box("Near", Vec3(0, 0, 3), Vec3(2, 2, 1), layers::kProp);
  Box("Far", Vec3(0, 0, 8), Vec3(2, 2, 1), layers::kWall);
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast(Vec3(0), Vec3(0, 0, 1), hit, 20.0f));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Near");
  // A ray has no radius to subtract, so this is the plain distance to the face at 3 - 0.5.
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  // The mask must apply before the nearest hit is chosen, or the prop in front would hide the
  // wall.
  ASSERT_TRUE(world().Raycast(Vec3(0), Vec3(0, 0, 1), hit, 20.0f, LayerMask::Of({layers::kWall})));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Far");
}

}  // namespace
}  // namespace gb::testing

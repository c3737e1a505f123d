/*
 * Checks the transform arithmetic on a parent that is moved, turned and scaled, so that a missed
 * or misordered step changes the result. The fixture builds that parent and a child with no offset
 * of its own in an empty scene. The tests then convert points and directions both ways, change the
 * parent link, and aim an object at a point.
 */
#include <gtest/gtest.h>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"

namespace gb {
namespace {

// Compares each axis with an absolute tolerance, since rotations and their inverses leave small
// rounding errors.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
 protected:
  TransformTest() {
    client.scenes().Register("Empty", [](Scene&) {});
    client.scenes().LoadSceneNow("Empty");
    parent = client.scene().CreateObject("parent");
    child = client.scene().CreateObject("child", &parent->transform());
    // Parent at (10, 0, 5), turned 90 degrees to the right (forward becomes +X), scale 2.
    parent->transform().SetPosition(Vec3(10, 0, 5));
    parent->transform().SetRotation(EulerDegrees(0, 90, 0));
    parent->transform().SetLocalScale(Vec3(2.0f));
  }
  Client client;
  GameObject* parent = nullptr;
  GameObject* child = nullptr;
};

TEST_F(TransformTest, LocalAndWorldConversionsAgreeBothWays) {
  Transform& p = parent->transform();
  ExpectNear(p.Forward(), Vec3(1, 0, 0));
  ExpectNear(p.Right(), Vec3(0, 0, -1));
  // Local (0, 0, 1) is one forward step, doubled by the scale.
  ExpectNear(p.TransformPoint(Vec3(0, 0, 1)), Vec3(12, 0, 5));
  ExpectNear(p.InverseTransformPoint(Vec3(12, 0, 5)), Vec3(0, 0, 1));
  // Directions ignore position and scale.
  ExpectNear(p.TransformDirection(Vec3(0, 0, 1)), Vec3(1, 0, 0));
  ExpectNear(p.InverseTransformDirection(Vec3(1, 0, 0)), Vec3(0, 0, 1));

  // Scale doubles (0, 1, 1) to (0, 2, 2), the turn takes the forward part to +X, giving (2, 2, 0),
  // and adding (10, 0, 5) gives (12, 2, 5).
  child->transform().SetLocalPosition(Vec3(0, 1, 1));
  ExpectNear(child->transform().Position(), Vec3(12, 2, 5));
  child->transform().SetPosition(Vec3(10, 0, 5));
  ExpectNear(child->transform().LocalPosition(), Vec3(0, 0, 0));
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseAndRefusesCycles) {
  child->transform().SetLocalPosition(Vec3(0, 0, 3));
  const Vec3 world = child->transform().Position();
  // Keeping the world pose means rewriting the local one: the scale of 2 that came from the parent
  // becomes the child's own.
  child->transform().SetParent(nullptr);
  ExpectNear(child->transform().Position(), world);
  ExpectNear(child->transform().LocalScale(), Vec3(2.0f));
  child->transform().SetParent(&parent->transform());
  ExpectNear(child->transform().Position(), world);
  EXPECT_FALSE(parent->transform().SetParent(&child->transform())) << "a cycle would hang every walk up";
}

TEST_F(TransformTest, LookAtTurnsForwardToTargetWithUpAxis) {
  Transform& c = child->transform();
  // Detached, so the parent's turn and scale do not enter the results.
  c.SetParent(nullptr);
  c.SetPosition(Vec3(0, 0, 0));
  c.LookAt(Vec3(-5, 0, 0));
  ExpectNear(c.Forward(), Vec3(-1, 0, 0));
  ExpectNear(c.Up(), Vec3(0, 1, 0));
  // The second argument is the up direction. It is at right angles to the new forward, so Up can
  // match it exactly.
  c.LookAt(Vec3(0, 0, 5), Vec3(1, 0, 0));
  ExpectNear(c.Forward(), Vec3(0, 0, 1));
  ExpectNear(c.Up(), Vec3(1, 0, 0));
}

}  // namespace
}  // namespace gb

/*
 * Checks how a camera maps world points to pixels and pixels back to rays, on a default 1280 x 720
 * screen. The tests project a point, cast a ray through the resulting pixel and intersect it with
 * a ground plane, so an error in either direction shows as a shifted hit. Aspect, orthographic
 * size and viewport are checked against values worked out by hand, and the plane's own ray test is
 * covered at the end.
 */
#include <gtest/gtest.h>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"

namespace gb {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  // The scene has to be loaded before an object can be created in it, and the camera component
  // needs that object.
  CameraTest() {
    client.scenes().Register("S", [](Scene&) {});
    client.scenes().LoadSceneNow("S");
    GameObject* go = client.scene().CreateObject("camera");
    camera = go->AddComponent<Camera>();
  }
  // The game's view: high above the ground, tilted down towards +z.
  void TopDown() {
    camera->transform().SetPosition(Vec3(3, 20, -9));
    camera->transform().SetRotation(EulerDegrees(62, 0, 0));
  }
  Client client;
  Camera* camera = nullptr;
};

TEST_F(CameraTest, ScreenRaysHitTheGroundWhereTheWorldPointIsDrawn) {
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    TopDown();
    camera->SetOrthographic(ortho);
    camera->orthographicSize = 12;
    // The plane lies at y = 1.1, the height of the test points, so the ray through a point's pixel
    // must meet the plane at that very point.
    const Plane ground(Vec3(0, 1, 0), Vec3(0, 1.1f, 0));
    for (const Vec3& world : {Vec3(3, 1.1f, 2), Vec3(-4, 1.1f, 8), Vec3(10, 1.1f, -1)}) {
      const Vec3 screen = camera->WorldToScreenPoint(world);
      EXPECT_GT(screen.z, 0.0f) << "in front of the camera";
      const Ray ray = camera->ScreenPointToRay(screen);
      float enter = 0;
      ASSERT_TRUE(ground.Raycast(ray, enter));
      const Vec3 hit = ray.GetPoint(enter);
      EXPECT_NEAR(hit.x, world.x, 1e-3f);
      EXPECT_NEAR(hit.z, world.z, 1e-3f);
    }
  }
}

TEST_F(CameraTest, ScreenAxesMatchTheWorldAsThePlayerSeesIt) {
  // Looking straight down with up = +z: right on the screen is +x, up on the screen is +z.
  camera->transform().SetPosition(Vec3(0, 30, 0));
  // The up vector is given because the view runs along the y axis; with y as up, the roll around
  // the view direction would be undefined.
  camera->transform().SetRotation(LookRotation(Vec3(0, -1, 0), Vec3(0, 0, 1)));
  const Vec3 centre = camera->WorldToScreenPoint(Vec3(0, 0, 0));
  EXPECT_NEAR(centre.x, 640, 1e-2f);
  EXPECT_NEAR(centre.y, 360, 1e-2f);
  EXPECT_GT(camera->WorldToScreenPoint(Vec3(5, 0, 0)).x, centre.x);
  EXPECT_GT(camera->WorldToScreenPoint(Vec3(0, 0, 5)).y, centre.y);
  const Ray ray = camera->ScreenPointToRay(Vec3(640, 360, 0));
  EXPECT_NEAR(ray.direction.y, -1.0f, 1e-4f);
}

TEST_F(CameraTest, AspectFollowsTheTargetUnlessFixed) {
  // Each step overrides the one before: the screen gives 1280 / 720, then 1000 / 500 = 2, a square
  // target texture gives 1, and an aspect set by hand beats the texture.
  EXPECT_FLOAT_EQ(camera->Aspect(), 1280.0f / 720.0f);
  client.Get<Screen>().SetSize(1000, 500);
  EXPECT_FLOAT_EQ(camera->Aspect(), 2.0f);
  camera->targetTexture = std::make_shared<RenderTexture>("minimap", 256, 256);
  EXPECT_FLOAT_EQ(camera->Aspect(), 1.0f);
  camera->SetAspect(16.0f / 9.0f);
  EXPECT_FLOAT_EQ(camera->Aspect(), 16.0f / 9.0f);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheVisibleHeight) {
  camera->SetOrthographic(true);
  camera->orthographicSize = 33.75f;
  camera->transform().SetPosition(Vec3(0, 50, 0));
  camera->transform().SetRotation(LookRotation(Vec3(0, -1, 0), Vec3(0, 0, 1)));
  // A point 33.75 above the centre is at the edge of the view, so it lands on the top row, y =
  // 720.
  EXPECT_NEAR(camera->WorldToScreenPoint(Vec3(0, 0, 33.75f)).y, 720.0f, 1e-2f);
  // Half the width is 33.75 * 16 / 9 = 60, so x = 60 lands on the right edge: 640 + 640 = 1280.
  EXPECT_NEAR(camera->WorldToScreenPoint(Vec3(60, 0, 0)).x, 640.0f + 60.0f / (33.75f * 16.0f / 9.0f) * 640.0f, 0.05f);
}

TEST_F(CameraTest, ViewportRectPlacesThePictureInPartOfTheScreen) {
  // The top-right quarter of a 1280 x 720 screen, looking straight down.
  camera->viewportRect = Vec4(0.5f, 0.5f, 0.5f, 0.5f);
  camera->transform().SetPosition(Vec3(0, 30, 0));
  camera->transform().SetRotation(LookRotation(Vec3(0, -1, 0), Vec3(0, 0, 1)));
  EXPECT_FLOAT_EQ(camera->Aspect(), 640.0f / 360.0f);
  // The part starts at pixel (640, 360) and is 640 x 360 large, which puts its centre at (640 +
  // 320, 360 + 180) = (960, 540).
  const Vec3 centre = camera->WorldToScreenPoint(Vec3(0));
  EXPECT_NEAR(centre.x, 960.0f, 1e-2f);
  EXPECT_NEAR(centre.y, 540.0f, 1e-2f);
  const Plane ground(Vec3(0, 1, 0), Vec3(0));
  for (const Vec3& world : {Vec3(4, 0, 3), Vec3(-6, 0, -2)}) {
    const Ray ray = camera->ScreenPointToRay(camera->WorldToScreenPoint(world));
    float enter = 0;
    ASSERT_TRUE(ground.Raycast(ray, enter));
    EXPECT_NEAR(ray.GetPoint(enter).x, world.x, 1e-3f);
    EXPECT_NEAR(ray.GetPoint(enter).z, world.z, 1e-3f);
  }
}

struct PlaneCase {
  const char* what;
  Ray ray;
  bool hits;
  float enter;
};

TEST(PlaneTest, RaycastReportsTheDistanceEvenWhenItMisses) {
  const Plane plane(Vec3(0, 1, 0), Vec3(0, 1.1f, 0));
  // The distance is the height to cover divided by the direction's y. The slanted ray has 3 to
  // fall at 1 / sqrt(2) per unit, hence 3 * sqrt(2); a ray pointing away gets a negative distance
  // and counts as a miss.
  const PlaneCase cases[] = {
      {"down onto it", {Vec3(0, 11.1f, 0), Vec3(0, -1, 0)}, true, 10.0f},
      {"away from it", {Vec3(0, 11.1f, 0), Vec3(0, 1, 0)}, false, -10.0f},
      {"parallel", {Vec3(0, 5, 0), Vec3(1, 0, 0)}, false, 0.0f},
      {"slanted", {Vec3(0, 4.1f, 0), glm::normalize(Vec3(0, -1, 1))}, true, 3.0f * std::sqrt(2.0f)},
  };
  for (const PlaneCase& c : cases) {
    // A start value that no case expects shows that Raycast writes the distance on a miss too,
    // including 0 for a parallel ray.
    float enter = 123;
    EXPECT_EQ(plane.Raycast(c.ray, enter), c.hits) << c.what;
    EXPECT_NEAR(enter, c.enter, 1e-4f) << c.what;
  }
}

}  // namespace
}  // namespace gb

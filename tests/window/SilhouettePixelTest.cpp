// A character behind a wall, drawn in a real (hidden) window from the play camera's angle:
// with an occluded colour it shows through the wall as a silhouette in that colour, and
// only where the wall hides it; without, the wall hides it.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/Screen.h"
#include "platform/render/Shapes.h"
#include "platform/ui/WindowPlatform.h"

namespace gb {
namespace {

class SilhouettePixelTest : public test::DrawnWindowTest {
 protected:
  void SetUp() override {
    OpenOrSkip("Silhouette", 320, 240);
    if (IsSkipped()) return;
    Scene& scene = client.scene();
    auto grey = std::make_shared<Material>(Material{"", Vec4(0.4f, 0.4f, 0.4f, 1.0f)});
    GameObject* floor = scene.CreateObject("floor");
    floor->AddComponent<MeshFilter>(shapes::Quad(Vec2(40, 40)));
    floor->AddComponent<MeshRenderer>(grey);
    // A wall 3 high along x, between the camera (to the south, high up, as the play camera
    // is) and one body right behind it; another body stands in the open beside the wall.
    GameObject* wall = scene.CreateObject("wall");
    wall->transform().SetPosition(Vec3(-2.0f, 1.5f, -1.0f));
    wall->transform().SetLocalScale(Vec3(8.0f, 3.0f, 1.0f));
    wall->AddComponent<MeshFilter>(shapes::Box(Vec3(1.0f)));
    wall->AddComponent<MeshRenderer>(std::make_shared<Material>(Material{"", Vec4(0.55f, 0.52f, 0.48f, 1.0f)}));
    auto blue = std::make_shared<Material>(Material{"", Vec4(0.2f, 0.4f, 0.9f, 1)});
    auto capsule = shapes::Capsule(0.4f, 1.8f);
    for (int i = 0; i < 2; ++i) {
      GameObject* body = scene.CreateObject("body");
      body->transform().SetPosition(i == 0 ? kHiddenAt : kOpenAt);
      body->AddComponent<MeshFilter>(capsule);
      bodies[i] = body->AddComponent<MeshRenderer>(blue);
    }

    GameObject* eye = scene.CreateObject("camera");
    eye->transform().SetPosition(Vec3(0.0f, 18.0f, -8.0f));
    eye->transform().LookAt(Vec3(1.0f, 0.9f, 0.0f));
    camera = eye->AddComponent<Camera>();
    eye->AddComponent<PostProcessing>()->profile = std::make_shared<PostProcessProfile>();
  }

  Vec3 ColourAt(const Image8& image, const Vec3& world) {
    const float dpi = Dpi();
    const Vec3 s = camera->WorldToScreenPoint(world);
    const std::uint8_t* p = PixelAt(image, static_cast<int>(s.x * dpi), static_cast<int>(s.y * dpi));
    return Vec3(p[0], p[1], p[2]) / 255.0f;
  }

  static constexpr Vec3 kHiddenAt{-1.0f, 0.0f, 0.0f};
  static constexpr Vec3 kOpenAt{4.0f, 0.0f, 0.0f};
  MeshRenderer* bodies[2] = {nullptr, nullptr};
  Camera* camera = nullptr;
};

TEST_F(SilhouettePixelTest, AHiddenCharacterShowsThroughTheWallInItsOccludedColourOnly) {
  const Vec3 hidden = kHiddenAt + Vec3(0.0f, 0.9f, 0.0f);
  const Vec3 open = kOpenAt + Vec3(0.0f, 0.9f, 0.0f);
  const Vec3 wall_only(-5.0f, 1.5f, -1.5f);
  const Image8 plain = Frame();
  const Vec3 wall = ColourAt(plain, hidden);
  EXPECT_LT(wall.z - wall.x, 0.1f) << "the wall hides the body";
  EXPECT_GT(ColourAt(plain, open).z - ColourAt(plain, open).x, 0.2f) << "the body in the open is seen";

  const Vec4 magenta(1.0f, 0.0f, 1.0f, 0.85f);
  for (MeshRenderer* b : bodies) b->occludedColor = magenta;
  const Image8 seen = Frame();
  SavePng("test_artifacts/silhouette.png", seen);
  const Vec3 through = ColourAt(seen, hidden);
  EXPECT_GT(through.x - through.y, 0.4f) << "the silhouette's colour over the wall";
  EXPECT_GT(through.z - through.y, 0.4f);
  EXPECT_LT(glm::length(ColourAt(seen, open) - ColourAt(plain, open)), 0.05f) << "a body in sight is drawn as it is";
  EXPECT_LT(glm::length(ColourAt(seen, wall_only) - ColourAt(plain, wall_only)), 0.02f) << "the rest of the wall";

  for (MeshRenderer* b : bodies) b->occludedColor = Vec4(0.0f);
  EXPECT_LT(glm::length(ColourAt(Frame(), hidden) - wall), 0.02f) << "no occluded colour, no silhouette";
}

}  // namespace
}  // namespace gb

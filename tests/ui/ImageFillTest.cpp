/*
 * Asks images for their mesh directly and measures it, so fills are checked by geometry and
 * without drawing. Covered area verifies the amount, and vertex positions verify the bounds and
 * the turning direction. The remaining tests cover the limits of the fill amount, sizing an image
 * from its sprite, and an area that takes part in the layout but yields no geometry.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RaycastArea.h"

namespace gb {
namespace {

struct FillCase {
  Image::FillMethod method;
  int origin;
  float amount;
};

// The filled area is the fill amount's share of the rect, for every method and origin (a
// radial fill sweeps by angle, so its area is that share at every eighth).
TEST(ImageFillTest, CoveredAreaMatchesTheFillAmount) {
  test::UiFixture ui;
  auto* image = ui.Box("cooldown", Vec2(0), Vec2(80, 40)).AddComponent<Image>();
  image->type = Image::Type::Filled;
  const Rect r = image->rectTransform()->ScreenRect();
  for (auto method : {Image::FillMethod::Horizontal, Image::FillMethod::Vertical, Image::FillMethod::Radial360}) {
    for (int origin : {0, 1, 2, 3}) {
      // Straight fills are tried from origins 0 and 1 only; the radial fill is tried from all
      // four.
      if (method != Image::FillMethod::Radial360 && origin > 1) continue;
      for (float amount : {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.875f, 1.0f, 0.1f, 0.6f}) {
        const bool radial = method == Image::FillMethod::Radial360;
        // At eighths the sweep's edge meets a corner or the middle of a side, cutting the 80 x 40
        // rect into equal triangles of 400. Between them area and angle part, so 0.1 and 0.6 are
        // left to the straight fills. Eighths are exact in binary, which makes the comparison with
        // floor reliable.
        if (radial && amount * 8 != std::floor(amount * 8)) continue;
        image->fillMethod = method;
        image->fillOrigin = origin;
        image->SetFillAmount(amount);
        for (bool clockwise : {true, false}) {
          image->fillClockwise = clockwise;
          UiMesh mesh;
          image->OnPopulateMesh(mesh, r);
          // The direction must not change the area: 0.625 of 3200 is 2000 either way.
          EXPECT_NEAR(mesh.Area(), amount * 80 * 40, 0.5f)
              << "method " << static_cast<int>(method) << " origin " << origin << " amount " << amount;
          for (const UiVertex& v : mesh.vertices) {
            // Area alone would not notice a shape of the right size lying partly outside the rect.
            EXPECT_TRUE(v.position.x >= -1e-3f && v.position.x <= 80.001f && v.position.y >= -1e-3f &&
                        v.position.y <= 40.001f);
          }
        }
      }
    }
  }
}

TEST(ImageFillTest, RadialFillStartsAtItsOriginAndTurnsTheRightWay) {
  test::UiFixture ui;
  auto* image = ui.Box("roll", Vec2(0), Vec2(100, 100)).AddComponent<Image>();
  image->type = Image::Type::Filled;
  image->fillMethod = Image::FillMethod::Radial360;
  image->fillOrigin = 2;  // top
  image->SetFillAmount(0.25f);
  auto covered_x = [&](bool clockwise) {
    image->fillClockwise = clockwise;
    UiMesh mesh;
    image->OnPopulateMesh(mesh, image->rectTransform()->ScreenRect());
    float sum = 0;
    // Offsets from the centre line x = 50 are summed, so a positive result means the shape lies to
    // the right and a negative one to the left. Vertices on the line add nothing.
    for (const UiVertex& v : mesh.vertices) sum += v.position.x - 50.0f;
    return sum;
  };
  // A quarter from the top, clockwise, covers the top-right quadrant.
  EXPECT_GT(covered_x(true), 0.0f);
  EXPECT_LT(covered_x(false), 0.0f);
}

TEST(ImageFillTest, FillAmountIsClamped) {
  test::UiFixture ui;
  auto* image = ui.Box("reload", Vec2(0), Vec2(10, 10)).AddComponent<Image>();
  image->SetFillAmount(1.7f);
  EXPECT_EQ(image->FillAmount(), 1.0f);
  image->SetFillAmount(-0.2f);
  EXPECT_EQ(image->FillAmount(), 0.0f);
}

TEST(ImageFillTest, NativeSizeIsTheSpritesOwn) {
  test::UiFixture ui;
  SpriteLibrary& sprites = ui.client.Get<SpriteLibrary>();
  ASSERT_TRUE(sprites.Register("Icons/Rifle", Sprite{"Rifle", 96, 48, {}}));
  // Three bytes cannot hold 2 x 2 pixels, so the sprite is refused, whereas "Rifle" with no pixel
  // data at all is accepted.
  EXPECT_FALSE(sprites.Register("Icons/Bad", Sprite{"Bad", 2, 2, std::vector<std::uint8_t>(3)}));
  // A stretched element takes its size from its parent, so the exact 96 x 48 shows that the native
  // size holds whatever the anchors were.
  GameObject& icon = CreateStretchedElement(ui.scene(), "icon", ui.root(), 10.0f);
  auto* image = icon.AddComponent<Image>();
  image->SetSprite(sprites.Load("Icons/Rifle"));
  image->SetNativeSize();
  EXPECT_EQ(image->rectTransform()->CanvasRect().size, Vec2(96, 48));
  EXPECT_EQ(image->SpriteName(), "Rifle");
}

TEST(ImageFillTest, RaycastAreaDrawsNothing) {
  test::UiFixture ui;
  auto* area = ui.Box("background", Vec2(0), Vec2(100, 100)).AddComponent<RaycastArea>();
  UiMesh mesh;
  // The quad is there beforehand so that the area has to clear the mesh, not merely add nothing to
  // it.
  mesh.AddQuad(Vec2(0), Vec2(1), Vec4(1));
  area->OnPopulateMesh(mesh, area->rectTransform()->ScreenRect());
  EXPECT_TRUE(mesh.Empty());
  const auto before = area->GeometryVersion();
  area->SetColor(Vec4(0.5f));
  EXPECT_EQ(area->GeometryVersion(), before) << "never rebuilt";
}

}  // namespace
}  // namespace gb

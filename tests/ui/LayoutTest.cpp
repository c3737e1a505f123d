/*
 * Checks how anchors, pivot, position and size turn into a rect on the canvas, and how the canvas
 * turns into pixels. The first part runs one test body over a table of child placements in a fixed
 * parent. The second varies the screen size and confirms the scale factor, then converts a
 * position to the screen and back.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/RectTransform.h"

namespace gb {
namespace {

// The expected corner is in canvas coordinates, so it includes the parent's own offset of (100,
// 50).
struct LayoutCase {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, position, size;
  Vec2 expectMin, expectSize;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, RectInsideParent) {
  test::UiFixture ui;
  // A 400 x 200 parent whose bottom-left corner is at (100, 50).
  GameObject& parent = ui.Box("parent", Vec2(100, 50), Vec2(400, 200));
  GameObject& child = CreateUiElement(ui.scene(), "child", parent, Vec2(0.0f), Vec2(0.0f), Vec2(0.0f));
  auto* rect = child.GetComponent<RectTransform>();
  const LayoutCase& c = GetParam();
  rect->anchorMin = c.anchorMin;
  rect->anchorMax = c.anchorMax;
  rect->pivot = c.pivot;
  rect->anchoredPosition = c.position;
  rect->sizeDelta = c.size;
  const Rect r = rect->CanvasRect();
  EXPECT_FLOAT_EQ(r.min.x, c.expectMin.x) << c.what;
  EXPECT_FLOAT_EQ(r.min.y, c.expectMin.y) << c.what;
  EXPECT_FLOAT_EQ(r.size.x, c.expectSize.x) << c.what;
  EXPECT_FLOAT_EQ(r.size.y, c.expectSize.y) << c.what;
}

// The corner is the anchor point plus the position minus pivot times size. Centred: the anchor is
// (300, 150), less (20, 10) gives (280, 140). Top-right: (500, 250) moved by -10 is (490, 240),
// less (50, 30) gives (440, 210). With stretched anchors the size is added to the anchors' span,
// so -20 makes 400 into 380. The top band starts at 50 + 0.75 * 200 = 200 and is 50 high.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTest,
    ::testing::Values(
        LayoutCase{"centred, fixed size", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {40, 20}, {280, 140}, {40, 20}},
        LayoutCase{
            "top-right corner, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 30}, {440, 210}, {50, 30}},
        LayoutCase{"bottom-left corner, moved", {0, 0}, {0, 0}, {0, 0}, {5, 7}, {10, 10}, {105, 57}, {10, 10}},
        LayoutCase{"stretched, inset 10", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, {110, 60}, {380, 180}},
        LayoutCase{
            "stretched across the top band", {0, .75f}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 200}, {400, 50}}));

struct ScaleCase {
  int width, height;
  float match;
  float expectScale;
};

TEST(CanvasTest, ScaleFollowsScreenSize) {
  // The factor is 1 at 1280 x 720. For 2560 x 360 the width ratio is 2 and the height ratio 0.5:
  // match 0 takes the width, 1 the height. At 0.5 the result is 1, the geometric mean; a plain
  // average would give 1.25.
  const ScaleCase cases[] = {
      {1280, 720, 0.5f, 1.0f},
      {2560, 1440, 0.5f, 2.0f},
      {640, 360, 0.5f, 0.5f},
      // twice as wide and half as high balance out when both count evenly
      {2560, 360, 0.5f, 1.0f},
      {2560, 360, 0.0f, 2.0f},
      {2560, 360, 1.0f, 0.5f},
  };
  for (const ScaleCase& c : cases) {
    test::UiFixture ui;
    ui.client.Get<Screen>().SetSize(c.width, c.height);
    ui.canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(ui.canvas.ScaleFactor(), c.expectScale, 1e-5f) << c.width << "x" << c.height << " match " << c.match;
  }
}

TEST(CanvasTest, ScreenPositionRoundTripsThroughTheScale) {
  test::UiFixture ui;
  // Both ratios are 2 here, so the scale is 2 whatever the match setting.
  ui.client.Get<Screen>().SetSize(2560, 1440);
  GameObject& knob = ui.Box("knob", Vec2(100, 100), Vec2(20, 20));
  auto* rect = knob.GetComponent<RectTransform>();
  // Pivot at the bottom-left: the element's corner in pixels is twice its canvas place.
  EXPECT_EQ(rect->ScreenPosition(), Vec2(200, 200));
  EXPECT_EQ(rect->ScreenRect().size, Vec2(40, 40));
  rect->SetScreenPosition(Vec2(300, 260));
  EXPECT_EQ(rect->ScreenPosition(), Vec2(300, 260));
  // Setting a pixel position must divide by the scale: (300, 260) becomes (150, 130) on the
  // canvas.
  EXPECT_EQ(rect->anchoredPosition, Vec2(150, 130));
}

}  // namespace
}  // namespace gb

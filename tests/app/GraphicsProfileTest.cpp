// What each graphics setting asks of the renderer, and Auto's pick from frame times.
#include "app/loop/GraphicsProfile.h"

#include <gtest/gtest.h>

namespace gb {
namespace {

using G = GameSettings::Graphics;

TEST(GraphicsProfileTest, LowDropsShadowsPostAndMostPixelsHighKeepsThem) {
  const GlRenderer::Graphics low = GraphicsProfile::For(G::Low);
  EXPECT_FALSE(low.shadows);
  EXPECT_FALSE(low.postProcessing);
  EXPECT_LE(low.renderScale, 0.5f);
  const GlRenderer::Graphics medium = GraphicsProfile::For(G::Medium);
  EXPECT_TRUE(medium.shadows);
  EXPECT_LT(medium.shadowSize, GraphicsProfile::For(G::High).shadowSize);
  EXPECT_LT(medium.renderScale, 1.0f);
  for (G g : {G::High, G::Auto}) {
    const GlRenderer::Graphics high = GraphicsProfile::For(g);
    EXPECT_TRUE(high.shadows);
    EXPECT_TRUE(high.postProcessing);
    EXPECT_FLOAT_EQ(high.renderScale, 1.0f);
  }
}

TEST(GraphicsProfileTest, AutoPicksByTheMedianFrameAfterTheFirstSecond) {
  struct Case {
    double settleMs;   // frames of the first second (loading, uploads)
    double measureMs;  // the frames measured
    double spikeMs;    // every fifth measured frame
    G expected;
  };
  const Case cases[] = {
      {200.0, 12.0, 12.0, G::High},                               // a slow start is not measured
      {10.0, 19.0, 90.0, G::High},                                // spikes do not move the median
      {10.0, 25.0, 25.0, G::Medium},                              // under 36 ms
      {10.0, 50.0, 50.0, G::Low},    {10.0, 36.0, 36.0, G::Low},  // the bounds belong to the slower pick
      {10.0, 20.0, 20.0, G::Medium},
  };
  for (const Case& c : cases) {
    AutoPicker picker;
    std::optional<G> pick;
    double t = 0.0;
    while (t < AutoPicker::kSettleSeconds * 1000.0) {
      EXPECT_FALSE(picker.Feed(c.settleMs)) << "no pick while settling";
      t += c.settleMs;
    }
    for (int i = 0; !pick && i < 10000; ++i) pick = picker.Feed(i % 5 == 4 ? c.spikeMs : c.measureMs);
    ASSERT_TRUE(pick) << c.measureMs;
    EXPECT_EQ(*pick, c.expected) << c.measureMs << " ms";
    EXPECT_EQ(picker.Feed(500.0), c.expected) << "the pick stays";
  }
}

}  // namespace
}  // namespace gb

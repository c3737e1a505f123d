/*
 * Checks the level viewer in two ways. The first test runs the whole view for three frames and
 * judges it by its exit code and the picture it leaves on disk. The second builds the same kind of
 * scene on headless backends, ticks the client by hand, and compares the zone's radius with each
 * room's danger state, gas effects and the status text.
 */
#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>

#include "WindowFixture.h"
#include "app/loop/LevelView.h"
#include "app/loop/ZonePreview.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelRoom.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/ui/Backends.h"
#include "platform/ui/Label.h"
#include "rules/RoomTile.h"

namespace gb {
namespace {

TEST(LevelViewTest, ScreenshotOfTheViewIsWritten) {
  test::UseOffscreenVideoWithoutDisplay();
  std::filesystem::create_directories("test_artifacts");
  const std::string path = std::filesystem::absolute("test_artifacts/level_view.png").string();
  // A picture left from an earlier run would make a failure to open a window look like a failed
  // test instead of a skip, since the check below asks whether the file exists.
  std::filesystem::remove(path);
  LevelViewOptions options;
  options.seed = 7;
  options.frames = 3;
  options.screenshot = path;
  options.width = 480;
  options.height = 270;
  const int code = RunLevelView(options);
  if (code != 0 && !std::filesystem::exists(path)) GTEST_SKIP() << "no window could be opened here";
  ASSERT_EQ(code, 0);
  // The level fills the middle of the picture: floors are lighter than the background.
  const std::optional<int> lit = test::LitPixelsInTheMiddle(path, 480, 270);
  ASSERT_TRUE(lit.has_value()) << "a 480 x 270 picture";
  // 129600 pixels / 9 / 10 = 1440, a tenth of one ninth of the picture.
  EXPECT_GT(*lit, 480 * 270 / 9 / 10);
}

// The viewer's zone, headless: the ring shrinks at its speed and passed rooms turn to gas.
TEST(LevelViewTest, ZonePreviewShrinksAndGassesPassedRooms) {
  Client client;
  InstallHeadlessBackends(client);
  LevelViewScene view;
  LevelViewOptions options;
  client.scenes().Register("View", [&](Scene& s) { view = BuildLevelView(s, options); });
  client.scenes().LoadSceneNow("View");
  ASSERT_NE(view.level, nullptr);
  client.Tick(0.02f);
  const float start = view.zone->Radius();
  const LevelBounds& b = view.level->Bounds();
  // The first tick has already shrunk the ring by 1.5 * 0.02 = 0.03.
  EXPECT_NEAR(start, std::max(b.Extents().x, b.Extents().z) + 45.0f - 1.5f * 0.02f, 1e-3f);
  // Each 0.1 s tick takes 0.15 off the radius; from 100 down to 10 that is 600 ticks. Rounding up
  // ends at or just under 10.
  const int frames = static_cast<int>(std::ceil((start - 10.0f) / 1.5f / 0.1f));
  for (int i = 0; i < frames; ++i) client.Tick(0.1f);
  EXPECT_NEAR(view.zone->Radius(), start - 1.5f * 0.1f * frames, 1e-2f);
  int gassed = 0;
  for (LevelRoom* room : view.level->Rooms()) {
    auto* tile = room->gameObject().GetComponent<RoomTile>();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->tileID, room->id) << "tiles are numbered as the generator made the rooms";
    // A room exactly on the ring counts as passed.
    const bool passed = tile->distanceToDangerCenter >= view.zone->Radius();
    EXPECT_EQ(tile->IsDanger(), passed) << "room " << room->id;
    for (Transform* gas : room->dangerEffects) EXPECT_EQ(gas->gameObject().ActiveSelf(), passed) << "room " << room->id;
    gassed += passed ? 1 : 0;
  }
  EXPECT_EQ(view.zone->DangerRooms(), gassed);
  // Without a gassed room the comparisons above would hold trivially.
  EXPECT_GT(gassed, 0);
  EXPECT_NE(view.status->PlainText().find("in gas"), std::string::npos);
}

}  // namespace
}  // namespace gb

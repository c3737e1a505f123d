#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>

#include "WindowFixture.h"
#include "app/loop/LevelView.h"
#include "app/loop/ZonePreview.h"
#include "match/RoomTile.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelRoom.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/ui/Backends.h"
#include "platform/ui/Label.h"

namespace gb {
namespace {

TEST(LevelViewTest, ScreenshotOfTheViewIsWritten) {
  test::UseOffscreenVideoWithoutDisplay();
  std::filesystem::create_directories("test_artifacts");
  const std::string path = std::filesystem::absolute("test_artifacts/level_view.png").string();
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
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 270);
  // The level fills the middle of the picture: floors are lighter than the background.
  int lit = 0;
  for (int y = h / 3; y < 2 * h / 3; ++y) {
    for (int x = w / 3; x < 2 * w / 3; ++x) lit += pixels[(y * w + x) * 4] > 60 ? 1 : 0;
  }
  stbi_image_free(pixels);
  EXPECT_GT(lit, w * h / 9 / 10);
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
  EXPECT_NEAR(start, std::max(b.Extents().x, b.Extents().z) + 45.0f - 1.5f * 0.02f, 1e-3f);
  const int frames = static_cast<int>(std::ceil((start - 10.0f) / 1.5f / 0.1f));
  for (int i = 0; i < frames; ++i) client.Tick(0.1f);
  EXPECT_NEAR(view.zone->Radius(), start - 1.5f * 0.1f * frames, 1e-2f);
  int gassed = 0;
  for (LevelRoom* room : view.level->Rooms()) {
    auto* tile = room->gameObject().GetComponent<RoomTile>();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->tileID, room->id) << "tiles are numbered as the generator made the rooms";
    const bool passed = tile->distanceToDangerCenter >= view.zone->Radius();
    EXPECT_EQ(tile->IsDanger(), passed) << "room " << room->id;
    for (Transform* gas : room->dangerEffects) EXPECT_EQ(gas->gameObject().ActiveSelf(), passed) << "room " << room->id;
    gassed += passed ? 1 : 0;
  }
  EXPECT_EQ(view.zone->DangerRooms(), gassed);
  EXPECT_GT(gassed, 0);
  EXPECT_NE(view.status->PlainText().find("in gas"), std::string::npos);
}

}  // namespace
}  // namespace gb

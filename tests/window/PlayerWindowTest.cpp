// The local player in a window: a two-player match on the in-process server, the first
// player's client drawn into a hidden window (offscreen or under Xvfb) and played with SDL
// events, as a person's keyboard and mouse deliver them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "SdlEvents.h"
#include "WindowFixture.h"
#include "characters/Actor.h"
#include "characters/GameInput.h"
#include "common/ConstData.h"
#include "common/Palette.h"
#include "hud/GameUI.h"
#include "hud/GameUIBottomPanel.h"
#include "hud/GameUIGunPanel.h"
#include "hud/GameUIGunPanelItem.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/input/sdl/SdlInput.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "support/MatchRoom.h"
#include "support/TestGuns.h"

namespace gb {
namespace {

using test::KeyEvent;
using test::MouseEvent;

class PlayerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    match.room.RegisterEverywhere([](Client& c) { test::RegisterTestGuns(c); });
    std::string why;
    platform = test::OpenTestWindow(ann(), kWidth, kHeight, &why);
    if (!platform) GTEST_SKIP() << "no OpenGL context can be had here, so nothing is drawn: " << why;
    match.Start();
  }
  void TearDown() override { platform.reset(); }

  Client& ann() { return match.C(0); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      platform->PumpEvents();
      match.room.Step(1.0f / 30.0f);
      platform->Swap();
    }
  }
  Image8 Shot() {
    platform->PumpEvents();
    match.room.Step(1.0f / 30.0f);
    Image8 image = platform->window().ReadPixels();
    platform->Swap();
    return image;
  }
  // RGB at a screen point (origin bottom-left, as the game's screen points are).
  Vec3 Rgb(const Image8& image, const Vec2& screen) {
    const float dpi = static_cast<float>(image.height) / static_cast<float>(ann().Get<Screen>().Height());
    const int x = std::clamp(static_cast<int>(screen.x * dpi), 0, image.width - 1);
    const int y = std::clamp(static_cast<int>(screen.y * dpi), 0, image.height - 1);
    const auto row = static_cast<std::size_t>(image.height - 1 - y);
    const std::uint8_t* p =
        &image.rgba[(row * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4];
    return Vec3(p[0], p[1], p[2]) / 255.0f;
  }

  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;
  test::MatchRoom match{{"Ann", "Ben"}, test::MatchLevel{7}};
  std::unique_ptr<WindowPlatform> platform;
};

TEST_F(PlayerWindowTest, ALiveCharacterWalksAimsAndReadsItsHud) {
  Actor* me = match.Local(ann());
  ASSERT_NE(me, nullptr);
  GameUI* hud = match.Hud(ann());
  ASSERT_NE(hud, nullptr);
  Camera* camera = match.Logic(ann())->links.playerCamera.get();
  ASSERT_NE(camera, nullptr);
  Frames(10);
  const Vec3 start = me->transform().Position();

  // Walk to the right with D for half a second.
  platform->input().HandleEvent(KeyEvent(SDL_SCANCODE_D, true));
  Frames(15);
  platform->input().HandleEvent(KeyEvent(SDL_SCANCODE_D, false));
  Frames(10);
  EXPECT_GT(me->transform().Position().x, start.x + 0.5f);

  // Hold the mouse on the level ahead of the character: it turns there and fires.
  const Vec3 ahead = camera->WorldToScreenPoint(me->transform().Position() + Vec3(0.0f, 1.1f, 4.0f));
  const int mx = static_cast<int>(ahead.x);
  const int my = kHeight - static_cast<int>(ahead.y);
  platform->input().HandleEvent(MouseEvent(SDL_MOUSEMOTION, mx, my));
  platform->input().HandleEvent(MouseEvent(SDL_MOUSEBUTTONDOWN, mx, my));
  Frames(6);
  EXPECT_GT(GameInput::Of(ann()).GetAxis(GameInput::InputAxis::AimY), 0.9f);
  EXPECT_GT(me->transform().Forward().z, 0.9f);

  std::filesystem::create_directories("test_artifacts");
  const Image8 image = Shot();
  EXPECT_TRUE(SavePng("test_artifacts/player_hud.png", image));

  // M opens the big map over the game view: the whole level, its middle lit by floors.
  platform->input().HandleEvent(KeyEvent(SDL_SCANCODE_M, true));
  Frames(1);
  platform->input().HandleEvent(KeyEvent(SDL_SCANCODE_M, false));
  Frames(2);
  GameRoomLogic& logic = *match.Logic(ann());
  ASSERT_TRUE(logic.links.bigMap->ActiveInHierarchy());
  const Image8 big = Shot();
  EXPECT_TRUE(SavePng("test_artifacts/player_bigmap.png", big));
  platform->input().HandleEvent(KeyEvent(SDL_SCANCODE_M, true));
  Frames(1);
  platform->input().HandleEvent(KeyEvent(SDL_SCANCODE_M, false));
  Frames(1);
  EXPECT_FALSE(logic.links.bigMap->ActiveInHierarchy());
  platform->input().HandleEvent(MouseEvent(SDL_MOUSEBUTTONUP, mx, my));
  Frames(2);
  EXPECT_EQ(GameInput::Of(ann()).GetAxis(GameInput::InputAxis::AimY), 0.0f);

  // The HUD as the player reads it.
  EXPECT_EQ(hud->gunPanel->Item(0)->ammoText->Text(), "12/999");
  EXPECT_EQ(hud->bottomPanel->hpText->Text(), "100/100");
  // The character shows in its skin colour where the camera puts it: of the six skins,
  // the drawn one's hue is the nearest (the light changes brightness, not hue).
  const Vec3 body = camera->WorldToScreenPoint(me->transform().Position() + Vec3(0.0f, 1.3f, 0.0f));
  const Vec3 skin = Rgb(image, Vec2(body));
  const Palette& palette = Palette::Of(PaletteKind::Standard);
  auto hue_gap = [&](int id) { return glm::length(glm::normalize(skin) - glm::normalize(Vec3(palette.Skin(id)))); };
  int nearest = 1;
  for (int id = 2; id <= ConstData::SkinCount; ++id) nearest = hue_gap(id) < hue_gap(nearest) ? id : nearest;
  EXPECT_EQ(nearest, me->SkinId()) << "body colour " << skin.x << "," << skin.y << "," << skin.z;
  // The health bar is full and in the palette's colour for full health, as the tags' bars.
  const Rect bar = hud->bottomPanel->hpBar->gameObject().GetComponent<RectTransform>()->ScreenRect();
  const Vec3 hp = Rgb(image, bar.min + bar.size * Vec2(0.8f, 0.5f));
  const Vec4 full = Palette::Of(PaletteKind::Standard).HealthFull();
  EXPECT_NEAR(hp.x, full.x, 0.08f);
  EXPECT_NEAR(hp.y, full.y, 0.08f);
  EXPECT_NEAR(hp.z, full.z, 0.08f);
  // The minimap shows the local character's marker at its centre, in the local marker's
  // colour (white: green is the gas's).
  const Rect map = hud->miniMapPanel->GetComponent<RectTransform>()->ScreenRect();
  const Vec3 marker = Rgb(image, map.Center());
  EXPECT_GT(std::min({marker.x, marker.y, marker.z}), 0.8f)
      << "minimap centre " << marker.x << "," << marker.y << "," << marker.z;
}

}  // namespace
}  // namespace gb

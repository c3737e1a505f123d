// The HUD's reading of the match as drawn: a two-player match on the in-process server,
// the first player's client drawn into a hidden window (offscreen or under Xvfb), the
// pixels read back where the HUD says it put things.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "SdlEvents.h"
#include "WindowFixture.h"
#include "characters/Actor.h"
#include "hud/GameUI.h"
#include "hud/HudShape.h"
#include "hud/MatchHud.h"
#include "hud/NameTags.h"
#include "hud/ShotFeedback.h"
#include "hud/Spectator.h"
#include "platform/engine/GameObject.h"
#include "platform/input/sdl/SdlInput.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "support/MatchRoom.h"
#include "support/TestGuns.h"

namespace gb {
namespace {

using test::KeyEvent;

class MatchHudWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    match.room.RegisterEverywhere([](Client& c) { test::RegisterTestGuns(c); });
    std::string why;
    platform = test::OpenTestWindow(ann(), kWidth, kHeight, &why);
    if (!platform) GTEST_SKIP() << "no OpenGL context can be had here, so nothing is drawn: " << why;
    match.Start();
    std::filesystem::create_directories("test_artifacts");
  }
  void TearDown() override { platform.reset(); }

  Client& ann() { return match.C(0); }
  Client& ben() { return match.C(1); }
  MatchHud& Hud(Client& c) { return *match.Hud(c)->gameObject().GetComponent<MatchHud>(); }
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
  void Tap(SDL_Scancode key) {
    platform->input().HandleEvent(KeyEvent(key, true));
    Frames(1);
    platform->input().HandleEvent(KeyEvent(key, false));
    Frames(1);
  }
  // Ben stands `offset` from Ann, and both clients see him there.
  void BenBeside(const Vec3& offset) {
    match.Local(ben())->transform().SetPosition(match.Local(ann())->transform().Position() + offset);
    Frames(30);
  }
  // Pixels of a screen rect (origin bottom-left) that `match` accepts.
  int Count(const Image8& image, const Rect& screen, const std::function<bool(const Vec3&)>& match_colour) {
    const float dpi = static_cast<float>(image.height) / static_cast<float>(ann().Get<Screen>().Height());
    int found = 0;
    const int x0 = std::max(0, static_cast<int>(screen.min.x * dpi));
    const int x1 = std::min(image.width, static_cast<int>(screen.Max().x * dpi));
    const int y0 = std::max(0, static_cast<int>(screen.min.y * dpi));
    const int y1 = std::min(image.height, static_cast<int>(screen.Max().y * dpi));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const auto row = static_cast<std::size_t>(image.height - 1 - y);
        const std::uint8_t* p =
            &image.rgba[(row * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4];
        if (match_colour(Vec3(p[0], p[1], p[2]) / 255.0f)) ++found;
      }
    }
    return found;
  }
  static std::function<bool(const Vec3&)> Near(const Vec4& colour, float tolerance = 0.12f) {
    return [colour, tolerance](const Vec3& c) {
      return std::abs(c.x - colour.x) < tolerance && std::abs(c.y - colour.y) < tolerance &&
             std::abs(c.z - colour.z) < tolerance;
    };
  }

  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;
  test::MatchRoom match{{"Ann", "Ben"}, test::MatchLevel{7}};
  std::unique_ptr<WindowPlatform> platform;
};

TEST_F(MatchHudWindowTest, TheLocalTagIsDrawnInItsAccentOverTheCharacterWithItsArrow) {
  BenBeside(Vec3(4.0f, 0.0f, 0.0f));
  const Image8 image = Shot();
  EXPECT_TRUE(SavePng("test_artifacts/match_hud_tags.png", image));
  MatchHud& hud = Hud(ann());
  for (Client* owner : {&ann(), &ben()}) {
    const NameTags::Tag* tag = hud.nameTags->TagOf(match.Number(*owner));
    ASSERT_NE(tag, nullptr) << owner->Name();
    // Where the tag is: over the character's head as the camera shows it.
    const Vec3 head = hud.camera->WorldToScreenPoint(match.Local(*owner)->transform().Position() +
                                                     Vec3(0.0f, NameTags::kHeadHeight, 0.0f));
    const Rect name = tag->name->rectTransform()->ScreenRect();
    EXPECT_NEAR(name.Center().x, head.x, 2.0f) << owner->Name();
    EXPECT_GT(name.min.y, head.y) << owner->Name() << ": the name stands above the bar, over the head";
    EXPECT_LT(name.min.y, head.y + 40.0f) << owner->Name();
    // What is drawn there: the name's letters in the accent colour.
    const int letters = Count(image, name, Near(tag->name->Color()));
    EXPECT_GT(letters, 20) << owner->Name() << "'s tag in its accent";
    // Nowhere else near: the rect beside it shows no such colour.
    const Rect beside{name.min + Vec2(0.0f, -90.0f), name.size};
    EXPECT_LT(Count(image, beside, Near(tag->name->Color())), letters / 4) << owner->Name();
    // The arrow over the local name only.
    const Rect arrow = tag->arrow->rectTransform()->ScreenRect();
    const int white = Count(image, arrow, Near(Vec4(1.0f), 0.06f));
    if (owner == &ann()) {
      EXPECT_GT(white, 15) << "the local player's arrow";
    } else {
      EXPECT_FALSE(tag->arrow->gameObject().ActiveSelf());
    }
  }
}

TEST_F(MatchHudWindowTest, ADamageNumberAppearsAtTheTargetTheMomentTheShotHits) {
  BenBeside(Vec3(4.0f, 0.0f, 2.0f));
  MatchHud& hud = Hud(ann());
  Actor* target = match.ActorOn(ann(), ben());
  const Vec3 chest = target->transform().Position() + Vec3(0.0f, 1.2f, 0.0f);
  const Vec3 at = hud.camera->WorldToScreenPoint(chest);
  const Rect around{Vec2(at.x, at.y) - Vec2(70.0f, 30.0f), Vec2(140.0f, 110.0f)};
  const auto digits = Near(Vec4(1.0f, 0.97f, 0.85f, 1.0f), 0.1f);
  // The tag's health bar is near white when full and shrinks with the hit: it is left out.
  const Rect bar = hud.nameTags->TagOf(match.Number(ben()))->health.back->rectTransform()->ScreenRect();
  const auto near_target = [&](const Image8& shot) { return Count(shot, around, digits) - Count(shot, bar, digits); };
  const int before = near_target(Shot());
  target->Hit(27.0f, Actor::Normal, match.Number(ann()), test::AnyDamageShot(match.ActorOn(ann(), ann())));
  const Image8 image = Shot();
  EXPECT_TRUE(SavePng("test_artifacts/match_hud_hit.png", image));
  const ShotFeedback::Number* shown = nullptr;
  for (const auto& n : hud.shotFeedback->Numbers()) {
    if (n.live) shown = &n;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->label->PlainText(), "27");
  const Rect number = shown->label->rectTransform()->ScreenRect();
  EXPECT_GT(Count(image, number, digits), 25) << "the number's digits are drawn";
  EXPECT_GT(near_target(image), before + 25) << "near the target";
  // The hit marker's strokes, white, around the target.
  EXPECT_GT(Count(image, around, Near(Vec4(1.0f), 0.08f)), 10);
}

TEST_F(MatchHudWindowTest, AfterDeathTheCameraFollowsTheKillerWithHisTag) {
  BenBeside(Vec3(5.0f, 0.0f, 0.0f));
  Actor* me = match.ActorOn(ben(), ann());
  me->Hit(9999.0f, Actor::Normal, match.Number(ben()), test::AnyDamageShot(match.ActorOn(ben(), ben())));
  Frames(static_cast<int>(Spectator::kDelay * 30.0f) + 20);
  MatchHud& hud = Hud(ann());
  ASSERT_EQ(hud.spectator->Watched(), match.Number(ben()));
  // Ben walks off; the camera goes with him.
  match.Local(ben())->transform().SetPosition(match.Local(ben())->transform().Position() + Vec3(-6.0f, 0.0f, 3.0f));
  Frames(40);
  Tap(SDL_SCANCODE_F);  // fold the result panel away to watch
  Frames(5);
  const Image8 image = Shot();
  EXPECT_TRUE(SavePng("test_artifacts/match_hud_spectate.png", image));
  const Vec3 him = hud.camera->WorldToScreenPoint(match.ActorOn(ann(), ben())->transform().Position());
  const Vec3 her = hud.camera->WorldToScreenPoint(match.ActorOn(ann(), ann())->transform().Position());
  // Where the camera shows the character it follows: the middle, a little above.
  EXPECT_NEAR(him.x, kWidth * 0.5f, 30.0f) << "the killer is in the middle of the view";
  EXPECT_GT(him.y, kHeight * 0.45f);
  EXPECT_LT(him.y, kHeight * 0.65f);
  EXPECT_GT(std::abs(her.x - him.x) + std::abs(her.y - him.y), 100.0f) << "and no longer the body";
  const NameTags::Tag* tag = hud.nameTags->TagOf(match.Number(ben()));
  ASSERT_NE(tag, nullptr);
  const Rect name = tag->name->rectTransform()->ScreenRect();
  EXPECT_NEAR(name.Center().x, him.x, 3.0f);
  EXPECT_GT(Count(image, name, Near(tag->name->Color())), 20) << "his tag is drawn over him";
  EXPECT_EQ(Count(image, Rect{Vec2(0.0f), Vec2(kWidth, kHeight)}, Near(Vec4(0.55f, 0.4f, 0.05f, 1.0f), 0.03f)), 0)
      << "no winner banner for the dead";
}

}  // namespace
}  // namespace gb

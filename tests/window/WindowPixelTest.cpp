#include <gtest/gtest.h>

#include <filesystem>

#include "WindowFixture.h"
#include "content/DeathLook.h"
#include "match/ShapeCircle.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/Screen.h"
#include "platform/render/Shapes.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/WindowPlatform.h"
#include "platform/ui/imgui/ImGuiUi.h"

namespace gb {
namespace {

// A fixed scene drawn in a real (hidden) window: grey ground, the danger ring (green here)
// from radius 6 to 8 around the origin, seen straight from above, and a white label in the top-left corner.
class WindowPixelTest : public test::DrawnWindowTest {
 protected:
  void SetUp() override {
    OpenOrSkip("Pixels", 320, 240);
    if (!IsSkipped()) BuildScene();
  }

  void BuildScene() {
    Scene& scene = client.scene();
    auto& materials = client.Get<MaterialLibrary>();
    auto ground = materials.Register("Ground", Material{"", Vec4(0.45f, 0.45f, 0.48f, 1.0f)});
    Material ring_look{"", Vec4(0.1f, 0.9f, 0.2f, 1.0f)};
    ring_look.lit = false;
    ring_look.transparent = true;  // as the game's ring is: drawn over the floor it lies on
    auto ring = materials.Register("Ring", ring_look);
    GameObject* floor = scene.CreateObject("floor");
    floor->AddComponent<MeshFilter>(shapes::Quad(Vec2(60, 60)));
    floor->AddComponent<MeshRenderer>(ground);
    // The match's own danger ring, radius 6 and 2 wide, on the floor.
    GameObject* circle = scene.CreateObject("ring");
    circle->AddComponent<MeshFilter>();
    circle->AddComponent<MeshRenderer>(ring);
    circle->AddComponent<ShapeCircle>()->SetRadius(6.0f);

    GameObject* eye = scene.CreateObject("camera");
    eye->transform().SetPosition(Vec3(0, 40, 0));
    eye->transform().SetRotation(LookRotation(Vec3(0, -1, 0), Vec3(0, 0, 1)));
    camera = eye->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->orthographicSize = 10.0f;
    post = eye->AddComponent<PostProcessing>();

    Canvas& canvas = CreateCanvas(scene, "HUD");
    label = CreateUiElement(scene, "title", canvas.gameObject(), Vec2(0, 1), Vec2(20, -20), Vec2(400, 60))
                .AddComponent<Label>();
    label->fontSize = 40.0f;
    label->SetText("<color=white>Gasbound</color> 7");
  }

  static Vec3 At(const Image8& image, int x, int y_from_bottom) {
    const std::uint8_t* p = PixelAt(image, x, y_from_bottom);
    return Vec3(p[0], p[1], p[2]) / 255.0f;
  }
  static double MeanLuminance(const Image8& image) {
    double sum = 0;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
      sum += 0.299 * image.rgba[i] + 0.587 * image.rgba[i + 1] + 0.114 * image.rgba[i + 2];
    }
    return sum / (image.rgba.size() / 4) / 255.0;
  }

  Camera* camera = nullptr;
  PostProcessing* post = nullptr;
  Label* label = nullptr;
};

TEST_F(WindowPixelTest, RingLabelAndDeathLookShowWhereTheyMust) {
  post->profile = std::make_shared<PostProcessProfile>();  // no vignette: colours as drawn
  const Image8 normal = Frame();
  ASSERT_EQ(normal.width, 320);
  std::filesystem::create_directories("test_artifacts");
  ASSERT_TRUE(SavePng("test_artifacts/window_pixels.png", normal));
  RecordProperty("picture", std::filesystem::absolute("test_artifacts/window_pixels.png").string());

  // The ring's colour at its radius, in four directions; the ground inside and outside.
  const float dpi = Dpi();
  for (const Vec3& world : {Vec3(7, 0, 0), Vec3(-7, 0, 0), Vec3(0, 0, 7), Vec3(0, 0, -7)}) {
    const Vec3 s = camera->WorldToScreenPoint(world);
    const Vec3 c = At(normal, static_cast<int>(s.x * dpi), static_cast<int>(s.y * dpi));
    EXPECT_GT(c.y, 0.7f) << "ring at " << world.x << "," << world.z;
    EXPECT_LT(c.x, 0.3f) << "ring at " << world.x << "," << world.z;
  }
  for (const Vec3& world : {Vec3(0, 0, 0), Vec3(3, 0, 0), Vec3(9.5f, 0, 0)}) {
    const Vec3 s = camera->WorldToScreenPoint(world);
    const Vec3 c = At(normal, static_cast<int>(s.x * dpi), static_cast<int>(s.y * dpi));
    EXPECT_LT(c.y - c.x, 0.15f) << "ground at " << world.x;
  }

  // The label's text area holds bright text pixels over the grey ground.
  const Rect area = label->rectTransform()->ScreenRect();
  auto bright_pixels = [&](const Image8& image) {
    int n = 0;
    for (int y = static_cast<int>(area.min.y * dpi); y < static_cast<int>(area.Max().y * dpi); ++y) {
      for (int x = static_cast<int>(area.min.x * dpi); x < static_cast<int>(area.Max().x * dpi); ++x) {
        const Vec3 c = At(image, x, y);
        n += (c.x > 0.9f && c.y > 0.9f && c.z > 0.9f) ? 1 : 0;
      }
    }
    return n;
  };
  const int bright = bright_pixels(normal);
  EXPECT_GT(bright, 25) << "the label's text is drawn";
  label->SetText("");
  const Image8 no_text = Frame();
  EXPECT_LT(bright_pixels(no_text), bright / 10);

  post->profile = DeathLook::Make();
  const Image8 dead = Frame();
  ASSERT_TRUE(SavePng("test_artifacts/window_pixels_death.png", dead));
  EXPECT_LT(MeanLuminance(dead), 0.8 * MeanLuminance(no_text)) << "the death look is darker";
  EXPECT_GT(platform->renderer().Stats().drawCalls, 0);
}

// The picture's look is computed twice, by the GPU's shader and by PostProcessProfile::Apply
// (which the game's tests rely on): both must give the same colours, across the screen.
TEST_F(WindowPixelTest, ShaderLookMatchesTheProfilesOwnSum) {
  label->SetText("");
  post->profile = std::make_shared<PostProcessProfile>();
  const Image8 drawn = Frame();
  for (const auto& look : {DeathLook::Make(), PostProcessProfile::Normal()}) {
    post->profile = look;
    const Image8 shown = Frame();
    for (const Vec2 at :
         {Vec2(0.5f, 0.5f), Vec2(0.1f, 0.1f), Vec2(0.9f, 0.2f), Vec2(0.25f, 0.8f), Vec2(0.02f, 0.97f)}) {
      const int x = static_cast<int>(at.x * static_cast<float>(drawn.width));
      const int y = static_cast<int>(at.y * static_cast<float>(drawn.height));
      const Vec2 uv((static_cast<float>(x) + 0.5f) / static_cast<float>(drawn.width),
                    (static_cast<float>(y) + 0.5f) / static_cast<float>(drawn.height));
      const Vec3 expected = look->Apply(At(drawn, x, y), uv);
      const Vec3 got = At(shown, x, y);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(got[c], expected[c], 3.0f / 255.0f) << look->name << " at " << x << "," << y << " channel " << c;
      }
    }
  }
}

}  // namespace
}  // namespace gb

#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"
#include "platform/render/Shapes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiFactory.h"

namespace gb {
namespace {

// The UI drawn over an empty black screen (a camera that sees nothing but its clear colour).
class UiDrawTest : public test::DrawnWindowTest {
 protected:
  void SetUp() override {
    OpenOrSkip("Ui", 400, 300);
    if (IsSkipped()) return;
    Scene& scene = client.scene();
    auto* eye = scene.CreateObject("eye")->AddComponent<Camera>();
    eye->clearColor = Vec4(0, 0, 0, 1);
    eye->cullingMask = 0;
    canvas = &CreateCanvas(scene, "Canvas");
    // Layout in pixels: the reference resolution is the window's.
    canvas->referenceResolution = Vec2(400, 300);
  }

  GameObject& Box(const char* name, Vec2 min, Vec2 size) {
    return CreateUiElement(client.scene(), name, canvas->gameObject(), Vec2(0), min, size);
  }
  // Share of the rect's pixels (screen pixels, origin bottom-left) for which `pick` holds.
  template <class Pick>
  double Share(const Image8& image, Vec2 min, Vec2 size, Pick pick) {
    const float dpi = Dpi();
    int hits = 0, all = 0;
    for (int y = static_cast<int>(min.y * dpi); y < static_cast<int>((min.y + size.y) * dpi); ++y) {
      for (int x = static_cast<int>(min.x * dpi); x < static_cast<int>((min.x + size.x) * dpi); ++x) {
        const std::uint8_t* p = PixelAt(image, x, y);
        hits += pick(p[0], p[1], p[2]) ? 1 : 0;
        ++all;
      }
    }
    return all == 0 ? 0.0 : static_cast<double>(hits) / all;
  }

  Canvas* canvas = nullptr;
};

TEST_F(UiDrawTest, FillsControlsAndRenderTexturesAreDrawn) {
  auto* half = Box("cooldown", Vec2(20, 20), Vec2(100, 100)).AddComponent<Image>();
  half->SetColor(Vec4(0, 1, 0, 1));
  half->type = Image::Type::Filled;
  half->fillMethod = Image::FillMethod::Radial360;
  half->SetFillAmount(0.5f);
  auto* on = Box("on", Vec2(150, 20), Vec2(60, 40)).AddComponent<Button>();
  auto* off = Box("off", Vec2(230, 20), Vec2(60, 40)).AddComponent<Button>();
  on->color = off->color = Vec4(0.2f, 0.4f, 0.9f, 1.0f);
  off->SetInteractable(false);

  // A second camera draws a green ring into a texture that an image shows.
  auto minimap = std::make_shared<RenderTexture>("minimap", 64, 64);
  Material look{"", Vec4(0.1f, 0.9f, 0.2f, 1)};
  look.lit = false;
  GameObject* ring = client.scene().CreateObject("ring");
  ring->AddComponent<MeshFilter>(shapes::Quad(Vec2(4, 4)));
  ring->AddComponent<MeshRenderer>(std::make_shared<Material>(look));
  auto* map_eye = client.scene().CreateObject("map")->AddComponent<Camera>();
  map_eye->transform().SetPosition(Vec3(0, 10, 0));
  map_eye->transform().SetRotation(LookRotation(Vec3(0, -1, 0), Vec3(0, 0, 1)));
  map_eye->SetOrthographic(true);
  map_eye->orthographicSize = 4;
  map_eye->targetTexture = minimap;
  map_eye->clearColor = Vec4(0, 0, 0, 1);
  Box("map", Vec2(300, 150), Vec2(80, 80)).AddComponent<Image>()->SetTexture(minimap);

  const Image8 image = Frame();
  auto green = [](int r, int g, int b) { return g > 200 && r < 80 && b < 80; };
  EXPECT_NEAR(Share(image, Vec2(20, 20), Vec2(100, 100), green), 0.5, 0.03) << "half a radial fill";
  auto brightness = [&](Vec2 min) {
    double sum = 0;
    for (int level = 0; level < 256; level += 16) {
      sum += Share(image, min + Vec2(10, 10), Vec2(40, 20), [&](int r, int g, int b) { return b > level; });
    }
    return sum;
  };
  EXPECT_GT(brightness(Vec2(150, 20)), brightness(Vec2(230, 20)) * 1.3) << "a disabled button is dimmer";
  // The quad covers the middle half of the minimap camera's view: a quarter of its picture.
  EXPECT_NEAR(Share(image, Vec2(300, 150), Vec2(80, 80), green), 0.25, 0.05) << "the render texture shows";
}

TEST_F(UiDrawTest, LaserLineIsDrawnAcrossTheView) {
  auto* eye = client.scene().CreateObject("top")->AddComponent<Camera>();
  eye->depth = 1;
  eye->clearColor = Vec4(0, 0, 0, 1);
  eye->SetOrthographic(true);
  eye->orthographicSize = 5.0f;  // 10 units high: 30 pixels a unit at 300 pixels
  eye->transform().SetPosition(Vec3(0, 20, 0));
  eye->transform().SetRotation(LookRotation(Vec3(0, -1, 0), Vec3(0, 0, 1)));
  auto* beam = client.scene().CreateObject("beam")->AddComponent<LineRenderer>();
  beam->SetPositions({Vec3(-5, 1, 0), Vec3(0, 1, 0), Vec3(0, 1, 4)});  // a bounce: along x, then up z
  beam->SetWidth(0.5f);
  beam->color = Vec4(0.2f, 0.4f, 1.0f, 1.0f);
  const Image8 image = Frame();
  auto blue = [](int r, int g, int b) { return b > 200 && r < 100; };
  // The first piece runs left of the centre along the middle row, the second upwards.
  EXPECT_GT(Share(image, Vec2(60, 147), Vec2(120, 6), blue), 0.95);
  EXPECT_GT(Share(image, Vec2(197, 170), Vec2(6, 90), blue), 0.95);
  EXPECT_LT(Share(image, Vec2(220, 100), Vec2(100, 40), blue), 0.01) << "nothing elsewhere";
}

TEST_F(UiDrawTest, CameraDrawsOnlyIntoItsViewport) {
  // A second camera over the top-right quarter, clearing to red.
  auto* corner = client.scene().CreateObject("corner")->AddComponent<Camera>();
  corner->depth = 1;
  corner->cullingMask = 0;
  corner->clearColor = Vec4(1, 0, 0, 1);
  corner->viewportRect = Vec4(0.5f, 0.5f, 0.5f, 0.5f);
  const Image8 image = Frame();
  auto red = [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; };
  EXPECT_GT(Share(image, Vec2(210, 160), Vec2(180, 130), red), 0.98);
  EXPECT_LT(Share(image, Vec2(0, 0), Vec2(190, 140), red), 0.01);
  EXPECT_LT(Share(image, Vec2(0, 160), Vec2(190, 130), red), 0.01);
}

TEST_F(UiDrawTest, ATextThatShrinksToFitStaysInsideItsBox) {
  // The same words, too wide for a 120-pixel box, with and without fitting.
  auto label = [&](const char* name, float y, bool fit) {
    auto* text = Box(name, Vec2(140, y), Vec2(120, 30)).AddComponent<Label>();
    text->SetText("Grenade Launcher");
    text->fontSize = 20.0f;
    text->alignment = TextAlign::Center;
    text->SetColor(Vec4(1));
    text->shrinkToFit = fit;
  };
  label("spills", 40, false);
  label("fits", 150, true);
  const Image8 image = Frame();
  auto bright = [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; };
  auto beside = [&](float y) {
    return Share(image, Vec2(100, y), Vec2(38, 30), bright) + Share(image, Vec2(262, y), Vec2(38, 30), bright);
  };
  EXPECT_GT(beside(40), 0.02) << "without fitting the words run past the box";
  EXPECT_EQ(beside(150), 0.0) << "fitted, nothing is drawn beside the box";
  EXPECT_GT(Share(image, Vec2(140, 150), Vec2(120, 30), bright), 0.05) << "and the words are still drawn";
}

}  // namespace
}  // namespace gb

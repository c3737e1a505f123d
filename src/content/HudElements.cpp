/*
 * Creates the HUD's basic widgets on top of each other: a button is an element with a label
 * inside, and a label is an element with text settings. The disc sprite is drawn in code, pixel by
 * pixel, and stored in the client's sprite library, where images load it by name.
 */
#include "content/HudElements.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

namespace gb::hud {

GameObject* Element(Scene& scene, const std::string& name, GameObject& parent, const Vec2& anchor, const Vec2& position,
                    const Vec2& size) {
  GameObject* object = scene.CreateObject(name, &parent.transform());
  object->AddComponent<RectTransform>()->Place(anchor, position, size);
  return object;
}

Label* AddLabel(Scene& scene, const std::string& name, GameObject& parent, const Vec2& position, const Vec2& size,
                float font_size) {
  GameObject* object = Element(scene, name, parent, Vec2(0.5f), position, size);
  auto* label = object->AddComponent<Label>();
  label->fontSize = font_size;
  label->alignment = TextAlign::Center;
  return label;
}

Button* AddButton(Scene& scene, const std::string& name, GameObject& parent, const Vec2& anchor, const Vec2& position,
                  const Vec2& size, const std::string& caption, float font_size) {
  GameObject* object = Element(scene, name, parent, anchor, position, size);
  auto* button = object->AddComponent<Button>();
  // The label takes the button's full size, so a centred caption is centred on the button.
  AddLabel(scene, "Text", *object, Vec2(0.0f), size, font_size)->SetText(caption);
  return button;
}

void RegisterDisc(Scene& scene) {
  SpriteLibrary& sprites = scene.client().Get<SpriteLibrary>();
  // The library outlives a single scene, so later calls return here without drawing the disc
  // again.
  if (sprites.Has(kDiscSprite)) return;
  // White with a soft edge, tinted by each image's colour.
  constexpr int kSize = 128;
  Sprite disc;
  disc.width = disc.height = kSize;
  disc.rgba.resize(static_cast<std::size_t>(kSize * kSize * 4));
  const float r = kSize * 0.5f;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Distance from the pixel's centre, hence the 0.5, to the middle of the image.
      const float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
      // Opacity falls from 1 to 0 over the last unit before the radius of 64. Pixel (127, 64) lies
      // about 63.5 from the middle and gets about 0.5, stored as 126; a corner lies about 89.8
      // away and is clamped to 0.
      const float a = std::clamp(r - d, 0.0f, 1.0f);
      std::uint8_t* p = &disc.rgba[static_cast<std::size_t>((y * kSize + x) * 4)];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(a * 255.0f);
    }
  }
  sprites.Register(kDiscSprite, std::move(disc));
}

}  // namespace gb::hud

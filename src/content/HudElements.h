#pragma once
// Small builders the HUD's layout code shares: placed elements, labels, buttons with a
// caption, and the round sprite the sticks and the first-aid badge use.
#include <string>

#include "common/MathTypes.h"

namespace gb {

class Button;
class GameObject;
class Label;
class Scene;

namespace hud {

inline constexpr const char* kDiscSprite = "Ui/Disc";

// A child of `parent` whose pivot sits at `anchor` of the parent, moved by `position`.
GameObject* Element(Scene& scene, const std::string& name, GameObject& parent, const Vec2& anchor, const Vec2& position,
                    const Vec2& size);
// A centred label.
Label* AddLabel(Scene& scene, const std::string& name, GameObject& parent, const Vec2& position, const Vec2& size,
                float font_size = 24.0f);
// A button with a centred caption filling it.
Button* AddButton(Scene& scene, const std::string& name, GameObject& parent, const Vec2& anchor, const Vec2& position,
                  const Vec2& size, const std::string& caption, float font_size = 22.0f);
// Registers the round sprite with the scene's client unless it has it.
void RegisterDisc(Scene& scene);

}  // namespace hud
}  // namespace gb

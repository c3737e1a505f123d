#pragma once
// Small helpers to build UI trees in code (scene builders, the HUD, tests).
#include <string>

#include "common/MathTypes.h"

namespace gb {

class Canvas;
class GameObject;
class RectTransform;
class Scene;

// A root object with a Canvas (its layout is the whole screen).
Canvas& CreateCanvas(Scene& scene, std::string name, int sort_order = 0);
// A child object of `parent` with a RectTransform placed by RectTransform::Place.
GameObject& CreateUiElement(Scene& scene, std::string name, GameObject& parent, const Vec2& anchor,
                            const Vec2& position, const Vec2& size);
// A child object of `parent` that fills it (RectTransform::Stretch).
GameObject& CreateStretchedElement(Scene& scene, std::string name, GameObject& parent, float inset = 0.0f);

}  // namespace gb

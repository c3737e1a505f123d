/*
 * Builds UI objects in one call each: every helper creates the object in the scene and gives it a
 * RectTransform, so a tree is built from the canvas down, each element naming a parent that
 * already exists.
 */
#include "platform/ui/UiFactory.h"

#include "platform/engine/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace gb {

Canvas& CreateCanvas(Scene& scene, std::string name, int sort_order) {
  GameObject* root = scene.CreateObject(std::move(name));
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortOrder = sort_order;
  root->AddComponent<RectTransform>();
  return *canvas;
}

GameObject& CreateUiElement(Scene& scene, std::string name, GameObject& parent, const Vec2& anchor,
                            const Vec2& position, const Vec2& size) {
  GameObject* object = scene.CreateObject(std::move(name), &parent.transform());
  object->AddComponent<RectTransform>()->Place(anchor, position, size);
  return *object;
}

GameObject& CreateStretchedElement(Scene& scene, std::string name, GameObject& parent, float inset) {
  // The object is parented at creation, so its layout already has a parent to refer to when it is
  // set.
  GameObject* object = scene.CreateObject(std::move(name), &parent.transform());
  // Anchors (0,0) and (1,1) are the parent's opposite corners.
  object->AddComponent<RectTransform>()->Stretch(Vec2(0.0f), Vec2(1.0f), inset);
  return *object;
}

}  // namespace gb

/*
 * Works out an element's rectangle from its anchors, pivot, offset and size, afresh on each call,
 * by asking for the parent's rectangle first and so on up to the canvas. Screen values are canvas
 * values times the scale factor; SetScreenPosition goes the other way and shifts anchoredPosition.
 */
#include "platform/ui/RectTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

namespace gb {

RectTransform& RectTransform::Place(const Vec2& anchor, const Vec2& position, const Vec2& size) {
  anchorMin = anchor;
  anchorMax = anchor;
  // Sharing the anchor as pivot lines up matching points: anchor (1, 1) puts the element's top
  // right corner at the parent's, moved by position.
  pivot = anchor;
  anchoredPosition = position;
  sizeDelta = size;
  return *this;
}

RectTransform& RectTransform::Stretch(const Vec2& anchor_min, const Vec2& anchor_max, float inset) {
  anchorMin = anchor_min;
  anchorMax = anchor_max;
  pivot = Vec2(0.5f);
  anchoredPosition = Vec2(0.0f);
  // sizeDelta is added to the anchor box, so an inset of 10 takes 20 off each dimension, 10 per
  // side with the centred pivot.
  sizeDelta = Vec2(-2.0f * inset);
  return *this;
}

Canvas* RectTransform::FindCanvas() const { return gameObject().GetComponentInParent<Canvas>(); }

Rect RectTransform::ParentRect() const {
  // A canvas is the root of its layout: its rect is the whole canvas.
  if (const Canvas* canvas = gameObject().GetComponent<Canvas>()) {
    return Rect{Vec2(0.0f), canvas->CanvasSize()};
  }
  // Parents with neither a RectTransform nor a Canvas are passed over.
  for (Transform* t = transform().Parent(); t != nullptr; t = t->Parent()) {
    GameObject& up = t->gameObject();
    if (const auto* rect = up.GetComponent<RectTransform>()) return rect->CanvasRect();
    if (const Canvas* canvas = up.GetComponent<Canvas>()) return Rect{Vec2(0.0f), canvas->CanvasSize()};
  }
  return Rect{};
}

Rect RectTransform::CanvasRect() const {
  if (const Canvas* canvas = gameObject().GetComponent<Canvas>()) {
    return Rect{Vec2(0.0f), canvas->CanvasSize()};
  }
  const Rect parent = ParentRect();
  const Vec2 anchor_lo = parent.min + parent.size * anchorMin;
  const Vec2 anchor_hi = parent.min + parent.size * anchorMax;
  const Vec2 size = (anchor_hi - anchor_lo) + sizeDelta;
  // With a parent 1280 wide from 0, anchors and pivot at 0.5, no offset and sizeDelta 200, the
  // pivot point is 640 and the left edge 640 - 100 = 540.
  const Vec2 anchor_pivot = anchor_lo + (anchor_hi - anchor_lo) * pivot;
  const Vec2 pivot_point = anchor_pivot + anchoredPosition;
  return Rect{pivot_point - size * pivot, size};
}

Rect RectTransform::ScreenRect() const {
  const Canvas* canvas = FindCanvas();
  const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
  const Rect r = CanvasRect();
  return Rect{r.min * scale, r.size * scale};
}

Vec2 RectTransform::ScreenPosition() const {
  const Rect r = ScreenRect();
  return r.min + r.size * pivot;
}

void RectTransform::SetScreenPosition(const Vec2& screen_position) {
  const Canvas* canvas = FindCanvas();
  const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
  // Pixels become canvas units here: at scale 2, a move of 100 pixels shifts anchoredPosition by
  // 50.
  const Vec2 delta = (screen_position - ScreenPosition()) / scale;
  anchoredPosition += delta;
}

}  // namespace gb

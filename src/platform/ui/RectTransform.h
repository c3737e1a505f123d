#pragma once
// RectTransform: the place and size of a UI element, in the units of its Canvas's reference
// resolution. The element's rect is laid out inside its parent's rect (the nearest
// ancestor with a RectTransform, or the canvas itself):
//   anchorMin/anchorMax   corners of the anchor box, as fractions of the parent rect
//                         (0,0 bottom-left, 1,1 top-right);
//   sizeDelta             size added to the anchor box (the full size when both anchors
//                         are the same point);
//   pivot                 the point of the rect, as a fraction of its size, that
//                         anchoredPosition places relative to the anchor box's pivot point.
// Screen rects are canvas rects times the canvas's scale factor (origin bottom-left).
#include "common/MathTypes.h"
#include "platform/engine/Component.h"

namespace gb {

class Canvas;

struct Rect {
  Vec2 min{0.0f};
  Vec2 size{0.0f};

  Vec2 Max() const { return min + size; }
  Vec2 Center() const { return min + size * 0.5f; }
  // Min edges inclusive, max edges exclusive, so two rects that touch never both hit.
  bool Contains(const Vec2& p) const {
    return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
  }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  // A fixed-size element whose pivot sits at `anchor` of the parent, moved by `position`.
  RectTransform& Place(const Vec2& anchor, const Vec2& position, const Vec2& size);
  // An element that fills the part of its parent between the two anchors, shrunk by
  // `inset` on every side.
  RectTransform& Stretch(const Vec2& anchor_min = Vec2(0.0f), const Vec2& anchor_max = Vec2(1.0f), float inset = 0.0f);
  RectTransform& SetPivot(const Vec2& p) {
    pivot = p;
    return *this;
  }

  // The canvas this element is drawn on: the nearest Canvas at or above its object.
  Canvas* FindCanvas() const;
  // Rect in canvas units, relative to the canvas's bottom-left corner.
  Rect CanvasRect() const;
  // Rect in screen pixels.
  Rect ScreenRect() const;
  // The pivot's position in screen pixels; setting it moves anchoredPosition.
  Vec2 ScreenPosition() const;
  void SetScreenPosition(const Vec2& screen_position);

 private:
  Rect ParentRect() const;
};

}  // namespace gb

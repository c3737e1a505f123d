#pragma once
// GameBigMap: the big map view, the whole level at once through an orthographic camera
// that looks straight down. The first time its object is active it centres itself on the
// level's bounding box and sizes the camera so the box fits: the box's depth fits the
// view's height and its width the view's width. It follows nothing afterwards; the
// minimap toggle switches its object on and off.
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Camera;
class LevelGenerator;

class GameBigMap : public Component {
 public:
  Ref<LevelGenerator> dungeon;
  Ref<Camera> bigMapCamera;
  Ref<LevelGenerator> dungeonGen;

  // Half the visible height that fits a box of `size` (x wide, z deep) into a view of
  // `aspect` (width / height).
  static float FitOrthographicSize(const Vec3& size, float aspect);

  void Start() override;
};

}  // namespace gb

#pragma once
// GasHazeMesh: the shell of a unit box (-0.5 to 0.5 on each axis) for the gas haze, scaled
// over a room: its top cut into a grid and its four sides into columns, and no bottom (the
// haze is seen from above). The haze's program shades it by vertex (its opacity rolls in
// waves across the world), so the grid is what carries the waves; each face winds
// counter-clockwise about its outward normal, as the renderer's boxes do, so only the side
// towards the camera is drawn.
#include <memory>

namespace gb {

class Mesh;

class GasHazeMesh {
 public:
  // `cells` squares along each side of the top (at least 1).
  static std::shared_ptr<Mesh> Shell(int cells);
};

}  // namespace gb

#pragma once
// Procedural low-poly meshes for the game's objects, centred on the origin unless noted.
// The renderer shades faces flat, so vertices are shared where they can be. Meshes are
// built once and shared (one instanced batch per mesh and material).
#include <memory>

#include "common/MathTypes.h"
#include "platform/render/Mesh.h"

namespace gb::shapes {

// An axis-aligned box of the given full size.
std::shared_ptr<Mesh> Box(const Vec3& size);
// A box of the given full size without its bottom (a volume seen from above): its top cut
// into `cells` squares along each side (at least 1) and each side into `cells` columns, the
// grid a program that works per vertex has to work on.
std::shared_ptr<Mesh> BoxShell(const Vec3& size, int cells);
// A flat rectangle in the x-z plane facing up.
std::shared_ptr<Mesh> Quad(const Vec2& size);
// An upright cylinder (y axis) standing on y = 0.
std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 12);
// An upright capsule (y axis) standing on y = 0, `height` tall including the caps.
std::shared_ptr<Mesh> Capsule(float radius, float height, int segments = 12, int cap_rings = 3);
// A sphere made of `rings` latitude bands.
std::shared_ptr<Mesh> Sphere(float radius, int segments = 10, int rings = 6);
// A cone along +z from its base at z = 0 to its tip at z = length (muzzle flashes, shards).
std::shared_ptr<Mesh> Cone(float radius, float length, int segments = 8);
// A flat ring in the x-z plane between the two radii.
std::shared_ptr<Mesh> Ring(float inner_radius, float outer_radius, int segments = 48);

}  // namespace gb::shapes

#pragma once
// The procedural meshes the renderer can draw. Levels and vehicles are built from these, so the
// game needs no downloaded models: a car is a rounded box body, a rounded box cabin and four
// wheels; a cone is a cone; a parking bay is a few thin planes.
//
// Every mesh is centred on its object's origin and fills the box `size` (metres, before the
// object's scale): x is width, y height, z depth (length along the object's forward axis).
#include <cstddef>
#include <functional>

#include "platform/core/math.h"

namespace engine {

enum class MeshKind {
  Box,         // sharp-edged box
  RoundedBox,  // box with rounded edges; `roundness` is the edge radius in metres
  Cylinder,    // upright (axis along y); diameter size.x (x and z), height size.y
  Cone,        // upright; `roundness` is the top radius as a fraction of the base (0 = pointed)
  Sphere,      // ellipsoid filling the box
  Plane,       // flat, facing up (+y), size.x by size.z; size.y is ignored
  Wheel,       // tyre and rim, axle along x: width size.x, diameter size.y (size.z ignored).
               // The tyre takes the material's colour, the rim and hub its accent colour.
  Wedge,       // triangular prism filling the box: full height at the back (-z), falling in a
               // straight slope to nothing at the front (+z); its flat sides face x. Windscreens,
               // bonnet slopes and (laid on its side) the heads of painted arrows.
  Custom,      // a mesh made by the game (registerCustomMesh in mesh_builder.h), in its own
               // metres around its own origin; `size` scales it per axis (1, 1, 1 = as built).
};

const char* meshKindName(MeshKind kind);

struct MeshShape {
  MeshKind kind = MeshKind::Box;
  Vec3 size{1, 1, 1};
  float roundness = 0.1f;
  int customMesh = 0;  // Custom: the id registerCustomMesh returned

  bool operator==(const MeshShape& o) const = default;

  static MeshShape box(Vec3 size) { return {MeshKind::Box, size, 0}; }
  static MeshShape roundedBox(Vec3 size, float radiusMetres) { return {MeshKind::RoundedBox, size, radiusMetres}; }
  static MeshShape cylinder(float diameter, float height) { return {MeshKind::Cylinder, {diameter, height, diameter}, 0}; }
  static MeshShape cone(float diameter, float height, float topFraction = 0) {
    return {MeshKind::Cone, {diameter, height, diameter}, topFraction};
  }
  static MeshShape sphere(float diameter) { return {MeshKind::Sphere, {diameter, diameter, diameter}, 0}; }
  static MeshShape plane(float width, float depth) { return {MeshKind::Plane, {width, 0, depth}, 0}; }
  static MeshShape wheel(float width, float diameter) { return {MeshKind::Wheel, {width, diameter, diameter}, 0}; }
  static MeshShape wedge(Vec3 size) { return {MeshKind::Wedge, size, 0}; }
  static MeshShape custom(int meshId, Vec3 scale = Vec3(1)) { return {MeshKind::Custom, scale, 0, meshId}; }
};

// Shapes that differ by less than a millimetre share one cached mesh.
struct MeshShapeKey {
  int kind;
  int sx, sy, sz, round;  // millimetres (roundness in thousandths for cones)
  bool operator==(const MeshShapeKey&) const = default;
  static MeshShapeKey of(const MeshShape& s);
};

struct MeshShapeKeyHash {
  size_t operator()(const MeshShapeKey& k) const {
    size_t h = static_cast<size_t>(k.kind);
    for (int v : {k.sx, k.sy, k.sz, k.round}) h = h * 1000003u ^ std::hash<int>()(v);
    return h;
  }
};

}  // namespace engine

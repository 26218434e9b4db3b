#pragma once
// Triangle meshes for the procedural shapes, built on the CPU (no GL here, so tests can check
// them headless). The renderer builds each distinct shape once and keeps it on the GPU.
#include <cstdint>
#include <vector>

#include "platform/render/mesh_shape.h"

namespace engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;     // unit length, pointing out of the surface
  float accent;    // 0: the material's colour, 1: its accent colour (wheel rims)
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
  Vec3 boundsMin{0, 0, 0};
  Vec3 boundsMax{0, 0, 0};
};

// How finely curved shapes are built. Far: for things seen only from a distance, where a
// rounded edge spans a pixel or two: one arc step per rounded edge, 12 segments instead of 20
// round a lathe (cylinders, cones, wheels) and a coarser sphere; flat shapes are as at Full.
// Either fills the same box.
enum class MeshDetail { Full, Far };

// The mesh of a procedural shape (a Custom shape gives its registered mesh, scaled).
MeshData buildMesh(const MeshShape& shape, MeshDetail detail = MeshDetail::Full);

// Adds `part` to `into`, moved by `transform` (normals follow); `accent` >= 0 overrides the
// part's accent marks (0 = material colour, 1 = accent colour). Builds one custom mesh out of
// several shapes: a car body with its bumpers, a lane arrow, a "P" mark.
void appendMesh(MeshData& into, const MeshData& part, const Mat4& transform = Mat4(1), float accent = -1);

// Keeps a game-made mesh for the whole run and returns its id (>= 1) for MeshShape::custom.
// The same data registered twice gives two ids; register once per look and keep the id. An
// empty mesh is refused (0). Meshes are few and small: nothing is ever unregistered.
int registerCustomMesh(MeshData data);
// The registered mesh, or nullptr for an unknown id.
const MeshData* customMesh(int id);

// A lighter stand-in for a custom mesh, drawn instead of it wherever it stands at least
// `fromMetres` from the camera (a parked car across the lot). It should fill the same box;
// the renderer culls and sorts by the mesh's own bounds. Returns false (and keeps nothing)
// for an unknown id, the same id twice, or a distance that is not positive and finite.
bool setCustomMeshFarVersion(int id, int farId, float fromMetres);
struct CustomMeshFarVersion {
  int id = 0;  // 0: none
  float fromMetres = 0;
};
CustomMeshFarVersion customMeshFarVersion(int id);

// How many arc steps a rounded edge of this radius gets (small radii need few to look round,
// and a software rasteriser pays for every triangle).
int roundedArcSteps(float radiusMetres);

// One mesh for every rounded box with this many arc steps, whatever its size and radius: each
// vertex's position holds the signs (+-1) of the inner-box corner it belongs to, and its
// normal the direction from that corner. A vertex of a box of half-extents H and edge radius r
// lies at  sign * (H - r) + normal * r  (the mesh shader does this per instance), which is
// exactly where buildMesh puts it.
MeshData buildRoundedBoxTemplate(int arcSteps);

}  // namespace engine

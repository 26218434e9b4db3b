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

MeshData buildMesh(const MeshShape& shape);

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

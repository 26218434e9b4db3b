// The procedural meshes: they fill the box they are asked for, are closed, and face outward.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "platform/render/mesh_builder.h"

using namespace engine;

namespace {

// Checks generated geometry on plain vertex and index data, without opening a window. A table
// pairs shapes with the bounds they should have, and one test sends each entry through the same
// checks at both details. The remaining tests cover what the table can not express: the accent on
// the wheel, the direction of the wedge's slope, which shapes share a cache key, and whether a
// stretched template equals a directly built rounded box.
struct ShapeCase {
  const char* what;
  MeshShape shape;
  Vec3 expectedMin, expectedMax;
  // Enables the check against the centre, which holds only if each face's plane leaves the origin
  // strictly on its inner side.
  bool convex;
};

const ShapeCase kShapes[] = {
    {"box", MeshShape::box({2, 1, 4}), {-1, -0.5f, -2}, {1, 0.5f, 2}, true},
    {"rounded box", MeshShape::roundedBox({1.8f, 0.6f, 4.2f}, 0.22f), {-0.9f, -0.3f, -2.1f}, {0.9f, 0.3f, 2.1f}, true},
    {"rounded box, radius larger than it can be", MeshShape::roundedBox({1, 1, 1}, 5), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {"cylinder", MeshShape::cylinder(0.4f, 2), {-0.2f, -1, -0.2f}, {0.2f, 1, 0.2f}, true},
    {"cone", MeshShape::cone(0.36f, 0.7f, 0.12f), {-0.18f, -0.35f, -0.18f}, {0.18f, 0.35f, 0.18f}, true},
    {"sphere", MeshShape::sphere(2.6f), {-1.3f, -1.3f, -1.3f}, {1.3f, 1.3f, 1.3f}, true},
    {"wheel", MeshShape::wheel(0.3f, 0.72f), {-0.15f, -0.36f, -0.36f}, {0.15f, 0.36f, 0.36f}, false},
    // Convex, but its slope runs through the centre, which the centre-based check can not judge.
    {"wedge", MeshShape::wedge({1.5f, 0.6f, 0.8f}), {-0.75f, -0.3f, -0.4f}, {0.75f, 0.3f, 0.4f}, false},
};

using Key = std::tuple<long, long, long>;
// Rounds to steps of 0.0001, so 0.25 becomes 2500. Vertices duplicated at a corner for their
// different normals then compare as one point.
Key weld(Vec3 p) { return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)}; }

}  // namespace

TEST(MeshBuilder, EachShapeFillsItsBoxIsClosedAndFacesOutwardAtEitherDetail) {
  for (const ShapeCase& c : kShapes) {
    for (const MeshDetail detail : {MeshDetail::Full, MeshDetail::Far}) {
      SCOPED_TRACE(std::string(c.what) + (detail == MeshDetail::Far ? ", far" : ""));
      const MeshData m = buildMesh(c.shape, detail);
      if (detail == MeshDetail::Far) {
        // Curved shapes get lighter; flat-sided ones have nothing to spare.
        const size_t full = buildMesh(c.shape).indices.size();
        if (c.shape.kind == MeshKind::Box || c.shape.kind == MeshKind::Wedge) {
          EXPECT_EQ(m.indices.size(), full);
        } else {
          EXPECT_LT(m.indices.size(), full);
        }
      }
      ASSERT_FALSE(m.indices.empty());
      // The loops below read indices in threes, so a remainder would take them past the end.
      ASSERT_EQ(m.indices.size() % 3, 0u);
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(m.boundsMin[a], c.expectedMin[a], 2e-3f) << "axis " << a;
        EXPECT_NEAR(m.boundsMax[a], c.expectedMax[a], 2e-3f) << "axis " << a;
      }
      for (const MeshVertex& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);

      // Closed: with coincident vertices welded, every edge borders exactly two triangles, once
      // in each direction (so the windings agree across it).
      std::map<std::pair<Key, Key>, int> edges;
      for (size_t i = 0; i < m.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
          // The modulo closes the triangle: its edges run 0 to 1, 1 to 2 and 2 to 0.
          const Key a = weld(m.vertices[m.indices[i + k]].position), b = weld(m.vertices[m.indices[i + (k + 1) % 3]].position);
          edges[{a, b}]++;
        }
      int open = 0;
      for (const auto& [e, n] : edges) {
        auto back = edges.find({e.second, e.first});
        // A count above one means two triangles run along the edge the same way, so one is flipped
        // or doubled; a missing reverse means a hole.
        if (n != 1 || back == edges.end() || back->second != 1) ++open;
      }
      EXPECT_EQ(open, 0) << "edges without exactly one opposite neighbour";

      // Counter-clockwise seen from outside: the geometric normal agrees with the vertex normals,
      // and for convex shapes points away from the centre.
      int inward = 0;
      for (size_t i = 0; i < m.indices.size(); i += 3) {
        const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &d = m.vertices[m.indices[i + 2]];
        // Left unnormalised, as only the sign of the dot products matters; its length is twice the
        // triangle's area.
        const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        // Zero counts as a failure too, which also catches triangles without area.
        if (glm::dot(face, a.normal + b.normal + d.normal) <= 0) ++inward;
        // The shapes are centred on the origin, so a triangle's centroid doubles as the direction
        // outward. The small negative limit leaves room for rounding.
        if (c.convex && glm::dot(face, (a.position + b.position + d.position) / 3.0f) < -1e-9f) ++inward;
      }
      EXPECT_EQ(inward, 0);
    }
  }
}

TEST(MeshBuilder, PlaneFacesUpAndWheelRimTakesTheAccentColour) {
  const MeshData plane = buildMesh(MeshShape::plane(4, 6));
  ASSERT_EQ(plane.indices.size(), 6u);
  for (const MeshVertex& v : plane.vertices) EXPECT_EQ(v.normal, Vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(plane.boundsMax.z - plane.boundsMin.z, 6);

  const MeshData wheel = buildMesh(MeshShape::wheel(0.3f, 0.72f));
  int rim = 0, tyre = 0;
  for (const MeshVertex& v : wheel.vertices) {
    // The wheel's axle lies along x, so the distance from it is measured in y and z.
    const float r = std::hypot(v.position.y, v.position.z);
    if (v.accent > 0.5f) {
      ++rim;
      // 0.36 is half the 0.72 diameter, so accent vertices must stay within about 0.238 of the
      // axle.
      EXPECT_LT(r, 0.66f * 0.36f + 1e-3f) << "the rim stays inside the tyre";
    } else {
      ++tyre;
    }
  }
  EXPECT_GT(rim, 0);
  EXPECT_GT(tyre, 0);
}

TEST(MeshBuilder, WedgeSlopesDownTowardTheFront) {
  const MeshData w = buildMesh(MeshShape::wedge({2, 1, 3}));
  for (const MeshVertex& v : w.vertices) {
    // Every corner lies on or under the slope from the back's top edge to the front's bottom.
    const float slopeY = 0.5f - (v.position.z + 1.5f) / 3.0f;
    // For this size the limit is 0.5 at the back (z = -1.5), 0 in the middle and -0.5 at the front
    // (z = 1.5).
    EXPECT_LE(v.position.y, slopeY + 1e-5f);
  }
  const MeshVertex* slope = nullptr;
  for (const MeshVertex& v : w.vertices)
    if (v.normal.y > 0) slope = &v;
  ASSERT_NE(slope, nullptr);
  EXPECT_GT(slope->normal.z, 0) << "the sloping face looks forward and up";
  // The slope drops 1 over a length of 3, so its normal is proportional to (0, 3, 1) and z over y
  // is one third.
  EXPECT_NEAR(slope->normal.z / slope->normal.y, 1.0f / 3.0f, 1e-4f);
}

TEST(MeshBuilder, ShapesWithinAMillimetreShareACacheKey) {
  // A difference of 0.0002 has to vanish in the key, while the 0.01 on the next line has to
  // survive.
  EXPECT_EQ(MeshShapeKey::of(MeshShape::box({1, 2, 3})), MeshShapeKey::of(MeshShape::box({1.0002f, 2, 3})));
  EXPECT_NE(MeshShapeKey::of(MeshShape::box({1, 2, 3})), MeshShapeKey::of(MeshShape::box({1.01f, 2, 3})));
  EXPECT_NE(MeshShapeKey::of(MeshShape::roundedBox({1, 1, 1}, 0.1f)), MeshShapeKey::of(MeshShape::roundedBox({1, 1, 1}, 0.2f)));
  // Roundness means nothing to a plain box.
  EXPECT_EQ(MeshShapeKey::of({MeshKind::Box, {1, 1, 1}, 0.3f}), MeshShapeKey::of({MeshKind::Box, {1, 1, 1}, 0}));
}

TEST(MeshBuilder, RoundedBoxTemplatePlacedPerInstanceMatchesTheBuiltMesh) {
  struct Case {
    Vec3 size;
    float radius;
  };
  for (Case c : {Case{{1.8f, 0.62f, 4.2f}, 0.22f}, Case{{0.4f, 0.22f, 1}, 0.06f}, Case{{2, 2, 2}, 0.5f}}) {
    const MeshData built = buildMesh(MeshShape::roundedBox(c.size, c.radius));
    // The template depends on the radius only through its arc steps and not at all on the size, so
    // boxes with equal step counts can use the same one.
    const MeshData tmpl = buildRoundedBoxTemplate(roundedArcSteps(c.radius));
    // Has to hold before the loop, which uses one index for both meshes and so also requires the
    // two builders to emit corners in the same order.
    ASSERT_EQ(built.indices.size(), tmpl.indices.size());
    // Half the box without its rounding. For 1.8 wide and radius 0.22 that is 0.68; a template
    // corner at x = 1 whose normal points along x lands at 0.68 + 0.22 = 0.9, the box's face.
    const Vec3 inner = c.size * 0.5f - Vec3(c.radius);
    for (size_t i = 0; i < built.indices.size(); ++i) {
      const MeshVertex& b = built.vertices[built.indices[i]];
      const MeshVertex& t = tmpl.vertices[tmpl.indices[i]];
      const Vec3 placed = t.position * inner + t.normal * c.radius;  // what the shader does
      EXPECT_NEAR(glm::length(placed - b.position), 0, 1e-4f);
      // Normals are compared unscaled: the stretch applies only to the inner box, so the rounding
      // stays circular whatever the proportions.
      EXPECT_NEAR(glm::length(t.normal - b.normal), 0, 1e-4f);
    }
  }
}

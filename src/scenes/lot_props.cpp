/*
 * Paints bays and roads, builds single props such as parked cars, trees, lamp posts, fences, signs
 * and buildings, and fills the open ground around the levels with them. Places on the ground are
 * handled as turned rectangles, which convert points between local and world and test for overlap.
 * dressGrounds ties this together: it keeps a list of taken rectangles and lays lamps, lots, trees
 * and mounds in that order, so each kind avoids what came before. Letters, arrows and foliage use
 * custom meshes built on first use. Variation comes from a seeded hash, so the same input gives
 * the same layout.
 */
#include "scenes/lot_props.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "level/CollisionItem.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/point_light.h"
#include "platform/vehicle/vehicle_library.h"
#include "scenes/vehicle_models.h"

using namespace engine;
using level_look::Theme;

namespace lot_props {

// ---- rectangles ---------------------------------------------------------------------------------

Vec2 Rect::toWorld(Vec2 local) const {
  const float a = glm::radians(yawDeg), c = std::cos(a), s = std::sin(a);
  // A heading of 90 degrees turns the local +z (length) onto world +x.
  return centre + Vec2(local.x * c + local.y * s, -local.x * s + local.y * c);
}

// The exact inverse of toWorld: it takes the centre away, then turns back by the same angle. At a
// yaw of 90 a point 1 m along world +x from the centre comes out as (0, 1), which is 1 m along the
// length.
Vec2 Rect::toLocal(Vec2 world) const {
  const Vec2 d = world - centre;
  const float a = glm::radians(yawDeg), c = std::cos(a), s = std::sin(a);
  return {d.x * c - d.y * s, d.x * s + d.y * c};
}

// The margin widens the rectangle on all four sides, measured along its own axes, and a point
// exactly on the widened edge counts as inside.
bool Rect::contains(Vec2 world, float margin) const {
  const Vec2 l = toLocal(world);
  return std::abs(l.x) <= size.x * 0.5f + margin && std::abs(l.y) <= size.y * 0.5f + margin;
}

bool Rect::overlaps(const Rect& o, float margin) const {
  // A cheap first test on the circles around both rectangles; it settles distant pairs before any
  // corners are computed.
  if (glm::length(centre - o.centre) > (glm::length(size) + glm::length(o.size)) * 0.5f + margin * 2) return false;
  // Separating axes of both rectangles.
  auto corners = [](const Rect& r) {
    std::vector<Vec2> c;
    for (float sx : {-0.5f, 0.5f})
      for (float sy : {-0.5f, 0.5f}) c.push_back(r.toWorld({sx * r.size.x, sy * r.size.y}));
    return c;
  };
  const auto ca = corners(*this), cb = corners(o);
  for (const Rect* r : {this, &o}) {
    // The corners of the other rectangle are projected on this one's two axes, and the margin
    // widens only the rectangle whose axes are in use. Two aligned 2 m squares with centres 2.5 m
    // apart have their near edge at 1.5: with a margin of 0.4 the half is 1.4 and they are clear,
    // with 0.5 they count as overlapping.
    for (int axis = 0; axis < 2; ++axis) {
      const float half = (axis == 0 ? r->size.x : r->size.y) * 0.5f + margin;
      const auto& pts = r == this ? cb : ca;
      float lo = 1e9f, hi = -1e9f;
      for (const Vec2& p : pts) {
        const float v = r->toLocal(p)[axis];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      // One axis with a gap proves the rectangles apart, so the rest need no test. Only when all
      // four axes show no gap is the answer true.
      if (lo > half || hi < -half) return false;
    }
  }
  return true;
}

namespace {

// ---- flat marks (custom meshes, made once) ------------------------------------------------------

void flatQuad(MeshData& m, Vec2 lo, Vec2 hi) {
  // Indices are offset by the vertices already in the mesh, so several quads and triangles can be
  // added to one MeshData. lo has to be below hi on both axes, or the winding turns over and the
  // face points down.
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  const Vec3 up(0, 1, 0);
  m.vertices.push_back({{lo.x, 0, lo.y}, up, 0});
  m.vertices.push_back({{hi.x, 0, lo.y}, up, 0});
  m.vertices.push_back({{hi.x, 0, hi.y}, up, 0});
  m.vertices.push_back({{lo.x, 0, hi.y}, up, 0});
  // Counter-clockwise seen from above (+y): x to the right, z toward the viewer's top.
  m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

void flatTriangle(MeshData& m, Vec2 a, Vec2 b, Vec2 c) {
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  const Vec3 up(0, 1, 0);
  for (Vec2 p : {a, b, c}) m.vertices.push_back({{p.x, 0, p.y}, up, 0});
  // The y part of the cross product of the two edges: positive means the order a, b, c already
  // faces up, otherwise b and c are swapped. Callers can therefore give the corners in either
  // order. The arrow head (-0.2, 0.1), (0.2, 0.1), (0, 0.5) gives -0.16 and is swapped.
  const float turn = (b.y - a.y) * (c.x - a.x) - (b.x - a.x) * (c.y - a.y);
  if (turn > 0) m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
  else m.indices.insert(m.indices.end(), {base, base + 2, base + 1});
}

// Sets the bounds from the vertices. It starts from the first vertex, so the mesh must not be
// empty, and it has to run after the last shape is added.
void finish(MeshData& m) {
  m.boundsMin = m.boundsMax = m.vertices[0].position;
  for (const MeshVertex& v : m.vertices) {
    m.boundsMin = glm::min(m.boundsMin, v.position);
    m.boundsMax = glm::max(m.boundsMax, v.position);
  }
}

// A block letter "P", 1 m tall (along +z), read from -z; flat on the ground.
int letterP() {
  // The static is filled on the first call; later calls return the stored id without building the
  // mesh again. letterR, arrowMark and foliageBall work the same way.
  static const int id = [] {
    MeshData m;
    const float h = 0.5f, w = 0.32f, t = 0.15f, bowl = -0.05f;
    flatQuad(m, {-w, -h}, {-w + t, h});                 // stem
    flatQuad(m, {-w + t, h - t}, {w - t * 0.6f, h});   // top
    flatQuad(m, {-w + t, bowl}, {w - t * 0.6f, bowl + t});  // middle
    flatQuad(m, {w - t, bowl + t * 0.6f}, {w, h - t * 0.6f});  // right side of the bowl
    // Cuts the bowl's outer corner at a slant. The cut is 0.15 * 0.6 = 0.09 m, so this triangle
    // runs from (0.23, 0.5) to (0.32, 0.41).
    flatTriangle(m, {w - t * 0.6f, h}, {w, h - t * 0.6f}, {w - t * 0.6f, h - t * 0.6f});
    flatQuad(m, {w - t * 0.6f, h - t * 0.6f}, {w, h - t * 0.6f + 0.001f});
    flatTriangle(m, {w - t * 0.6f, bowl}, {w - t * 0.6f, bowl + t * 0.6f}, {w, bowl + t * 0.6f});
    // The bounds must be set before the move on the next line hands the vertices over.
    finish(m);
    return registerCustomMesh(std::move(m));
  }();
  return id;
}

// A block letter "R": the "P" with a leg from the bowl down to the right.
int letterR() {
  static const int id = [] {
    MeshData m;
    const float h = 0.5f, w = 0.32f, t = 0.15f, bowl = -0.05f;
    flatQuad(m, {-w, -h}, {-w + t, h});
    flatQuad(m, {-w + t, h - t}, {w - t * 0.6f, h});
    flatQuad(m, {-w + t, bowl}, {w - t * 0.6f, bowl + t});
    flatQuad(m, {w - t, bowl + t * 0.6f}, {w, h - t * 0.6f});
    flatTriangle(m, {w - t * 0.6f, h}, {w, h - t * 0.6f}, {w - t * 0.6f, h - t * 0.6f});
    flatTriangle(m, {w - t * 0.6f, bowl}, {w - t * 0.6f, bowl + t * 0.6f}, {w, bowl + t * 0.6f});
    // The leg, as two triangles from the bowl's foot to the baseline.
    const Vec2 a{-0.04f, bowl}, b{-0.04f + t * 1.1f, bowl}, c{w, -h}, d{w - t * 1.1f, -h};
    // The leg is a slanted bar with corners a (-0.04, -0.05), b (0.125, -0.05), c (0.32, -0.5) and
    // d (0.155, -0.5), split along the diagonal from a to c.
    flatTriangle(m, a, b, c);
    flatTriangle(m, a, c, d);
    finish(m);
    return registerCustomMesh(std::move(m));
  }();
  return id;
}

// A lane arrow 1 m long pointing +z.
int arrowMark() {
  static const int id = [] {
    MeshData m;
    // The shaft runs 2 cm into the head so that no gap shows between them. The head is 0.4 m wide,
    // the figure callers divide by to get a wanted width.
    flatQuad(m, {-0.06f, -0.5f}, {0.06f, 0.12f});
    flatTriangle(m, {-0.2f, 0.1f}, {0.2f, 0.1f}, {0, 0.5f});
    finish(m);
    return registerCustomMesh(std::move(m));
  }();
  return id;
}

// A faceted ball of foliage (an icosahedron), 1 m across: the low-poly look, and a twentieth
// of the triangles of a smooth sphere.
int foliageBall() {
  static const int id = [] {
    MeshData m;
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    // Puts each corner at 0.5 from the centre, so a scale given to this mesh is directly its size
    // in metres.
    for (Vec3& p : v) p = glm::normalize(p) * 0.5f;
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                              {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                              {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    for (const auto& f : faces) {
      const Vec3 a = v[f[0]], b = v[f[1]], c = v[f[2]];
      Vec3 n = glm::normalize(glm::cross(b - a, c - a));
      // The sum of the corners points from the centre through the face, so a normal against it
      // faces inward. Normal and winding are then both turned, which makes the corner order in the
      // face table irrelevant.
      const bool outward = glm::dot(n, a + b + c) > 0;
      if (!outward) n = -n;
      const uint32_t base = static_cast<uint32_t>(m.vertices.size());
      // Each face gets its own three vertices, 60 in all, because the flat facets need one normal
      // per face; shared corners could hold only one.
      for (const Vec3& p : {a, b, c}) m.vertices.push_back({p, n, 0});
      if (outward) m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
      else m.indices.insert(m.indices.end(), {base, base + 2, base + 1});
    }
    finish(m);
    return registerCustomMesh(std::move(m));
  }();
  return id;
}

Material paint(Color c) { return Material::ofColor(c, 0.15f); }

// Adds one more renderer to the same object, so a prop of many parts needs no child per part. The
// offset only shifts a part; one that must be turned needs its own object, as in mark(). The
// returned reference lets callers switch off shadows in the same statement.
MeshRenderer& mesh(GameObject& o, const MeshShape& shape, const Material& m, Vec3 offset) {
  MeshRenderer& r = o.addComponent<MeshRenderer>(shape, m);
  r.setOffset(offset);
  return r;
}

// A flat mark lying on `o`'s ground plane at `at`, turned `yawDeg`.
void mark(Engine& e, GameObject& o, int meshId, Vec3 at, float yawDeg, Vec3 scale, Color c) {
  GameObject& m = world::createObject(e, "Mark", &o);
  m.transform().setLocalPosition(at);
  m.transform().setLocalEulerAngles({0, yawDeg, 0});
  m.addComponent<MeshRenderer>(MeshShape::custom(meshId, scale), paint(c)).setCastShadows(false);
}

// A cheap, repeatable random number in [0, 1) from a seed.
float hash01(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  // 24 bits fit a float exactly, and the largest value, 0xffffff over 0x1000000, stays below 1. A
  // seed of 0 gives exactly 0.
  return static_cast<float>(x & 0xffffff) / static_cast<float>(0x1000000);
}

const Color kLotColours[] = {{0.85f, 0.1f, 0.1f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.1f, 0.12f, 0.14f, 1}, {0.15f, 0.35f, 0.75f, 1},
                             {0.6f, 0.62f, 0.66f, 1}, {0.1f, 0.45f, 0.3f, 1},  {0.95f, 0.75f, 0.1f, 1}, {0.45f, 0.15f, 0.2f, 1},
                             {0.3f, 0.55f, 0.8f, 1}};

}  // namespace

// ---- bays -----------------------------------------------------------------------------------------

void bayMarkings(Engine& e, GameObject& bay, Vec2 sizeM, BayKind kind, const Theme& theme) {
  // Painted in the bay's own space, with the entrance at -z and the back line at +z; the bay
  // object's transform has to follow that.
  GameObject& p = world::createObject(e, "BayPaint", &bay);
  const bool goal = kind == BayKind::Goal;
  const Material line = paint(goal ? theme.markingYellow : theme.marking);
  // Heights keep flat layers from flickering against each other: the lot surface lies at 0.012,
  // road paint at 0.022, bay lines at 0.025 and the letter at 0.031. New flat marks need a height
  // of their own where they cross one of these.
  const float w = goal ? 0.2f : 0.14f, y = 0.025f;
  for (float side : {-0.5f, 0.5f}) mesh(p, MeshShape::plane(w, sizeM.y), line, {side * sizeM.x, y, 0}).setCastShadows(false);
  // Longer than the bay is wide by one line width, so the corners close over the side lines, which
  // are centred on the bay's edges.
  mesh(p, MeshShape::plane(sizeM.x + w, w), line, {0, y, sizeM.y * 0.5f}).setCastShadows(false);
  // A wheel stop near the back line.
  mesh(p, MeshShape::roundedBox({std::min(1.8f, sizeM.x * 0.6f), 0.12f, 0.22f}, 0.04f), Material::ofColor(theme.kerb, 0.2f),
       {0, 0.06f, sizeM.y * 0.5f - 0.55f})
      .setCastShadows(false);
  // Each tick is 0.6 m long and ends at the side line: in a bay 3 m wide its centre is at 1.2 and
  // it covers 0.9 to 1.5. The middle of the entrance stays open.
  if (goal) {
    // Corner ticks across the entrance, and a big "P" in the middle of the bay.
    for (float side : {-0.5f, 0.5f})
      mesh(p, MeshShape::plane(0.6f, w), line, {side * (sizeM.x - 0.6f), y, -sizeM.y * 0.5f}).setCastShadows(false);
    // The letter mesh is 0.64 m wide for 1 m of height, so the first term limits it to 70% of the
    // bay's width and the second to 35% of its length. A 3 by 6 m bay allows 3.28 and 2.1, giving
    // a letter 2.1 m tall.
    const float letter = std::min(sizeM.x * 0.7f / 0.64f, sizeM.y * 0.35f);
    mark(e, p, letterP(), {0, y + 0.006f, sizeM.y * 0.08f}, 0, {letter, 1, letter}, theme.markingYellow);
  }
}

void bayEntryMarking(Engine& e, GameObject& bay, Vec2 sizeM, level_look::BayEntry entry, bool mouthAhead, const Theme& theme) {
  if (entry == level_look::BayEntry::Either) return;
  GameObject& parent = world::createObject(e, "EntryPaint", &bay);
  const bool reverse = entry == level_look::BayEntry::Reverse;
  // Near the mouth, clear of the "P". Reversed in, the arrow shares the bay's width with the "R".
  const float across = std::min(1.6f, sizeM.x * (reverse ? 0.3f : 0.5f)), along = std::min(2.4f, sizeM.y * 0.3f);
  const float z = (mouthAhead ? 1.0f : -1.0f) * sizeM.y * 0.28f;
  // Both marks read for a driver at the mouth: from there, the "R" is on the left.
  const float readerRight = mouthAhead ? -1.0f : 1.0f;
  // Dividing by 0.4 turns the wanted width into a scale, as the arrow mesh is 0.4 m wide. The
  // length needs no division, the mesh being 1 m long.
  mark(e, parent, arrowMark(), {reverse ? readerRight * sizeM.x * 0.14f : 0.0f, 0.031f, z}, reverse ? 180.0f : 0.0f,
       {across / 0.4f, 1, along}, theme.markingYellow);
  // mark() returns nothing, so the new object is reached as the parent's last child. The name has
  // to be set before another mark is added.
  parent.children().back()->setName("EntryArrow");
  if (!reverse) return;
  // Leaves room beside the arrow: in a 3 m bay the letter is 1.08 m tall and 0.69 wide, covering
  // about 0.25 to 0.95 on the reader's left, while the arrow covers from 0.03 on the left to 0.87
  // on the right.
  const float letter = std::min(1.2f, sizeM.x * 0.36f);
  mark(e, parent, letterR(), {-readerRight * sizeM.x * 0.2f, 0.031f, z}, mouthAhead ? 180.0f : 0.0f, {letter, 1, letter},
       theme.markingYellow);
  parent.children().back()->setName("ReverseMark");
}

// ---- roads ----------------------------------------------------------------------------------------

void roadMarkings(Engine& e, GameObject& road, const Rect& slab, const std::vector<Rect>& crossing, const std::vector<Rect>& keepClear,
                  const std::vector<Rect>& entrances, const Theme& theme) {
  GameObject& p = world::createObject(e, "Markings", &road);
  // Work along the slab's long axis; a slab wider than long runs along x.
  const bool alongZ = slab.size.y >= slab.size.x;
  const float length = alongZ ? slab.size.y : slab.size.x;
  const float width = alongZ ? slab.size.x : slab.size.y;
  // A slab narrower than 4 m gets neither paint nor kerbs; only the empty Markings object remains.
  if (width < 4) return;
  // Pieces are placed in this object's space, across on x and along on z, but tested in the world
  // through the slab. The road object must therefore stand at the slab's centre with its yaw, or
  // paint and tests drift apart.
  p.transform().setLocalEulerAngles({0, alongZ ? 0.0f : 90.0f, 0});
  auto world = [&](float across, float along) {
    // The same quarter turn as the Markings object has: turning (across, along) by 90 degrees
    // gives (along, -across).
    const Vec2 local = alongZ ? Vec2(across, along) : Vec2(along, -across);
    return slab.toWorld(local);
  };
  auto inCrossing = [&](float across, float along, float margin) {
    const Vec2 w = world(across, along);
    for (const Rect& r : crossing)
      if (r.contains(w, margin)) return true;
    return false;
  };
  auto nearClear = [&](float across, float along, float margin) {
    const Vec2 w = world(across, along);
    for (const Rect& r : keepClear)
      if (r.contains(w, margin)) return true;
    return false;
  };
  // A painted piece of `pieceM` along the road at (across, along) stays out of every entrance.
  auto atEntrance = [&](float across, float along, float pieceM) {
    // Tests both ends and the middle, since the centre alone would miss an entrance under one end.
    // For a 4 m piece the samples are 2 m apart, so with the 0.4 m margin an entrance at least 1.2
    // m long along the road is caught.
    for (float t : {-0.5f, 0.0f, 0.5f}) {
      const Vec2 w = world(across, along + t * pieceM);
      for (const Rect& r : entrances)
        if (r.contains(w, 0.4f)) return true;
    }
    return false;
  };
  const Material yellow = paint(theme.markingYellow), white = paint(theme.marking);
  // The dashes below are 3 m long with 3 m between them. On a 40 m road they are centred at -17,
  // -11, -5, 1, 7 and 13; stopping 1.5 m early, half a dash, keeps the last one on the slab.
  const float y = 0.022f;
  // Dashed centre line.
  for (float s = -length * 0.5f + 3; s < length * 0.5f - 1.5f; s += 6)
    if (!inCrossing(0, s, 0.5f) && !atEntrance(0, s, 3)) mesh(p, MeshShape::plane(0.16f, 3), yellow, {0, y, s}).setCastShadows(false);
  // Solid edge lines and kerbs, in pieces, broken where another road joins or a bay opens.
  const float piece = 4;
  const Material kerb = Material::ofColor(theme.kerb, 0.2f);
  for (float side : {-1.0f, 1.0f})
    for (float s = -length * 0.5f + piece * 0.5f; s < length * 0.5f; s += piece) {
      const float edge = side * (width * 0.5f - 0.35f);
      // The kerb is 0.3 m wide, so a centre 0.15 m outside the slab puts its inner face exactly on
      // the edge. The white line lies 0.35 m inside it.
      const float kerbAt = side * (width * 0.5f + 0.15f);
      if (!inCrossing(edge, s, 0.2f) && !atEntrance(edge, s, piece))
        mesh(p, MeshShape::plane(0.14f, piece), white, {edge, y, s}).setCastShadows(false);
      // A kerb stands 0.14 m high, so it is held to wider limits than the line: 1 m from a
      // crossing instead of 0.2, and 2.5 m from the keep-clear areas, which the flat line ignores.
      if (!inCrossing(kerbAt, s, 1.0f) && !nearClear(kerbAt, s, 2.5f) && !atEntrance(kerbAt, s, piece))
        mesh(p, MeshShape::box({0.3f, 0.14f, piece}), kerb, {kerbAt, 0.07f, s}).setCastShadows(false);
    }
  // Lane arrows: driving on the right, each lane's arrow points its way.
  if (width >= 7)
    for (float s = -length * 0.5f + 14; s < length * 0.5f - 8; s += 36)
      for (float side : {-1.0f, 1.0f}) {
        // The middle of the lane, for instance 2 m either side of the centre line on an 8 m road.
        // The arrow comes out 2.4 * 0.4 = 0.96 m wide and 4.5 m long.
        const float lane = side * width * 0.25f;
        if (inCrossing(lane, s, 4) || nearClear(lane, s, 2) || atEntrance(lane, s, 4.5f)) continue;
        mark(e, p, arrowMark(), {lane, y + 0.004f, s}, side > 0 ? 0.0f : 180.0f, {2.4f, 1, 4.5f}, theme.marking);
      }
}

// ---- parked cars ----------------------------------------------------------------------------------

void parkedCar(Engine& e, GameObject& o, int variant, Vec3 sizeM) {
  static const char* cars[] = {"car", "suv", "sports car", "car", "van"};
  static const char* large[] = {"bus", "truck"};
  // Unsigned, so that a negative variant still gives a valid index from the remainders below.
  const uint32_t v = static_cast<uint32_t>(variant);
  const bool big = sizeM.z > 6.5f;
  const std::string want = big ? large[v % 2] : cars[v % std::size(cars)];
  // The fallback when no vehicle has the wanted name, so the library must hold at least the entry
  // asked for here. The loop runs to the end, so of several vehicles with the same name the last
  // is used.
  VehicleSpec data = VehicleLibrary::vehicleSpec(big ? 1 : 0);
  for (int i = 0; i < VehicleLibrary::count(); ++i)
    if (VehicleLibrary::vehicleSpec(i).name == want) data = VehicleLibrary::vehicleSpec(i);
  const int id = vehicle_models::bakedModel(e, data);
  // Without a model the object is left with no renderer; a collider the caller adds afterwards is
  // not affected.
  if (!id) return;
  Material m = Material::ofColor(kLotColours[(v / 5 + v * 7) % std::size(kLotColours)], 0.7f);
  m.accentColor = {0.08f, 0.1f, 0.13f, 1};
  // Fitted to the box it stands for (never stretched more than a little either way).
  const Vec3 fit = glm::clamp(Vec3(sizeM.x / data.bodySizeM.x, 1, sizeM.z / data.bodySizeM.z), Vec3(0.8f), Vec3(1.1f));
  // Height follows the smaller of the two fits. A body 2 m wide and 4 m long in a box of 1.8 by
  // 4.4 m gets 0.9 across, 1.1 along and 0.9 in height.
  const float height = std::min(fit.x, fit.z);
  o.addComponent<MeshRenderer>(MeshShape::custom(id, {fit.x, height, fit.z}), m);
}

// ---- scenery --------------------------------------------------------------------------------------

void tree(Engine& e, GameObject& parent, Vec3 position, int variant, const Theme& theme) {
  GameObject& t = world::createObject(e, "Tree", &parent);
  t.transform().setLocalPosition(position);
  // Gives a scale from 0.8 to just under 1.3. Size and turn use different multipliers of the
  // variant so that they vary independently.
  const float size = 0.8f + hash01(static_cast<uint32_t>(variant) * 31u + 7u) * 0.5f;
  t.transform().setLocalScale(Vec3(size));
  t.transform().setLocalEulerAngles({0, hash01(static_cast<uint32_t>(variant) * 13u) * 360.0f, 0});
  const Color leaf = theme.foliage[static_cast<size_t>(variant) % 3];
  const Material foliage = Material::ofColor(leaf, 0.1f);
  const Material bark = Material::ofColor(theme.trunk, 0.05f);
  // Desert is tested before conifers, so it wins if a theme sets both; each of the two branches
  // returns once its tree is built.
  if (theme.desert) {
    // A cactus: a column and two arms.
    const Material green = Material::ofColor(leaf, 0.2f);
    mesh(t, MeshShape::cylinder(0.5f, 3.2f), green, {0, 1.6f, 0});
    mesh(t, MeshShape::custom(foliageBall(), Vec3(0.52f)), green, {0, 3.2f, 0});
    mesh(t, MeshShape::cylinder(0.34f, 1.2f), green, {0.62f, 1.9f, 0});
    mesh(t, MeshShape::box({0.5f, 0.3f, 0.3f}), green, {0.34f, 1.35f, 0});
    if (variant % 2) {
      mesh(t, MeshShape::cylinder(0.3f, 1.0f), green, {-0.55f, 2.3f, 0});
      mesh(t, MeshShape::box({0.45f, 0.26f, 0.26f}), green, {-0.3f, 1.9f, 0});
    }
    return;
  }
  if (theme.conifers) {
    mesh(t, MeshShape::cylinder(0.35f, 1.2f), bark, {0, 0.6f, 0});
    const Material snowCap = Material::ofColor({0.95f, 0.96f, 0.98f, 1}, 0.2f);
    for (int k = 0; k < 3; ++k) {
      // Each tier is narrower and higher than the last: 3.2, 2.35 and 1.5 m wide at heights 1.6,
      // 2.95 and 4.3.
      const float d = 3.2f - k * 0.85f, y = 1.6f + k * 1.35f;
      mesh(t, MeshShape::cone(d, 2.0f), foliage, {0, y, 0});
      if (theme.snow) mesh(t, MeshShape::cone(d * 0.62f, 0.8f), snowCap, {0, y + 0.62f, 0});
    }
    return;
  }
  mesh(t, MeshShape::cylinder(0.32f, 2.4f), bark, {0, 1.2f, 0});
  mesh(t, MeshShape::custom(foliageBall(), Vec3(3.2f, 2.8f, 3.2f)), foliage, {0, 3.3f, 0});
  mesh(t, MeshShape::custom(foliageBall(), Vec3(2.1f)), Material::ofColor(theme.foliage[(static_cast<size_t>(variant) + 1) % 3], 0.1f),
       {0.7f, 4.3f, 0.3f});
}

void lampPost(Engine& e, GameObject& parent, Vec3 position, float yawDeg, const Theme& theme) {
  GameObject& l = world::createObject(e, "LampPost", &parent);
  l.transform().setLocalPosition(position);
  l.transform().setLocalEulerAngles({0, yawDeg, 0});
  const Material pole = Material::ofColor({0.3f, 0.32f, 0.35f, 1}, 0.5f);
  mesh(l, MeshShape::cylinder(0.36f, 0.3f), pole, {0, 0.15f, 0});
  mesh(l, MeshShape::cylinder(0.16f, 6.0f), pole, {0, 3.0f, 0});
  // The arm and the lamp head reach out toward +z, so the yaw given must turn +z toward the road.
  mesh(l, MeshShape::box({0.1f, 0.1f, 1.5f}), pole, {0, 5.95f, 0.7f});
  Material head = Material::ofColor({0.95f, 0.92f, 0.8f, 1}, 0.6f);
  if (theme.lampsLit) head.emission = {1.6f, 1.3f, 0.8f, 1};
  mesh(l, MeshShape::roundedBox({0.4f, 0.14f, 0.7f}, 0.05f), pole, {0, 5.9f, 1.4f});
  mesh(l, MeshShape::box({0.3f, 0.04f, 0.55f}), head, {0, 5.82f, 1.4f}).setCastShadows(false);
  if (theme.lampsLit) {
    GameObject& bulb = world::createObject(e, "Lamp", &l);
    bulb.transform().setLocalPosition({0, 5.7f, 1.4f});
    // Points the bulb's +z straight down. The bulb hangs just below the glowing panel, whose
    // underside is at 5.8 m.
    bulb.transform().setLocalEulerAngles({90, 0, 0});
    PointLight& light = bulb.addComponent<PointLight>();
    light.color = {1.0f, 0.84f, 0.58f, 1};
    light.intensity = theme.look == level_look::Look::Night ? 3.0f : 1.6f;
    light.rangeMetres = 14;
    light.spotAngleDegrees = 120;
    light.spotSoftness = 0.5f;
  }
}

void fence(Engine& e, GameObject& parent, Vec2 from, Vec2 to, const Theme& theme) {
  const Vec2 d = to - from;
  const float length = glm::length(d);
  // Shorter runs leave no object at all.
  if (length < 0.5f) return;
  GameObject& f = world::createObject(e, "Fence", &parent);
  const Vec2 mid = (from + to) * 0.5f;
  f.transform().setLocalPosition({mid.x, 0, mid.y});
  // The arguments are x then z, which gives the yaw that turns +z along the run: a fence toward +x
  // gets 90 degrees.
  f.transform().setLocalEulerAngles({0, glm::degrees(std::atan2(d.x, d.y)), 0});
  const bool wood = theme.look == level_look::Look::AutumnPark || theme.desert;
  const Material m = wood ? Material::ofColor({0.5f, 0.34f, 0.2f, 1}, 0.1f) : Material::ofColor({0.82f, 0.84f, 0.86f, 1}, 0.5f);
  // Thin parts: their shadows would cost more than they show.
  for (float y : {0.45f, 0.95f}) mesh(f, MeshShape::box({0.06f, 0.1f, length}), m, {0, y, 0}).setCastShadows(false);
  // This counts the gaps; the loop sets one post more. A 10 m fence has 4 gaps and 5 posts, a 9 m
  // fence 3 gaps of 3 m. The minimum of 1 also keeps the division by posts valid.
  const int posts = std::max(1, static_cast<int>(length / 2.5f));
  for (int i = 0; i <= posts; ++i)
    mesh(f, MeshShape::box({0.12f, 1.2f, 0.12f}), m, {0, 0.6f, -length * 0.5f + length * static_cast<float>(i) / static_cast<float>(posts)})
        .setCastShadows(false);
}

void parkingSign(Engine& e, GameObject& parent, Vec3 position, float yawDeg, const Theme& theme) {
  GameObject& s = world::createObject(e, "ParkingSign", &parent);
  s.transform().setLocalPosition(position);
  s.transform().setLocalEulerAngles({0, yawDeg, 0});
  mesh(s, MeshShape::cylinder(0.12f, 2.6f), Material::ofColor({0.6f, 0.62f, 0.65f, 1}, 0.6f), {0, 1.3f, 0});
  Material board = Material::ofColor({0.1f, 0.3f, 0.8f, 1}, 0.4f);
  if (theme.lampsLit) board.emission = {0.03f, 0.1f, 0.3f, 1};
  mesh(s, MeshShape::roundedBox({0.9f, 0.9f, 0.08f}, 0.06f), board, {0, 2.9f, 0});
  // The "P" stands on the board's face toward -z.
  GameObject& letter = world::createObject(e, "P", &s);
  // The board is 0.08 m thick, so its face is at -0.04 and the letter floats 5 mm in front of it.
  letter.transform().setLocalPosition({0, 2.9f, -0.045f});
  // Stands the flat letter up: its top, +z, turns to +y and its face, +y, turns to -z.
  letter.transform().setLocalEulerAngles({-90, 0, 0});
  Material white = paint({0.97f, 0.97f, 0.97f, 1});
  if (theme.lampsLit) white.emission = {0.5f, 0.5f, 0.5f, 1};
  letter.addComponent<MeshRenderer>(MeshShape::custom(letterP(), {0.75f, 1, 0.75f}), white).setCastShadows(false);
}

void building(Engine&, GameObject& o, Vec3 size, int variant, const Theme& theme) {
  const uint32_t v = static_cast<uint32_t>(variant);
  const float shade = 0.88f + hash01(v * 17u + 3u) * 0.2f;
  const Color wall{theme.building.r * shade, theme.building.g * shade, theme.building.b * shade, 1};
  const Material body = Material::ofColor(wall, 0.15f);
  const Material trim = Material::ofColor(theme.buildingTrim, 0.2f);
  mesh(o, MeshShape::box(size), body, {0, size.y * 0.5f, 0});
  // Window bands round the building, one per floor, split into windows by pillars.
  const float floorH = 3.0f;
  // The lowest metre is not counted: 10 m of height gives 3 floors. Anything under 7 m still gets
  // one.
  const int floors = std::max(1, static_cast<int>((size.y - 1.0f) / floorH));
  for (int f = 0; f < floors; ++f) {
    Material glass = Material::ofColor(theme.window, 0.9f);
    // Decided per floor from the variant and the floor number, so a building keeps its lit windows
    // between loads. At night about three floors in four are lit, in other lit looks about two in
    // five.
    const bool lit = theme.lampsLit && hash01(v * 101u + static_cast<uint32_t>(f) * 7u) < (theme.look == level_look::Look::Night ? 0.75f : 0.4f);
    if (lit) glass.emission = {theme.window.r * 0.9f, theme.window.g * 0.9f, theme.window.b * 0.9f, 1};
    else if (theme.lampsLit) glass.color = {0.1f, 0.12f, 0.18f, 1};
    const float y = 1.0f + f * floorH + floorH * 0.5f;
    // The ground floor: a shop front, taller glass and a trim band over it.
    const float h = f == 0 ? 2.0f : 1.5f;
    // The glass is a box 3 cm proud of the wall on each side. The pillars below stand 6 cm proud
    // and so cover it, which is what splits a band into windows.
    mesh(o, MeshShape::box({size.x + 0.06f, h, size.z + 0.06f}), glass, {0, y, 0}).setCastShadows(false);
    if (f == 0) mesh(o, MeshShape::box({size.x + 0.2f, 0.3f, size.z + 0.2f}), trim, {0, y + 1.25f, 0});
  }
  const float bandTop = 1.0f + floors * floorH, spacing = 2.4f;
  // One pillar box runs through the whole depth and shows on both opposite walls. A 12 m front
  // gets them at -3.6, -1.2, 1.2 and 3.6; the 0.5 m limit keeps them off the corner.
  for (float x = -size.x * 0.5f + spacing; x < size.x * 0.5f - 0.5f; x += spacing)
    mesh(o, MeshShape::box({0.35f, bandTop - 1.2f, size.z + 0.12f}), body, {x, 1.2f + (bandTop - 1.2f) * 0.5f, 0}).setCastShadows(false);
  for (float z = -size.z * 0.5f + spacing; z < size.z * 0.5f - 0.5f; z += spacing)
    mesh(o, MeshShape::box({size.x + 0.12f, bandTop - 1.2f, 0.35f}), body, {0, 1.2f + (bandTop - 1.2f) * 0.5f, z}).setCastShadows(false);
  // Roof: a parapet and a plant room (snow lies on it in the snow look).
  mesh(o, MeshShape::box({size.x + 0.3f, 0.5f, size.z + 0.3f}), trim, {0, size.y + 0.1f, 0});
  const Material roof = theme.snow ? Material::ofColor({0.95f, 0.96f, 0.98f, 1}, 0.2f) : Material::ofColor({0.35f, 0.36f, 0.38f, 1}, 0.1f);
  // The parapet is a solid block with its top 0.35 m above the wall height. This slab reaches 0.39
  // m, so it shows over it.
  mesh(o, MeshShape::box({size.x - 0.2f, 0.06f, size.z - 0.2f}), roof, {0, size.y + 0.36f, 0});
  if (v % 3 != 2) mesh(o, MeshShape::box({size.x * 0.3f, 1.6f, size.z * 0.25f}), trim, {size.x * 0.15f, size.y + 1.1f, -size.z * 0.2f});
}

// ---- the whole grounds ----------------------------------------------------------------------------

int dressGrounds(Engine& e, GameObject& parent, const Grounds& g, const Theme& theme) {
  constexpr float kSolidClearanceM = 10.0f;
  // Lamps, trees, mounds, fences and signs get ground coordinates as local positions, while bays
  // get them as world positions. The parent has to stand at the world origin, unturned and
  // unscaled, for the two to agree.
  GameObject& root = world::createObject(e, "Dressing", &parent);
  // Starts with the keep-clear areas and grows with every placed object. Those areas must stay at
  // the front, because free() skips that many entries to give them their own margin.
  std::vector<Rect> taken = g.keepClear;
  // Solid things (the parked cars) keep further from the levels than the rest: a vehicle
  // swinging round to a bay needs the room.
  auto free = [&](const Rect& r, float margin, float levelMargin) {
    // Only the centre is held to the grounds, so a rectangle may reach over the border by part of
    // its size.
    if (r.centre.x < g.minX || r.centre.x > g.maxX || r.centre.y < g.minZ || r.centre.y > g.maxZ) return false;
    for (const Rect& o : g.roads)
      if (o.overlaps(r, margin)) return false;
    for (const Rect& o : g.keepClear)
      if (o.overlaps(r, levelMargin)) return false;
    for (size_t i = g.keepClear.size(); i < taken.size(); ++i)
      if (taken[i].overlaps(r, margin)) return false;
    return true;
  };

  // Lamp posts along both sides of every road, facing it.
  GameObject& lamps = world::createObject(e, "Lamps", &root);
  for (const Rect& road : g.roads) {
    const bool alongZ = road.size.y >= road.size.x;
    const float length = alongZ ? road.size.y : road.size.x;
    const float width = alongZ ? road.size.x : road.size.y;
    for (float side : {-1.0f, 1.0f})
      for (float s = -length * 0.5f + 10; s < length * 0.5f - 5; s += 28) {
        const float across = side * (width * 0.5f + 0.55f);
        const Vec2 local = alongZ ? Vec2(across, s) : Vec2(s, -across);
        Rect r{road.toWorld(local), 0, {0.6f, 0.6f}};
        bool clear = true;
        // Its own road does not rule a post out: the post stands 0.55 m from the edge and the
        // margin is 0.2. A crossing road that covers the spot does.
        for (const Rect& o : g.roads)
          if (o.contains(r.centre, 0.2f)) clear = false;
        for (const Rect& o : taken)
          if (o.contains(r.centre, 1.5f)) clear = false;
        if (!clear) continue;
        const float roadYaw = road.yawDeg + (alongZ ? 0.0f : 90.0f);
        // On the positive side the road lies toward the negative one, so -90 turns the arm's +z
        // back over it.
        lampPost(e, lamps, {r.centre.x, 0, r.centre.y}, roadYaw + (side > 0 ? -90.0f : 90.0f), theme);
        taken.push_back(r);
      }
  }

  // Lots beside the long roads: rows of bays square to the road, most of them taken.
  int parked = 0;
  uint32_t seed = 1;
  const Vec2 bay{2.8f, 5.4f};
  GameObject& lots = world::createObject(e, "Lots", &root);
  for (const Rect& road : g.roads) {
    const bool alongZ = road.size.y >= road.size.x;
    const float length = alongZ ? road.size.y : road.size.x;
    const float width = alongZ ? road.size.x : road.size.y;
    if (length < 40) continue;
    for (float side : {-1.0f, 1.0f}) {
      // Leaves 1 m between the road's edge and the bay's entrance: for an 8 m road the bay's
      // centre is 4 + 1 + 2.7 = 7.7 m from the middle.
      const float across = side * (width * 0.5f + 1.0f + bay.y * 0.5f);
      for (float s = -length * 0.5f + bay.x; s < length * 0.5f - bay.x; s += bay.x) {
        const Vec2 local = alongZ ? Vec2(across, s) : Vec2(s, -across);
        Rect r;
        r.centre = road.toWorld(local);
        // The bay faces the road: its entrance (-z) toward it.
        const float roadYaw = road.yawDeg + (alongZ ? 0.0f : 90.0f);
        r.yawDeg = roadYaw + (side > 0 ? 90.0f : -90.0f);
        r.size = bay;
        // The road it belongs to passes, being 1 m away against a margin of 0.4. A lamp post in
        // front reaches to within 0.15 m, so the slot behind it stays empty.
        if (!free(r, 0.4f, kSolidClearanceM)) continue;
        taken.push_back(r);
        GameObject& b = world::createObject(e, "LotBay", &lots);
        b.transform().setPosition({r.centre.x, 0, r.centre.y});
        b.transform().setEulerAngles({0, r.yawDeg, 0});
        mesh(b, MeshShape::plane(bay.x + 0.1f, bay.y + 0.6f), Material::ofColor(theme.lot, 0.1f), {0, 0.012f, 0.3f}).setCastShadows(false);
        const bool filled = hash01(seed * 2654435761u) < 0.62f;
        // Advances for empty bays too, and before the car's own draws, which therefore use the new
        // value. Moving this line changes the yaw, offset and model of every parked car.
        ++seed;
        bayMarkings(e, b, bay, filled ? BayKind::Parked : BayKind::Empty, theme);
        if (!filled) continue;
        GameObject& car = world::createObject(e, "LotCar", &b);
        // Reversed in or driven in, a little off centre, as people park.
        const float yaw = hash01(seed * 97u) < 0.3f ? 180.0f : 0.0f;
        // Up to 0.15 m to either side and a little toward the back; the turn below varies by up to
        // 2 degrees either way.
        car.transform().setLocalPosition({(hash01(seed * 31u) - 0.5f) * 0.3f, 0, 0.25f});
        car.transform().setLocalEulerAngles({0, yaw + (hash01(seed * 7u) - 0.5f) * 4.0f, 0});
        // The seed's share is a multiple of 5, so for a box no longer than 6.5 m the count of
        // parked cars walks through the five small models in turn.
        parkedCar(e, car, static_cast<int>(seed * 5u + static_cast<uint32_t>(parked)));
        // The box has one fixed size whatever model was chosen, and is raised by half its height
        // to stand on the ground.
        BoxCollider& c = car.addComponent<BoxCollider>();
        c.setSize({1.8f, 1.4f, 4.4f});
        c.setCenter({0, 0.7f, 0});
        car.addComponent<CollisionItem>();
        ++parked;
      }
    }
  }

  // Trees on a jittered grid over what is left, thinning out toward the edges.
  GameObject& trees = world::createObject(e, "Trees", &root);
  int planted = 0;
  const float step = theme.desert ? 13.0f : 10.0f;
  for (float z = g.minZ; z <= g.maxZ; z += step)
    for (float x = g.minX; x <= g.maxX; x += step) {
      // Taken from the grid point alone, so a tree's draws do not depend on what was planted
      // before. Adding 1000 keeps the sum positive for coordinates above -1000; converting a
      // negative float to unsigned is undefined.
      const uint32_t k = static_cast<uint32_t>((x + 1000) * 7 + (z + 1000) * 131);
      // Moves the tree by up to 0.35 of a step each way, 3.5 m on the 10 m grid. free() then tests
      // the moved place, not the grid point.
      const Vec2 p{x + (hash01(k) - 0.5f) * step * 0.7f, z + (hash01(k * 3u) - 0.5f) * step * 0.7f};
      if (hash01(k * 5u) < 0.35f) continue;
      Rect r{p, 0, {3.5f, 3.5f}};
      if (!free(r, 1.5f, 1.5f)) continue;
      tree(e, trees, {p.x, 0, p.y}, static_cast<int>(k % 977u), theme);
      taken.push_back(r);
      if (++planted >= 90) break;
    }

  // Low mounds over the open ground: snow drifts, leaf piles, rocks in the sand, tufts of grass.
  GameObject& mounds = world::createObject(e, "Mounds", &root);
  int placed = 0;
  for (float z = g.minZ + 4; z <= g.maxZ; z += 9)
    for (float x = g.minX + 4; x <= g.maxX; x += 9) {
      const uint32_t k = static_cast<uint32_t>((x + 2000) * 13 + (z + 2000) * 71);
      if (hash01(k * 11u) < 0.55f) continue;
      const Vec2 p{x + (hash01(k * 17u) - 0.5f) * 6, z + (hash01(k * 19u) - 0.5f) * 6};
      Rect r{p, 0, {2.5f, 2.5f}};
      if (!free(r, 1.0f, 1.0f)) continue;
      Color c = theme.groundPatch;
      if (theme.look == level_look::Look::AutumnPark) c = theme.foliage[k % 3];
      if (theme.desert && k % 3 == 0) c = {0.55f, 0.45f, 0.36f, 1};
      const float w = 1.2f + hash01(k * 23u) * 1.8f;
      // Rocks are steeper than the other mounds. The ball's centre lies at ground level, so half
      // is buried: at a width of 2 m a rock rises 0.6 m and a mound 0.3.
      const float h = theme.desert && k % 3 == 0 ? w * 0.6f : w * 0.3f;
      GameObject& m = world::createObject(e, "Mound", &mounds);
      m.transform().setLocalPosition({p.x, 0, p.y});
      m.transform().setLocalEulerAngles({0, hash01(k * 29u) * 360.0f, 0});
      m.addComponent<MeshRenderer>(MeshShape::custom(foliageBall(), {w, h, w * 0.8f}), Material::ofColor(c, 0.05f)).setCastShadows(false);
      taken.push_back(r);
      if (++placed >= 70) break;
    }

  // Fences along the two long sides of the grounds, signs at the lots.
  GameObject& fences = world::createObject(e, "Fences", &root);
  for (float x : {g.minX - 3, g.maxX + 3}) fence(e, fences, {x, g.minZ}, {x, g.maxZ}, theme);
  // Without a parked car there is no sign.
  if (parked > 0) {
    GameObject& signs = world::createObject(e, "Signs", &root);
    for (const Rect& road : g.roads) {
      if (std::max(road.size.x, road.size.y) < 40) continue;
      const bool alongZ = road.size.y >= road.size.x;
      const float width = alongZ ? road.size.x : road.size.y;
      const float length = alongZ ? road.size.y : road.size.x;
      // The same spot for both directions: 1 m outside the road on its positive side and 4 m from
      // its start. An 8 by 60 m road along z gives (5, -26).
      const Vec2 local = alongZ ? Vec2(width * 0.5f + 1.0f, -length * 0.5f + 4) : Vec2(-length * 0.5f + 4, -(width * 0.5f + 1.0f));
      const Vec2 w = road.toWorld(local);
      // Turned with the road, the board's face toward -z looks at drivers coming from the road's
      // start.
      parkingSign(e, signs, {w.x, 0, w.y}, road.yawDeg + (alongZ ? 0.0f : 90.0f), theme);
      // Only the first road of 40 m or more, the same limit as for the lots, gets a sign.
      break;
    }
  }
  return parked;
}

}  // namespace lot_props

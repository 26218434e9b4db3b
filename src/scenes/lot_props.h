#pragma once
// The dressing of a level's grounds: painted bays, road markings, kerbs, parked cars, trees,
// lamp posts, fences, buildings with windows and signs. Everything is built from a few shared
// shapes (and a few custom meshes for the painted "P" and arrows), so a dressed level stays
// within a small number of draw calls.
//
// The painting functions take the rectangle they dress (centre, heading, size), so they fit
// whatever bays and roads a level is made of.
#include <vector>

#include "platform/core/math.h"
#include "scenes/level_look.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace lot_props {

// A rectangle on the ground: its centre, heading (degrees, 0 = its length along +z) and size
// (x: width across, y: length along the heading).
struct Rect {
  engine::Vec2 centre{0, 0};
  float yawDeg = 0;
  engine::Vec2 size{1, 1};

  engine::Vec2 toWorld(engine::Vec2 local) const;
  engine::Vec2 toLocal(engine::Vec2 world) const;
  // Whether the point lies inside the rectangle grown by `margin` on every side.
  bool contains(engine::Vec2 world, float margin = 0) const;
  // Whether the two overlap (their bounding circles, then the corners of either in the other).
  bool overlaps(const Rect& other, float margin = 0) const;
};

enum class BayKind {
  Goal,    // the level's target: yellow frame, a big "P", the glowing floor marker
  Empty,   // a painted bay with nobody in it
  Parked,  // a painted bay with a car in it
};

// The bay's paint, in `bay`'s own frame (origin at the bay's centre, length along +z, the
// entrance at -z): side lines and the back line, a wheel stop, a "P" in the target bay.
void bayMarkings(engine::Engine& e, engine::GameObject& bay, engine::Vec2 sizeM, BayKind kind, const level_look::Theme& theme);
// The entry mark of a bay that is entered one way, on its own child "EntryPaint" ("EntryArrow",
// and "ReverseMark" for a reverse entry): an arrow pointing the way the vehicle moves as it goes
// in. Driven in, that is where the parked nose points (+z of the bay's frame); reversed in, it
// points the other way (-z), with an "R" beside it, the gear a player knows. `mouthAhead`: the
// bay opens ahead of the parked nose (a bay backed into), so the marks sit at +z and read from there.
void bayEntryMarking(engine::Engine& e, engine::GameObject& bay, engine::Vec2 sizeM, level_look::BayEntry entry, bool mouthAhead,
                     const level_look::Theme& theme);

// The markings of one road slab, in `road`'s frame (placed at the slab's centre and heading):
// a dashed yellow centre line, white edge lines, lane arrows, kerbs along the edges. Stretches
// inside `crossing` (the other roads) and near `keepClear` (bays, lots) are left out; the lines
// break where an `entrances` rectangle (a bay and the lane in front of it) crosses them.
void roadMarkings(engine::Engine& e, engine::GameObject& road, const Rect& slab, const std::vector<Rect>& crossing,
                  const std::vector<Rect>& keepClear, const std::vector<Rect>& entrances, const level_look::Theme& theme);

// A parked vehicle in one of the lot colours, standing in `o`'s frame facing +z and filling
// `sizeM` (its collision box): a car-sized box gets one of the car-sized models (`variant`
// picks it and the colour), a longer one the bus or the truck.
void parkedCar(engine::Engine& e, engine::GameObject& o, int variant, engine::Vec3 sizeM = {1.8f, 1.45f, 4.4f});

// Scenery pieces, each on its own new child of `parent` at `position` (world or parent frame).
void tree(engine::Engine& e, engine::GameObject& parent, engine::Vec3 position, int variant, const level_look::Theme& theme);
void lampPost(engine::Engine& e, engine::GameObject& parent, engine::Vec3 position, float yawDeg, const level_look::Theme& theme);
void fence(engine::Engine& e, engine::GameObject& parent, engine::Vec2 from, engine::Vec2 to, const level_look::Theme& theme);
void parkingSign(engine::Engine& e, engine::GameObject& parent, engine::Vec3 position, float yawDeg, const level_look::Theme& theme);
// A building's walls, window bands, pillars and roof, filling `sizeM` standing on `o`'s origin.
void building(engine::Engine& e, engine::GameObject& o, engine::Vec3 sizeM, int variant, const level_look::Theme& theme);

// What the grounds dressing must fit around.
struct Grounds {
  std::vector<Rect> roads;      // the drivable slabs
  std::vector<Rect> keepClear;  // bays, crash zones, start points, obstacles, stands
  float minX = -68, maxX = 68, minZ = -45, maxZ = 245;  // where scenery may go
};

// Dresses the open ground: lots of parked cars beside the roads, lamp posts along them, trees,
// fences and signs, all out of the way of `g`. Deterministic: the same grounds give the same
// dressing. Parked cars get collision boxes (they are solid); returns how many were placed.
int dressGrounds(engine::Engine& e, engine::GameObject& parent, const Grounds& g, const level_look::Theme& theme);

}  // namespace lot_props

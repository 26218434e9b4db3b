#pragma once
// The paved ground of a level, laid from its own layout as built for the driven vehicle: one
// lot round the start, the bay and the lane in front of the bay's mouth, and turning heads where
// a road ends in open ground. Pure geometry, so that the scenes draw exactly what the tests check.
//
// A lot is the convex outline of the places a driver needs (the start with room round the
// vehicle, the bay with its kerbs, the approach lane), with rounded corners: the planner's
// path between them lies inside it, and no vehicle starts on grass.
#include <vector>

#include "platform/core/math.h"
#include "scenes/level_content.h"

namespace level_paving {

// A convex outline on the ground, counter-clockwise seen from above ([x, z] points).
using Outline = std::vector<engine::Vec2>;

struct LevelPaving {
  Outline lot;
  // The bay and the lane in front of its mouth, in world metres: the road's centre and edge
  // lines break where one crosses them (a lot entrance).
  GroundSlab apron;
};

// The lot of one level for one vehicle.
LevelPaving paveLevel(const LevelLayout& layout, const BuiltLevel& built, const VehicleFootprint& vehicle);

// A turning head: a disc of road where a slab ends with no other slab to drive on to.
struct TurningHead {
  engine::Vec2 centre{0, 0};
  float radiusM = 0;
};
std::vector<TurningHead> turningHeads(const std::vector<GroundSlab>& slabs);

// Whether a point lies inside a convex outline (grown by `marginM`).
bool inside(const Outline& outline, engine::Vec2 p, float marginM = 0);
// Whether a point of level `levelIndex` lies on paved ground: one of its track's road slabs,
// their turning heads, or the level's lot.
bool onPavedGround(const LevelContent& content, int levelIndex, const LevelPaving& paving, engine::Vec2 p);

// The convex outline of `points`, each grown into a disc of `radiusM` (rounded corners).
Outline roundedHull(std::vector<engine::Vec2> points, float radiusM);

}  // namespace level_paving

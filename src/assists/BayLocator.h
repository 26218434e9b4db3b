#pragma once
// Where the current level's parking bay is: the trigger box of the live parking goal (its
// object's position and heading, the box's size). Read each time it is asked, so a goal that
// is destroyed (a failed level) or a bay that moves is seen at once.
#include "platform/core/math.h"

namespace engine {
class Engine;
}
class ParkingDestination;

struct BayPlace {
  bool found = false;
  engine::Vec3 centreWorld{0, 0, 0};
  float headingDeg = 0;            // the bay's forward axis, degrees about +y (0 = +z)
  engine::Vec2 sizeM{0, 0};        // width (x), length (z)
};

BayPlace findActiveBay();
// The live parking goal (a search of the scene: keep the answer while it stays live), and the
// bay of a goal.
ParkingDestination* findActiveGoal();
BayPlace bayOf(const ParkingDestination& goal);

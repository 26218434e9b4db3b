#pragma once
// A parking task as the solver sees it, read from a loaded level scene as it was built: the
// player's vehicle (its footprint and turning circle from its vehicle data), where it stands,
// the goal (the painted bay on the goal's object when the level has one, else the goal's
// trigger box), and the outline on the ground of everything solid it could hit.
#include <string>
#include <vector>

#include "autodrive/geometry2d.h"

namespace engine {
class Engine;
struct VehicleSpec;
}  // namespace engine

namespace autodrive {

// The vehicle's shape and steering, in its own frame (+z forward, origin the level places).
struct VehicleShape {
  std::string name;
  double widthM = 1.8, lengthM = 4.4;  // the body box on the ground
  double bodyCentreZM = 0;             // the body box's centre along the vehicle
  double rearAxleZM = -1.3;            // the rear axle's position along the vehicle
  double wheelbaseM = 2.65;
  double lockDeg = 35;                 // full lock at parking speed
  double steerRateDegPerS = 120;       // how fast the road wheels turn
  double reverseTopSpeedKmh = 20;
  // The throttle that holds the vehicle on ground rising at a sine of 1 (its weight over the
  // drive force of first gear at full throttle): a planner's feed-forward on a slope.
  double throttlePerSlopeSine = 0.5;

  // The tightest turn of the rear axle's centre at full lock.
  double minTurnRadiusM() const;
  static VehicleShape fromSpec(const engine::VehicleSpec& spec);
};

struct ParkingProblem {
  VehicleShape vehicle;
  Pose2 start;  // the vehicle's origin and heading
  // The goal's trigger box on the ground: centre, heading of its length, half sizes.
  Pose2 goalBox;
  double goalHalfWidthM = 0, goalHalfLengthM = 0;
  // Where the vehicle's origin should end: the box's centre, facing along the box either way
  // (unless the level says the bay is entered one way only).
  std::vector<Pose2> goals;
  bool oneWay = false;  // the bay takes one parked heading only
  // Fills `goals` from the goal box, the vehicle's body centre and `oneWay`.
  void addParkedGoals();
  double holdSeconds = 1.0;  // how long the vehicle must stand parked before the level completes
  // What a driver gives the lot's moving traffic: letting each car pass once (its length and a
  // gap each side, at its pace).
  double trafficGiveWaySeconds = 0;
  // A hill start on the way (the driving test's): the vehicle first stops with its front bumper
  // on the stop line, stands for `hillHoldSeconds`, and moves off; only then does the bay count.
  bool hillStart = false;
  Pose2 stopPose;  // the vehicle's origin and heading with the bumper just short of the line
  double hillHoldSeconds = 1.0;
  std::vector<ConvexPolygon> obstacles;
  std::vector<std::string> obstacleNames;
  int levelIndex = -1, vehicleIndex = -1;
  std::string error;  // empty when the scene held a level to solve
  bool ok() const { return error.empty(); }
};

// Reads the level that is playing in the current engine (after its first frame). Obstacles are the
// enabled, non-trigger colliders on active objects that stand up from the ground (top above
// 0.08 m) and start below the vehicle's roof, apart from the player's vehicle and the lot's
// moving traffic (the solver watches that as it drives); the trigger volumes that fail a level
// (water) count as obstacles too.
ParkingProblem extractParkingProblem();

}  // namespace autodrive

#pragma once
// The planner: hybrid A* over the vehicle's own motions (arcs at a few steering angles, forwards
// and backwards, on its real turning circle), with Reeds-Shepp curves tried toward the goal as
// the search nears it. Collision checks use the exact outlines of the obstacles around the
// vehicle's body box grown by a margin; the search is led by driving distances on a grid
// around the obstacles (from the goal outward) and kept away from obstacles by a small cost
// for passing close to them.
//
// Poses here are the rear axle's centre (the point that follows arcs exactly); `PlannedPath`
// holds those, with the vehicle shape to turn them into body boxes.
#include <string>
#include <vector>

#include "autodrive/collision_map.h"
#include "autodrive/geometry2d.h"
#include "autodrive/parking_problem.h"

namespace autodrive {

struct PathPoint {
  Pose2 pose;             // rear axle
  double curvature = 0;   // 1/m, > 0 toward +theta
  int direction = 1;      // +1 forwards, -1 backwards
};

struct PlannedPath {
  bool found = false;
  std::vector<PathPoint> points;  // about every 0.1 m
  double lengthM = 0;
  int reversals = 0;              // changes of direction along the path
  int goalIndex = -1;             // which of the problem's goals it ends at
  int expansions = 0;
  double planSeconds = 0;         // of this search (planWithAttempts: of all its attempts)
  double marginM = 0;             // the collision margin it was planned with
  std::string failure;            // why nothing was found
  bool exhausted = false;         // nothing found, and nothing can be at this margin
};

struct PlannerSettings {
  double marginM = 0.12;          // kept clear around the body box
  double cellM = 0.35;            // position cells of the search
  int headingBins = 72;
  double turnRadiusFactor = 1.12; // plan a little wider than full lock, to keep some in hand
  double reverseCostFactor = 1.4;
  double switchCostM = -1;        // per change of direction; < 0: from the vehicle's length
  double steerCostPerM = 0.08;
  double steerChangeCost = 0.25;
  double nearCostPerM = 2.0;      // per metre driven closer than `nearDistanceM` to an obstacle
  double nearDistanceM = 0.6;
  double heuristicWeight = 1.6;
  int maxExpansions = 60000;
  // A wall-clock stop for interactive use; 0 (the default) stops on expansions only, so a plan
  // is the same however busy the machine is.
  double maxSeconds = 0;
  // +1: forward motions only (and Reeds-Shepp shots that never back up), what a driver who
  // never engages reverse can do; -1: backward motions only; 0: both.
  int onlyDirection = 0;
};

class HybridAStar {
 public:
  HybridAStar(const ParkingProblem& problem, const PlannerSettings& settings = {});

  // A path from the vehicle origin pose `start` to one of the problem's goals.
  PlannedPath plan(const Pose2& start);

  const CollisionMap& map() const { return map_; }
  // The collision margin, turning-circle allowance and search cell of the next plan (the
  // obstacle map and the guide grid stay as they are).
  void setMarginM(double marginM) { s_.marginM = marginM; }
  void configure(double marginM, double turnRadiusFactor, double cellM, int maxExpansions);
  void setOnlyDirection(int direction) { s_.onlyDirection = direction; }
  const PlannerSettings& settings() const { return s_; }
  double turnRadiusM() const { return radius_; }
  // The body box of a rear-axle pose.
  P2 bodyCentre(const Pose2& rear) const;
  bool poseFree(const Pose2& rear, double marginM) const;
  Pose2 rearOf(const Pose2& origin) const;
  Pose2 originOf(const Pose2& rear) const;

 private:
  struct Node;
  void buildHeuristic();
  double heuristic(const Pose2& rear) const;
  double nearCost(const Pose2& rear) const;
  bool segmentFree(const Pose2& from, double curvature, double lengthM, Pose2& end) const;
  // Spacing of collision checks along a motion of `curvature`: close enough that no corner of
  // the body moves more than a few centimetres between two checks.
  double checkStepM(double curvature) const;
  bool rsShot(const Pose2& from, int& goalIndex, std::vector<PathPoint>& tail) const;

  const ParkingProblem& problem_;
  PlannerSettings s_;
  CollisionMap map_;
  double radius_ = 4;
  double hw_ = 1, hl_ = 2, centreAhead_ = 1, reachM_ = 3;
  double rsHeuristicRangeM_ = 20;  // within this guide-grid distance the heuristic knows turns
  std::vector<Pose2> goalsRear_;
  P2 goalCentre_;
  // Driving distance to the goal's centre over the coarse grid, metres (< 0: unreachable).
  std::vector<float> hgrid_;
  int hx_ = 0, hy_ = 0;
  double hcell_ = 0.5;
};

}  // namespace autodrive

#include "autodrive/difficulty.h"

#include <algorithm>
#include <cmath>

namespace autodrive {

namespace {

// Curvature beyond this share of full lock counts as the wheel turned to a side.
constexpr double kSwingShare = 0.5;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

}  // namespace

Difficulty difficultyOf(const PlannedPath& path, const HybridAStar& planner, const ParkingProblem& problem) {
  Difficulty d;
  const VehicleShape& v = problem.vehicle;
  d.lengthL = path.lengthM / std::max(v.lengthM, 0.1);
  d.reversals = path.reversals;
  const double kSide = kSwingShare / planner.turnRadiusM();
  int side = 0, direction = 0;
  d.smallestClearanceM = 10;
  for (const PathPoint& p : path.points) {
    // A change of direction resets the wheel: setting it again while stopped is no swing.
    if (p.direction != direction) side = 0, direction = p.direction;
    const int s = p.curvature > kSide ? 1 : p.curvature < -kSide ? -1 : 0;
    if (s != 0) {
      if (side != 0 && s != side) ++d.cusps;
      side = s;
    }
    d.smallestClearanceM =
        std::min(d.smallestClearanceM, planner.map().clearance(planner.bodyCentre(p.pose), p.pose.theta, v.widthM / 2, v.lengthM / 2, 10));
  }
  d.bayMarginM = std::max(0.0, std::min(2 * problem.goalHalfWidthM - v.widthM, 2 * problem.goalHalfLengthM - v.lengthM));

  // Each part weighed so that one change of direction counts as much as about seven vehicle
  // lengths of plain driving, and a tight squeeze or a tight bay each as much as two changes.
  const double tightPass = clamp01((0.6 - d.smallestClearanceM) / 0.55);
  const double tightBay = clamp01((1.8 - d.bayMarginM) / 1.6);
  d.figure = 1.5 * d.lengthL + 10.0 * d.reversals + 4.0 * d.cusps + 15.0 * tightPass + 20.0 * tightBay;
  return d;
}

double carefulSeconds(const PlannedPath& path, double holdSeconds, const CarefulDriver& c) {
  double t = c.startSeconds + holdSeconds;
  // Runs of one direction, each driven from a stop to a stop.
  double runM = 0;
  int dir = path.points.empty() ? 1 : path.points.front().direction;
  auto runTime = [&](double m, int direction) {
    const double vmax = (direction < 0 ? c.reverseKmh : c.forwardKmh) / 3.6;
    const double rampM = vmax * vmax / c.accelMps2;  // speeding up and slowing down together
    if (m <= rampM) return 2 * std::sqrt(m / c.accelMps2);
    return 2 * vmax / c.accelMps2 + (m - rampM) / vmax;
  };
  for (size_t i = 1; i < path.points.size(); ++i) {
    const PathPoint& p = path.points[i];
    if (p.direction != dir) {
      t += runTime(runM, dir) + c.changeSeconds;
      runM = 0;
      dir = p.direction;
    }
    runM += (p.pose.p() - path.points[i - 1].pose.p()).norm();
  }
  return t + runTime(runM, dir);
}

int personLimitSeconds(double careful) { return static_cast<int>(std::ceil(careful * 1.3 / 5.0 - 1e-9)) * 5; }

}  // namespace autodrive

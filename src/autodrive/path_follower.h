#pragma once
// The path follower: turns a planned path into the driver's inputs, frame by frame. The path
// is cut into runs of one direction; each run is tracked on the rear axle (the path's own
// curvature a little ahead, corrected by the sideways and heading error) at a low speed that
// falls where the wheels have to swing and toward the run's end, where the vehicle stops, the gear is changed and
// the wheels are turned to the next run's first curve before it moves off again. It asks for
// a new plan when the vehicle has strayed too far from the path or stopped making progress.
#include <string>
#include <vector>

#include "autodrive/hybrid_astar.h"
#include "autodrive/parking_problem.h"

namespace autodrive {

// What the follower wants this frame: the driving inputs and the gear lever.
struct DriveCommand {
  float throttle = 0, brake = 0, steer = 0;
  bool handbrake = false;
  bool reverse = false;
};

// What the follower reads of the vehicle each frame.
struct VehicleReading {
  Pose2 origin;               // the vehicle's origin and heading on the ground
  double forwardSpeedMps = 0; // along its heading, negative backwards
  double steerDeg = 0;        // the road wheels, positive to the right
  double clearanceM = 10;     // from the body box to the nearest obstacle
  double climbSine = 0;       // how steeply the ground rises ahead of the vehicle (sine; < 0 falling)
  double dt = 0.02;
};

struct FollowerSettings {
  double cruiseMps = -1;      // < 0: from the vehicle
  double approachMps = 0.45;  // the crawl at the end of a run
  double decelMps2 = 0.45;    // planned slow-down toward a run's end
  double strayM = 0.45;       // off the path by more than this: replan
  double strayDeg = 14;
  double nearStrayM = 0.18;   // ... or by more than this with less than nearClearanceM to spare
  double nearClearanceM = 0.22;
  double stuckSeconds = 4;
};

class PathFollower {
 public:
  PathFollower(const VehicleShape& vehicle, const FollowerSettings& settings = {});

  void setPath(const PlannedPath& path);
  DriveCommand update(const VehicleReading& reading);

  // The last run has been driven to its end and the vehicle stands still.
  bool finished() const { return state_ == State::Done; }
  // The vehicle left the path (or got stuck): stop and plan again from where it stands.
  bool wantsReplan() const { return state_ == State::Lost; }
  std::string lostReason() const { return lostReason_; }
  // Changes of direction driven so far (over every path given).
  int reversalsDriven() const { return reversals_; }
  double crossTrackErrorM() const { return crossTrack_; }
  // The rear-axle poses of the path from where the vehicle is, about `aheadM` of them (across
  // runs: what the vehicle will sweep next).
  std::vector<Pose2> posesAhead(double aheadM) const {
    std::vector<Pose2> out;
    for (size_t i = index_; i < points_.size() && out.size() * 0.1 < aheadM; ++i) out.push_back(points_[i].pose);
    return out;
  }
  // The curvature the path asks for where the vehicle is (1/m, in the path's own sense).
  double pathCurvature() const { return points_.empty() ? 0 : points_[std::min(index_ + 1, points_.size() - 1)].curvature; }

 private:
  enum class State { Idle, Align, Drive, Stop, Done, Lost };
  struct Run {
    size_t first = 0, last = 0;  // point indices, inclusive
    int direction = 1;
  };
  Pose2 rearOf(const Pose2& origin) const;
  double steerFor(const Pose2& rear, const Run& run, double previewM) const;
  double speedLimit(const Run& run) const;

  VehicleShape v_;
  FollowerSettings s_;
  std::vector<PathPoint> points_;
  std::vector<Run> runs_;
  size_t run_ = 0, index_ = 0;
  State state_ = State::Idle;
  double stillSeconds_ = 0, integral_ = 0, crossTrack_ = 0, stuck_ = 0;
  double lastClearance_ = -1, closingMps_ = 0;
  int reversals_ = 0;
  int lastDirection_ = 0;
  std::string lostReason_;
};

}  // namespace autodrive

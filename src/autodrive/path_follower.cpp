#include "autodrive/path_follower.h"

#include <algorithm>
#include <cmath>

namespace autodrive {

PathFollower::PathFollower(const VehicleShape& vehicle, const FollowerSettings& settings) : v_(vehicle), s_(settings) {
  if (s_.cruiseMps < 0) s_.cruiseMps = v_.lengthM > 6 ? 2.5 : 3.0;
}

Pose2 PathFollower::rearOf(const Pose2& o) const {
  return {o.x + std::cos(o.theta) * v_.rearAxleZM, o.y + std::sin(o.theta) * v_.rearAxleZM, o.theta};
}

void PathFollower::setPath(const PlannedPath& path) {
  points_ = path.points;
  runs_.clear();
  for (size_t i = 0; i < points_.size(); ++i) {
    if (runs_.empty() || points_[i].direction != runs_.back().direction) {
      // A run starts at the previous run's last point (the cusp), so each run has its start.
      const size_t first = runs_.empty() ? i : i - 1;
      runs_.push_back({first, i, points_[i].direction});
    }
    runs_.back().last = i;
  }
  // A run too short to drive is folded away (the cusp it makes is not worth a stop).
  run_ = 0;
  index_ = runs_.empty() ? 0 : runs_[0].first;
  state_ = runs_.empty() ? State::Done : State::Align;
  stillSeconds_ = integral_ = stuck_ = 0;
  lostReason_.clear();
}

double PathFollower::steerFor(const Pose2& rear, const Run& run, double previewM) const {
  // Tracking in the frame of travel: the curvature the path asks for a little ahead (so that
  // the slowly turning wheels get there in time), corrected by the sideways and heading error
  // of the rear axle. Forwards and backwards are the same law in that frame.
  const PathPoint& near = points_[index_];
  const int dir = run.direction;
  const P2 travel = near.pose.dir() * dir;
  const P2 leftOfTravel{-travel.y, travel.x};
  const double sideM = (rear.p() - near.pose.p()).dot(leftOfTravel);
  const double headingErr = wrapAngle(rear.theta - near.pose.theta);
  // A point's curvature is that of the motion that led to it, so the one after the nearest
  // is the first still ahead (at a cusp the nearest point belongs to the run before).
  const size_t ahead = std::min(run.last, index_ + 1 + static_cast<size_t>(std::max(0.0, previewM) / 0.1));
  const double wanted = dir * points_[ahead].curvature;  // in the frame of travel
  const double Lp = std::max(1.5, 0.6 * v_.wheelbaseM);
  const double correction = std::clamp(-sideM / (Lp * Lp) - 2 * headingErr / Lp, -0.6 / Lp, 0.6 / Lp);
  const double k = dir * (wanted + correction);  // back in the path's own sense
  const double leftDeg = std::atan(v_.wheelbaseM * k) * 180 / kPi;
  return std::clamp(-leftDeg / v_.lockDeg, -1.0, 1.0);
}

// How fast the run can be driven from where the vehicle is: the wheels must be able to swing
// to each change of curvature ahead in the time it takes to cross it, and there must be room
// to slow down to that before it comes.
double PathFollower::speedLimit(const Run& run) const {
  const double swingPerS = v_.steerRateDegPerS / v_.lockDeg;  // lock fractions per second
  double limit = s_.cruiseMps;
  const size_t end = std::min(run.last, index_ + 60);
  auto lockOf = [&](size_t i) { return std::atan(v_.wheelbaseM * points_[i].curvature) * 180 / kPi / v_.lockDeg; };
  for (size_t i = index_ + 1; i <= end; ++i) {
    const size_t from = i >= index_ + 10 ? i - 10 : index_;
    const double change = std::abs(lockOf(i) - lockOf(from));  // over (at most) a metre
    if (change < 0.05) continue;
    const double atChange = std::max(s_.approachMps, 0.7 * swingPerS / change);
    const double distance = (from - index_) * 0.1;
    limit = std::min(limit, std::sqrt(atChange * atChange + 2 * s_.decelMps2 * distance));
  }
  return limit;
}

DriveCommand PathFollower::update(const VehicleReading& r) {
  DriveCommand cmd;
  cmd.brake = 1;
  if (state_ == State::Idle || state_ == State::Done || state_ == State::Lost || runs_.empty()) {
    cmd.handbrake = state_ == State::Done;
    cmd.reverse = lastDirection_ < 0;
    return cmd;
  }
  // How fast the nearest obstacle comes closer (smoothed; > 0 closing in).
  if (lastClearance_ >= 0 && r.dt > 0) closingMps_ += 0.3 * ((lastClearance_ - r.clearanceM) / r.dt - closingMps_);
  lastClearance_ = r.clearanceM;
  const Run& run = runs_[run_];
  const Pose2 rear = rearOf(r.origin);
  const double v = r.forwardSpeedMps;
  cmd.reverse = run.direction < 0;

  switch (state_) {
    case State::Align: {
      cmd.steer = static_cast<float>(steerFor(rear, run, 0));
      stillSeconds_ += r.dt;
      const bool wheelsReady = std::abs(r.steerDeg - cmd.steer * v_.lockDeg) < 4;
      if (std::abs(v) < 0.05 && (wheelsReady || stillSeconds_ > 3)) {
        state_ = State::Drive;
        stillSeconds_ = integral_ = stuck_ = 0;
        if (lastDirection_ != 0 && lastDirection_ != run.direction) ++reversals_;
        lastDirection_ = run.direction;
      }
      return cmd;
    }
    case State::Drive: {
      // Progress: the nearest path point a little ahead of the last one.
      size_t best = index_;
      double bestD = 1e9;
      for (size_t i = index_; i <= run.last && i < index_ + 80; ++i) {
        const double d = (points_[i].pose.p() - rear.p()).norm();
        if (d < bestD) {
          bestD = d;
          best = i;
        }
      }
      index_ = best;
      const PathPoint& near = points_[index_];
      {
        const P2 n{-std::sin(near.pose.theta), std::cos(near.pose.theta)};
        crossTrack_ = std::abs((rear.p() - near.pose.p()).dot(n));
      }
      const double headingErrDeg = std::abs(wrapAngle(rear.theta - near.pose.theta)) * 180 / kPi;
      const Pose2& end = points_[run.last].pose;
      double remaining = (run.last - index_) * 0.1;
      if (remaining < 1.5) remaining = (end.p() - rear.p()).dot(end.dir() * run.direction);
      if (remaining > 0.3 && (crossTrack_ > s_.strayM || headingErrDeg > s_.strayDeg)) {
        state_ = State::Lost;
        lostReason_ = "off the path by " + std::to_string(crossTrack_) + " m, " + std::to_string(headingErrDeg) + " deg";
        return cmd;
      }
      // Drifting while close to something: stop before it comes to a touch, and plan again
      // from where the vehicle stands.
      if (crossTrack_ > s_.nearStrayM && r.clearanceM < s_.nearClearanceM) {
        state_ = State::Lost;
        lostReason_ = "off the path by " + std::to_string(crossTrack_) + " m with " + std::to_string(r.clearanceM) + " m to spare";
        return cmd;
      }
      if (remaining < 0.05) {
        state_ = State::Stop;
        stillSeconds_ = 0;
        return cmd;
      }
      double wanted = std::min(speedLimit(run), std::max(s_.approachMps, std::sqrt(2 * s_.decelMps2 * std::max(0.0, remaining - 0.05))));
      // While the wheels are still swinging toward where the path wants them, creep: the
      // path's sharp changes of curvature are only followed closely at walking pace.
      cmd.steer = static_cast<float>(steerFor(rear, run, std::abs(v) * 0.5 * v_.lockDeg / v_.steerRateDegPerS));
      const double lag = std::abs(r.steerDeg / v_.lockDeg - cmd.steer);
      if (lag > 0.45) wanted = 0;  // far off: stand while they turn, as at a cusp
      else wanted = std::min(wanted, std::max(0.25, s_.cruiseMps * (1 - 1.5 * lag)));
      // Close to something, slower still: less to correct when the tyres slip a little; and
      // closing in on something, slow enough that it stays a second and a half away.
      wanted = std::min(wanted, 0.45 + 2.5 * std::max(0.0, r.clearanceM));
      if (closingMps_ > 0.05 && r.clearanceM < 1.5)
        wanted = std::min(wanted, std::max(0.15, std::abs(v) * std::max(0.0, r.clearanceM - 0.03) / (closingMps_ * 1.5)));
      const double along = v * run.direction;  // > 0: moving the way the run goes
      const double err = wanted - along;
      integral_ = std::clamp(integral_ + err * r.dt, -1.0, 2.0);
      cmd.brake = 0;
      if (along > wanted + 0.25) {
        cmd.throttle = 0;
        cmd.brake = static_cast<float>(std::clamp(0.5 * (along - wanted), 0.05, 1.0));
        integral_ = std::min(integral_, 0.0);
      } else {
        // Up a slope, the throttle that holds the vehicle there comes first (else it rolls back
        // while the integral builds up).
        // (Below 2 degrees it is the body pitching on its springs, not a slope.)
        const double climb = std::abs(r.climbSine) < 0.035 ? 0.0 : r.climbSine * run.direction;
        const double hold = std::max(0.0, climb) * v_.throttlePerSlopeSine;
        cmd.throttle = static_cast<float>(std::clamp(hold + 0.35 * err + 0.25 * integral_, 0.0, 1.0));
      }
      stuck_ = (cmd.throttle > 0.2f && std::abs(v) < 0.05) ? stuck_ + r.dt : 0;
      if (stuck_ > s_.stuckSeconds) {
        state_ = State::Lost;
        lostReason_ = "not moving";
        return cmd;
      }
      return cmd;
    }
    case State::Stop: {
      cmd.steer = static_cast<float>(r.steerDeg / v_.lockDeg);
      if (std::abs(v) < 0.03) stillSeconds_ += r.dt;
      if (stillSeconds_ > 0.1) {
        if (run_ + 1 >= runs_.size()) {
          state_ = State::Done;
        } else {
          ++run_;
          index_ = runs_[run_].first;
          state_ = State::Align;
          stillSeconds_ = 0;
        }
      }
      return cmd;
    }
    default: return cmd;
  }
}

}  // namespace autodrive

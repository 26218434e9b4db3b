#include "assists/Coaching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace coaching {

namespace {

using autodrive::P2;
using autodrive::Pose2;

// What still counts as well done.
constexpr double kAlongTolM = 0.2, kAcrossTolM = 0.2, kHeadingTolDeg = 4, kReverseTolM = 0.35, kTurnTolM = 0.6;
constexpr double kTurnCurvature = 0.06;  // 1/m: above this the wheel is turned

struct Sample {
  P2 p;        // the rear axle
  double theta;
  int direction;  // +1 forwards, -1 backwards, 0 standing
};

double rad(double deg) { return deg * autodrive::kPi / 180.0; }

// The player's track as rear-axle samples with the direction of travel.
std::vector<Sample> samplesOf(const Drive& d, double rearAxleZM) {
  std::vector<Sample> out;
  const size_t first = d.controlStep / ReplayRecording::kTrackSteps;
  for (size_t i = first; i < d.track.size(); ++i) {
    const ReplayRecording::Pose& q = d.track[i];
    const double theta = rad(90.0 - q.yawDeg);
    const P2 dir{std::cos(theta), std::sin(theta)};
    out.push_back({P2{q.x, q.z} + dir * rearAxleZM, theta, 0});
  }
  for (size_t i = 1; i < out.size(); ++i) {
    const P2 move = out[i].p - out[i - 1].p;
    if (move.norm() < 0.01) continue;  // standing
    out[i].direction = move.dot(P2{std::cos(out[i].theta), std::sin(out[i].theta)}) >= 0 ? 1 : -1;
  }
  return out;
}

// Where a drive (in order) first turns the wheel: the first point after moving off whose
// heading changes faster than kTurnCurvature per metre; -1 if never.
template <class Get>
int firstTurn(size_t n, Get get) {
  double travelled = 0;
  for (size_t i = 1; i + 1 < n; ++i) {
    const auto [a, ta] = get(i - 1);
    const auto [b, tb] = get(i + 1);
    const double len = (b - a).norm();
    travelled += len / 2;
    if (len < 0.05) continue;
    double dt = std::remainder(tb - ta, 2 * autodrive::kPi);
    if (std::abs(dt) / len > kTurnCurvature && travelled > 0.3) return static_cast<int>(i);
  }
  return -1;
}

std::string metres(double m) {
  char buf[32];
  if (std::abs(m) < 1) std::snprintf(buf, sizeof buf, "%.0f 厘米", std::abs(m) * 100);
  else std::snprintf(buf, sizeof buf, "%.1f 米", std::abs(m));
  return buf;
}

const char* kindName(const std::string& k) {
  if (k == "cone") return "锥桶";
  if (k == "barrier") return "护栏";
  if (k == "bollard") return "路桩";
  if (k == "parked_car") return "停着的车";
  if (k == "wall") return "墙";
  if (k == "kerb") return "路沿";
  return "障碍物";
}

}  // namespace

std::string sentenceFor(Mistake m, double figure, const Hit* hit, bool backIn) {
  char buf[160];
  switch (m) {
    case Mistake::None: return "停得很好，和自动驾驶一样准。";
    case Mistake::Hit:
      std::snprintf(buf, sizeof buf, "车的%s%s碰到了%s，那里要多留点距离。", hit && hit->left ? "左" : "右", hit && hit->rear ? "后方" : "前方",
                    hit ? kindName(hit->kind) : "障碍物");
      return buf;
    case Mistake::StoppedShort: return "停早了，还差 " + metres(figure) + (backIn ? "，再往后倒一点。" : "，再往前开一点。");
    case Mistake::StoppedTooFar: return "停过了 " + metres(figure) + "，早一点刹车。";
    case Mistake::Crooked:
      std::snprintf(buf, sizeof buf, "车身斜了 %.0f°，入位前把方向回正。", std::abs(figure));
      return buf;
    case Mistake::OffCentre: return "偏离车位中线 " + metres(figure) + "，入位时对准中线。";
    case Mistake::ReversedTooFar: return "倒车多倒了 " + metres(figure) + "，该换挡时早点停下。";
    case Mistake::TurnedLate: return "转弯晚了 " + metres(figure) + "，早一点打方向。";
    case Mistake::TurnedEarly: return "转弯早了 " + metres(figure) + "，再往前一点打方向。";
  }
  return "";
}

Advice adviseOn(const Drive& drive, const Task& task) {
  Advice best;
  auto consider = [&best](Mistake m, double figure, double severity) {
    if (severity > best.severity) best.mistake = m, best.figure = figure, best.severity = severity;
  };
  const autodrive::VehicleShape& v = task.problem.vehicle;
  if (!drive.hits.empty()) consider(Mistake::Hit, static_cast<double>(drive.hits.size()), 100);

  // Where it stands at the end, in the bay's frame (along the bay's heading, across it).
  if (!drive.track.empty()) {
    const ReplayRecording::Pose& e = drive.track.back();
    const double theta = rad(90.0 - e.yawDeg);
    const P2 fwd{std::cos(theta), std::sin(theta)};
    const P2 centre = P2{e.x, e.z} + fwd * v.bodyCentreZM;
    const Pose2& bay = task.problem.goalBox;
    const P2 along{std::cos(bay.theta), std::sin(bay.theta)}, across{-along.y, along.x};
    const P2 off = centre - P2{bay.x, bay.y};
    // Along: positive when the vehicle is past the centre in the direction it drove in.
    const double facing = fwd.dot(along) >= 0 ? 1 : -1;
    const double drivenIn = task.backIn ? -facing : facing;
    const double a = off.dot(along) * drivenIn;
    if (a < 0) consider(Mistake::StoppedShort, -a, -a / kAlongTolM);
    else consider(Mistake::StoppedTooFar, a, a / kAlongTolM);
    const double c = off.dot(across);
    consider(Mistake::OffCentre, std::abs(c), std::abs(c) / kAcrossTolM);
    double heading = std::abs(std::remainder(theta - bay.theta, autodrive::kPi)) * 180 / autodrive::kPi;
    consider(Mistake::Crooked, heading, heading / kHeadingTolDeg);
  }

  const std::vector<Sample> mine = samplesOf(drive, v.rearAxleZM);
  const auto& plan = task.plan.points;
  if (task.plan.found && mine.size() > 2 && plan.size() > 2) {
    // The first turn of the wheel, on the first leg, measured along the plan's start heading.
    const int myTurn = firstTurn(mine.size(), [&](size_t i) { return std::pair{mine[i].p, mine[i].theta}; });
    const int planTurn = firstTurn(plan.size(), [&](size_t i) { return std::pair{plan[i].pose.p(), plan[i].pose.theta}; });
    if (myTurn > 0 && planTurn > 0 && plan[0].direction > 0) {
      const P2 heading = plan[0].pose.dir();
      const double late = (mine[static_cast<size_t>(myTurn)].p - plan[static_cast<size_t>(planTurn)].pose.p()).dot(heading);
      if (late > 0) consider(Mistake::TurnedLate, late, late / kTurnTolM);
      else consider(Mistake::TurnedEarly, -late, -late / kTurnTolM);
    }
    // The end of the first leg backwards: how much further back the player went than the plan.
    auto endOfReverse = [](auto n, auto dirAt, auto pAt) -> int {
      bool reversing = false;
      for (size_t i = 0; i < n; ++i) {
        const int d = dirAt(i);
        if (d < 0) reversing = true;
        else if (d > 0 && reversing) return static_cast<int>(i) - 1;
      }
      (void)pAt;
      return reversing ? static_cast<int>(n) - 1 : -1;
    };
    const int myCusp = endOfReverse(mine.size(), [&](size_t i) { return mine[i].direction; }, 0);
    const int planCusp = endOfReverse(plan.size(), [&](size_t i) { return plan[i].direction; }, 0);
    // Only a reverse leg the plan ends before the bay (a turn's backing up, not the parking itself).
    if (myCusp > 0 && planCusp > 0 && static_cast<size_t>(planCusp) + 1 < plan.size()) {
      const Pose2& cusp = plan[static_cast<size_t>(planCusp)].pose;
      const double beyond = (mine[static_cast<size_t>(myCusp)].p - cusp.p()).dot(cusp.dir() * -1.0);
      if (beyond > 0) consider(Mistake::ReversedTooFar, beyond, beyond / kReverseTolM);
    }
  }

  if (best.severity <= 1) best = Advice{};
  const Hit* hit = drive.hits.empty() ? nullptr : &drive.hits.front();
  best.text = sentenceFor(best.mistake, best.figure, hit, task.backIn);
  if (task.planSeconds > 0 && drive.seconds > 0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "自动驾驶用 %.0f 秒，你用了 %.0f 秒。", task.planSeconds, drive.seconds);
    best.text += buf;
  }
  return best;
}

}  // namespace coaching

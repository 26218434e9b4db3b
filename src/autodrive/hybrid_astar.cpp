#include "autodrive/hybrid_astar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <unordered_map>

#include "autodrive/reeds_shepp.h"

namespace autodrive {

namespace {

constexpr double kSampleM = 0.1;      // spacing of the points of a planned path
constexpr double kCheckM = 0.25;      // spacing of collision checks along a straight
constexpr double kCornerStepM = 0.06; // farthest a body corner moves between two checks on a turn
constexpr double kSweepAllowanceM = 0.02;  // added to the margin for what a corner does between checks
constexpr float kUnreached = -1;
constexpr int kShotsPerGoal = 4;      // Reeds-Shepp candidates tried per goal, shortest first
constexpr int kSteers = 7;            // steering positions of the search's motions, lock to lock

}  // namespace

struct HybridAStar::Node {
  Pose2 pose;
  double g = 0, f = 0;
  int parent = -1;
  int direction = 0;  // of the motion that reached it; 0 for the start
  double steer = 0;   // -1..1 of the motion that reached it
  double lengthM = 0; // signed length of that motion
  bool closed = false;
};

HybridAStar::HybridAStar(const ParkingProblem& problem, const PlannerSettings& settings) : problem_(problem), s_(settings) {
  const VehicleShape& v = problem.vehicle;
  radius_ = v.minTurnRadiusM() * s_.turnRadiusFactor;
  hw_ = v.widthM / 2;
  hl_ = v.lengthM / 2;
  centreAhead_ = v.bodyCentreZM - v.rearAxleZM;
  reachM_ = std::max(std::abs(centreAhead_ + hl_), std::abs(centreAhead_ - hl_));
  rsHeuristicRangeM_ = radius_ + v.lengthM;
  if (s_.switchCostM < 0) s_.switchCostM = 2 + 0.5 * v.lengthM;

  for (const Pose2& g : problem.goals) goalsRear_.push_back(rearOf(g));
  goalCentre_ = problem.goals.empty() ? P2{} : bodyCentre(goalsRear_[0]);

  // The planning area: around the start and the goal, with room for a few turns.
  const double pad = std::max(20.0, 2 * radius_ + v.lengthM + 6);
  P2 lo{problem.start.x, problem.start.y}, hi = lo;
  for (const Pose2& g : problem.goals) {
    lo = {std::min(lo.x, g.x), std::min(lo.y, g.y)};
    hi = {std::max(hi.x, g.x), std::max(hi.y, g.y)};
  }
  map_.build(problem.obstacles, lo - P2{pad, pad}, hi + P2{pad, pad}, 0.2);
  buildHeuristic();
}

P2 HybridAStar::bodyCentre(const Pose2& r) const { return r.p() + r.dir() * centreAhead_; }

Pose2 HybridAStar::rearOf(const Pose2& o) const {
  const double back = problem_.vehicle.rearAxleZM;
  return {o.x + std::cos(o.theta) * back, o.y + std::sin(o.theta) * back, o.theta};
}

Pose2 HybridAStar::originOf(const Pose2& r) const {
  const double back = problem_.vehicle.rearAxleZM;
  return {r.x - std::cos(r.theta) * back, r.y - std::sin(r.theta) * back, r.theta};
}

bool HybridAStar::poseFree(const Pose2& rear, double margin) const {
  return map_.rectangleFree(bodyCentre(rear), rear.theta, hw_, hl_, margin);
}

void HybridAStar::buildHeuristic() {
  hcell_ = 0.5;
  const P2 lo = map_.areaMin(), hi = map_.areaMax();
  hx_ = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / hcell_)));
  hy_ = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) / hcell_)));
  const size_t n = static_cast<size_t>(hx_) * hy_;
  std::vector<uint8_t> blocked(n, 0);
  const double need = hw_ * 0.85;
  for (int iy = 0; iy < hy_; ++iy)
    for (int ix = 0; ix < hx_; ++ix) {
      const P2 c{lo.x + (ix + 0.5) * hcell_, lo.y + (iy + 0.5) * hcell_};
      blocked[static_cast<size_t>(iy) * hx_ + ix] = map_.gridDistance(c) < need;
    }
  hgrid_.assign(n, kUnreached);
  const int gx = std::clamp(static_cast<int>((goalCentre_.x - lo.x) / hcell_), 0, hx_ - 1);
  const int gy = std::clamp(static_cast<int>((goalCentre_.y - lo.y) / hcell_), 0, hy_ - 1);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  const int start = gy * hx_ + gx;
  hgrid_[static_cast<size_t>(start)] = 0;
  blocked[static_cast<size_t>(start)] = 0;
  open.push({0.0f, start});
  const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  const float step[8] = {1, 1, 1, 1, 1.41421356f, 1.41421356f, 1.41421356f, 1.41421356f};
  while (!open.empty()) {
    auto [d, i] = open.top();
    open.pop();
    if (d > hgrid_[static_cast<size_t>(i)]) continue;
    const int x = i % hx_, y = i / hx_;
    for (int k = 0; k < 8; ++k) {
      const int nx = x + dx[k], ny = y + dy[k];
      if (nx < 0 || ny < 0 || nx >= hx_ || ny >= hy_) continue;
      const int j = ny * hx_ + nx;
      if (blocked[static_cast<size_t>(j)]) continue;
      const float nd = d + step[k] * static_cast<float>(hcell_);
      float& cur = hgrid_[static_cast<size_t>(j)];
      if (cur == kUnreached || nd < cur) {
        cur = nd;
        open.push({nd, j});
      }
    }
  }
}

double HybridAStar::heuristic(const Pose2& rear) const {
  const P2 c = bodyCentre(rear);
  const double straight = (c - goalCentre_).norm();
  const P2 lo = map_.areaMin();
  const int ix = static_cast<int>((c.x - lo.x) / hcell_), iy = static_cast<int>((c.y - lo.y) / hcell_);
  double grid = straight + 50;
  if (ix >= 0 && iy >= 0 && ix < hx_ && iy < hy_) {
    const float h = hgrid_[static_cast<size_t>(iy) * hx_ + ix];
    if (h != kUnreached) grid = h;
  }
  // Near the goal, the shortest way there with no obstacles (it knows the heading and the
  // sideways offset still to be made up, which the grid does not).
  double manoeuvre = 0;
  if (grid < rsHeuristicRangeM_) {
    manoeuvre = std::numeric_limits<double>::max();
    for (const Pose2& g : goalsRear_) manoeuvre = std::min(manoeuvre, reedsSheppLength(rear, g, radius_));
  }
  return std::max({grid, straight, manoeuvre});
}

double HybridAStar::nearCost(const Pose2& rear) const {
  const P2 c = bodyCentre(rear), f = rear.dir(), l{-f.y, f.x};
  double least = std::numeric_limits<double>::max();
  const P2 probes[4] = {c + f * hl_ + l * hw_, c + f * hl_ - l * hw_, c - f * hl_ + l * hw_, c - f * hl_ - l * hw_};
  for (const P2& p : probes) least = std::min(least, map_.gridDistance(p));
  return std::max(0.0, s_.nearDistanceM - least);
}

void HybridAStar::configure(double marginM, double turnRadiusFactor, double cellM, int maxExpansions) {
  s_.marginM = marginM;
  s_.maxExpansions = maxExpansions;
  s_.turnRadiusFactor = turnRadiusFactor;
  s_.cellM = cellM;
  radius_ = problem_.vehicle.minTurnRadiusM() * turnRadiusFactor;
}

double HybridAStar::checkStepM(double k) const {
  if (std::abs(k) < 1e-9) return kCheckM;
  // A body corner turns about the turning centre at most this far from it.
  const double r = std::hypot(1 / std::abs(k) + hw_, reachM_);
  return std::min(kCheckM, kCornerStepM / (r * std::abs(k)));
}

namespace {

// Walks an arc in equal steps without trigonometry per step: each step moves by the same chord
// in the frame of the current heading and turns the heading by the same angle.
struct ArcWalker {
  P2 p, h;            // position, unit heading
  double a, b;        // chord along and across the heading
  double c, s;        // turn per step
  ArcWalker(const Pose2& from, double k, double step) : p(from.p()), h(from.dir()) {
    const double t = k * step;
    if (std::abs(k) < 1e-9) {
      a = step;
      b = 0;
    } else {
      a = std::sin(t) / k;
      b = (1 - std::cos(t)) / k;
    }
    c = std::cos(t);
    s = std::sin(t);
  }
  void advance() {
    const P2 left{-h.y, h.x};
    p = p + h * a + left * b;
    h = {h.x * c - h.y * s, h.x * s + h.y * c};
  }
};

}  // namespace

bool HybridAStar::segmentFree(const Pose2& from, double k, double len, Pose2& end) const {
  const double fine = checkStepM(k);
  auto freeAt = [&](const ArcWalker& w, double margin) { return map_.rectangleFreeDir(w.p + w.h * centreAhead_, w.h, hw_, hl_, margin); };
  // First a quick pass: few checks of boxes grown by how far a corner can stray within half a
  // step either side. A box that clears covers that stretch of the motion; only the stretches
  // around the boxes that do not clear are checked closely.
  const int coarse = std::max(1, static_cast<int>(std::ceil(std::abs(len) / kCheckM)));
  const double coarseLen = len / coarse;
  const double stray = fine < kCheckM ? 0.5 * kCornerStepM * std::abs(coarseLen) / fine : 0;
  const int perStretch = std::max(1, static_cast<int>(std::ceil(0.5 * std::abs(coarseLen) / fine)));
  ArcWalker w(from, k, coarseLen);
  for (int i = 0; i <= coarse; ++i) {
    if (i > 0) w.advance();
    if (stray > 0 && freeAt(w, s_.marginM + kSweepAllowanceM + stray)) continue;
    // Closely over the half steps before and after this check, within the motion.
    const double a = std::max(0.0, i - 0.5), b = std::min(static_cast<double>(coarse), i + 0.5);
    const int n = std::max(1, static_cast<int>(std::ceil(perStretch * (b - a) * 2)));
    ArcWalker f(driveArc(from, k, coarseLen * a), k, coarseLen * (b - a) / n);
    if (i > 0 && !freeAt(f, s_.marginM + kSweepAllowanceM)) return false;
    for (int j = 1; j <= n; ++j) {
      f.advance();
      if (!freeAt(f, s_.marginM + kSweepAllowanceM)) return false;
    }
  }
  end = driveArc(from, k, len);
  return true;
}

bool HybridAStar::rsShot(const Pose2& from, int& goalIndex, std::vector<PathPoint>& tail) const {
  double bestCost = std::numeric_limits<double>::max();
  for (size_t gi = 0; gi < goalsRear_.size(); ++gi) {
    const auto paths = reedsSheppPaths(from, goalsRear_[gi], radius_);
    int tried = 0;
    for (const RsPath& path : paths) {
      if (tried++ >= kShotsPerGoal) break;
      if (s_.onlyDirection != 0 && std::any_of(path.pieces.begin(), path.pieces.end(), [this](const RsPiece& pc) {
            return pc.lengthM * s_.onlyDirection < -1e-9;
          })) {
        --tried;  // shots the other way do not count against the allowed ones
        continue;
      }
      double cost = 0;
      for (const RsPiece& pc : path.pieces) cost += std::abs(pc.lengthM) * (pc.lengthM < 0 ? s_.reverseCostFactor : 1);
      cost += path.reversals() * s_.switchCostM;
      if (cost >= bestCost) continue;
      bool free = true;
      Pose2 at = from;
      for (const RsPiece& pc : path.pieces) {
        const double k = pc.kind == 'L' ? 1 / radius_ : pc.kind == 'R' ? -1 / radius_ : 0;
        Pose2 end;
        if (!segmentFree(at, k, pc.lengthM, end)) {
          free = false;
          break;
        }
        at = end;
      }
      if (!free) continue;
      bestCost = cost;
      goalIndex = static_cast<int>(gi);
      tail.clear();
      Pose2 p = from;
      for (const RsPiece& pc : path.pieces) {
        const double k = pc.kind == 'L' ? 1 / radius_ : pc.kind == 'R' ? -1 / radius_ : 0;
        const int dir = pc.lengthM >= 0 ? 1 : -1;
        const int n = std::max(1, static_cast<int>(std::ceil(std::abs(pc.lengthM) / kSampleM)));
        const Pose2 a = p;
        for (int i = 1; i <= n; ++i) {
          p = driveArc(a, k, pc.lengthM * i / n);
          tail.push_back({p, k, dir});
        }
      }
    }
  }
  return goalIndex >= 0;
}

PlannedPath HybridAStar::plan(const Pose2& startOrigin) {
  const auto t0 = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  PlannedPath out;
  out.marginM = s_.marginM;
  if (goalsRear_.empty()) {
    out.failure = "the level has no goal";
    return out;
  }
  // A goal the vehicle does not fit at this margin (a bay shorter than the vehicle) slides
  // out along the bay's axis to the nearest pose that is free and still reaches into the
  // goal's box; the level completes on the first touch of that box.
  goalsRear_.clear();
  bool anyGoalFree = false;
  const auto boxCorners = orientedRectangle(problem_.goalBox.p(), problem_.goalBox.theta, problem_.goalHalfWidthM, problem_.goalHalfLengthM);
  for (const Pose2& origin : problem_.goals) {
    const Pose2 g = rearOf(origin);
    Pose2 chosen = g;
    bool free = poseFree(g, s_.marginM + kSweepAllowanceM);
    for (double d = 0.25; !free && d < problem_.vehicle.lengthM; d += 0.25)
      for (double sign : {-1.0, 1.0}) {
        const Pose2 c{g.x + std::cos(g.theta) * d * sign, g.y + std::sin(g.theta) * d * sign, g.theta};
        const auto body = orientedRectangle(bodyCentre(c), c.theta, hw_, hl_, -0.3);
        if (!overlaps(body.data(), 4, boxCorners.data(), 4) || !poseFree(c, s_.marginM + kSweepAllowanceM)) continue;
        chosen = c;
        free = true;
        break;
      }
    goalsRear_.push_back(chosen);
    anyGoalFree = anyGoalFree || free;
  }
  if (!anyGoalFree) {
    out.failure = "the vehicle does not fit the bay with this margin";
    out.exhausted = true;
    return out;
  }

  const Pose2 start = rearOf(startOrigin);
  std::vector<Node> nodes;
  nodes.reserve(1 << 16);
  std::unordered_map<int64_t, int> byKey;
  byKey.reserve(1 << 16);
  using Item = std::pair<double, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  const P2 lo = map_.areaMin();
  auto keyOf = [&](const Pose2& p) -> int64_t {
    const int64_t ix = static_cast<int64_t>((p.x - lo.x) / s_.cellM);
    const int64_t iy = static_cast<int64_t>((p.y - lo.y) / s_.cellM);
    int64_t ih = static_cast<int64_t>(std::floor((wrapAngle(p.theta) + kPi) / kTwoPi * s_.headingBins));
    ih = std::clamp<int64_t>(ih, 0, s_.headingBins - 1);
    return (ix * 100000 + iy) * 512 + ih;
  };

  Node root;
  root.pose = start;
  root.f = s_.heuristicWeight * heuristic(start);
  nodes.push_back(root);
  byKey[keyOf(start)] = 0;
  open.push({root.f, 0});

  const double kmax = 1 / radius_;
  const double stepM = std::max(s_.cellM * 1.6, 0.5);
  double steers[kSteers];
  for (int i = 0; i < kSteers; ++i) steers[i] = -1 + 2.0 * i / (kSteers - 1);
  std::vector<PathPoint> tail;
  int goalIndex = -1, last = -1;
  int expansions = 0;

  while (!open.empty()) {
    auto [f, i] = open.top();
    open.pop();
    if (nodes[static_cast<size_t>(i)].closed || f > nodes[static_cast<size_t>(i)].f + 1e-9) continue;
    nodes[static_cast<size_t>(i)].closed = true;
    const Node cur = nodes[static_cast<size_t>(i)];
    ++expansions;
    if (expansions > s_.maxExpansions || (s_.maxSeconds > 0 && expansions % 256 == 0 && elapsed() > s_.maxSeconds)) break;

    // A Reeds-Shepp shot to the goal: from the start, and then the more often the nearer.
    const double h = heuristic(cur.pose);
    const int every = h < 10 ? 1 : h < 30 ? 4 : 16;
    if (expansions % every == 0 || i == 0) {
      goalIndex = -1;
      if (rsShot(cur.pose, goalIndex, tail)) {
        last = i;
        break;
      }
    }

    for (int dir : {1, -1}) {
      if (s_.onlyDirection != 0 && dir != s_.onlyDirection) continue;
      for (double st : steers) {
        // Going on the same way, the wheels turn by a third of the lock at most per step (they
        // turn at a limited rate); after a stop they can be set anywhere.
        if (cur.direction == dir && std::abs(st - cur.steer) > 0.34) continue;
        const double k = st * kmax;
        Pose2 end;
        if (!segmentFree(cur.pose, k, dir * stepM, end)) continue;
        double g = cur.g + stepM * (dir < 0 ? s_.reverseCostFactor : 1);
        if (cur.direction != 0 && cur.direction != dir) g += s_.switchCostM;
        g += s_.steerCostPerM * std::abs(st) * stepM + s_.steerChangeCost * std::abs(st - cur.steer);
        g += s_.nearCostPerM * nearCost(end) * stepM;
        // The node reached this way: from `i`, by this step, at cost g.
        const auto reach = [&, from = i](Node& n) {
          n.pose = end;
          n.g = g;
          n.f = g + s_.heuristicWeight * heuristic(end);
          n.parent = from;
          n.direction = dir;
          n.steer = st;
          n.lengthM = dir * stepM;
        };
        const int64_t key = keyOf(end);
        auto it = byKey.find(key);
        if (it != byKey.end()) {
          Node& old = nodes[static_cast<size_t>(it->second)];
          if (old.closed || old.g <= g) continue;
          reach(old);
          open.push({old.f, it->second});
          continue;
        }
        Node n;
        reach(n);
        nodes.push_back(n);
        const int idx = static_cast<int>(nodes.size()) - 1;
        byKey.emplace(key, idx);
        open.push({n.f, idx});
      }
    }
  }
  out.expansions = expansions;
  out.planSeconds = elapsed();
  if (last < 0) {
    out.failure = expansions > s_.maxExpansions ? "the search ran out of expansions" : open.empty() ? "no way to the bay" : "the search ran out of time";
    out.exhausted = expansions <= s_.maxExpansions && open.empty();
    return out;
  }

  // The motions back from the last node, driven out again as points.
  std::vector<int> chain;
  for (int i = last; i >= 0; i = nodes[static_cast<size_t>(i)].parent) chain.push_back(i);
  std::reverse(chain.begin(), chain.end());
  out.points.push_back({start, 0, tail.empty() ? 1 : tail.front().direction});
  for (size_t c = 1; c < chain.size(); ++c) {
    const Node& n = nodes[static_cast<size_t>(chain[c])];
    const Node& p = nodes[static_cast<size_t>(n.parent)];
    const double k = n.steer * kmax;
    const int m = std::max(1, static_cast<int>(std::ceil(std::abs(n.lengthM) / kSampleM)));
    for (int j = 1; j <= m; ++j) out.points.push_back({driveArc(p.pose, k, n.lengthM * j / m), k, n.direction});
  }
  out.points.insert(out.points.end(), tail.begin(), tail.end());
  if (out.points.size() > 1) out.points[0].direction = out.points[1].direction;
  for (size_t j = 1; j < out.points.size(); ++j) {
    out.lengthM += (out.points[j].pose.p() - out.points[j - 1].pose.p()).norm();
    if (out.points[j].direction != out.points[j - 1].direction) ++out.reversals;
  }
  out.goalIndex = goalIndex;
  out.found = true;
  return out;
}

}  // namespace autodrive

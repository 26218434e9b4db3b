// The planner's pieces on their own: Reeds-Shepp curves arrive where they are asked to, and
// hybrid A* finds the manoeuvres the hard levels ask for (reversing into a tight bay,
// parallel parking between two cars) for each vehicle, without touching anything.
#include <gtest/gtest.h>

#include <random>

#include "autodrive/collision_map.h"
#include "autodrive/hybrid_astar.h"
#include "autodrive/level_solver.h"
#include "autodrive/reeds_shepp.h"
#include "platform/vehicle/vehicle_library.h"

namespace autodrive {
namespace {

TEST(ReedsShepp, EveryPoseIsReachedAndTheShortestWayIsTheSameBothWays) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(-12, 12), ang(-kPi, kPi);
  for (int i = 0; i < 2000; ++i) {
    const Pose2 a{pos(rng), pos(rng), ang(rng)}, b{pos(rng), pos(rng), ang(rng)};
    const double r = 4;
    const auto ab = reedsSheppPaths(a, b, r), ba = reedsSheppPaths(b, a, r);
    ASSERT_FALSE(ab.empty()) << i;
    ASSERT_FALSE(ba.empty()) << i;
    const RsPath& best = ab.front();
    const Pose2 end = rsPoseAt(a, best, r, best.lengthM);
    EXPECT_NEAR(end.x, b.x, 1e-3);
    EXPECT_NEAR(end.y, b.y, 1e-3);
    EXPECT_NEAR(wrapAngle(end.theta - b.theta), 0, 1e-3);
    EXPECT_GE(best.lengthM + 1e-9, std::hypot(b.x - a.x, b.y - a.y));
    // Driving a path backwards in time is a path the other way, of the same length.
    EXPECT_NEAR(best.lengthM, ba.front().lengthM, 1e-6) << i;
    // The search's cheap length agrees with the paths built in full.
    EXPECT_NEAR(reedsSheppLength(a, b, r), best.lengthM, 1e-6) << i;
  }
}

TEST(ReedsShepp, KnownCases) {
  const double r = 5;
  // Straight ahead and straight back.
  EXPECT_NEAR(reedsSheppPaths({0, 0, 0}, {10, 0, 0}, r).front().lengthM, 10, 1e-9);
  const RsPath back = reedsSheppPaths({0, 0, 0}, {-7, 0, 0}, r).front();
  EXPECT_NEAR(back.lengthM, 7, 1e-9);
  EXPECT_LT(back.pieces.front().lengthM, 0);
  // A quarter turn at full lock.
  EXPECT_NEAR(reedsSheppPaths({0, 0, 0}, {r, r, kPi / 2}, r).front().lengthM, r * kPi / 2, 1e-6);
  // Sideways by a little: no straight-line answer, and it needs a change of direction.
  const RsPath side = reedsSheppPaths({0, 0, 0}, {0, 1, 0}, r).front();
  EXPECT_GE(side.reversals(), 1);
}

TEST(CollisionMap, ExactOutlinesAndDistances) {
  ConvexPolygon wall = convexHull({{2, -5}, {2.2, -5}, {2.2, 5}, {2, 5}});
  CollisionMap map;
  map.build({wall}, {-10, -10}, {10, 10}, 0.2);
  // A 1 m square 0.05 m short of the wall is free, and free with a 0.04 m margin, not 0.06.
  EXPECT_TRUE(map.rectangleFree({1.45, 0}, 0, 0.5, 0.5, 0));
  EXPECT_TRUE(map.rectangleFree({1.45, 0}, 0, 0.5, 0.5, 0.04));
  EXPECT_FALSE(map.rectangleFree({1.45, 0}, 0, 0.5, 0.5, 0.06));
  EXPECT_NEAR(map.clearance({1.45, 0}, 0, 0.5, 0.5), 0.05, 1e-9);
  // Turned by 45 degrees its corner reaches the wall.
  EXPECT_FALSE(map.rectangleFree({1.45, 0}, kPi / 4, 0.5, 0.5, 0));
  // Leaving the planning area counts as a collision.
  EXPECT_FALSE(map.rectangleFree({-9.8, 0}, 0, 0.5, 0.5, 0));
  // The grid distance never claims more room than there is.
  for (double x = -5; x < 2; x += 0.37) EXPECT_LE(map.gridDistance({x, 0.1}) - 0.2 * 1.5, 2 - x + 1e-9);
}

ConvexPolygon box(double x0, double y0, double x1, double y1) { return convexHull({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

ParkingProblem problemFor(int vehicleIndex) {
  ParkingProblem p;
  p.vehicle = VehicleShape::fromSpec(engine::VehicleLibrary::vehicleSpec(vehicleIndex));
  p.vehicleIndex = vehicleIndex;
  return p;
}

void addGoal(ParkingProblem& p, P2 centre, double theta, double bayWidth, double bayLength) {
  p.goalBox = {centre.x, centre.y, theta};
  p.goalHalfWidthM = bayWidth / 2;
  p.goalHalfLengthM = bayLength / 2;
  p.oneWay = true;
  p.goals.push_back({centre.x - std::cos(theta) * p.vehicle.bodyCentreZM, centre.y - std::sin(theta) * p.vehicle.bodyCentreZM, theta});
}

// The driving test's reverse bay: W + 0.6 by L + 0.7, closed on three sides, opening onto a
// lane 1.5 L wide; the vehicle starts in the lane, past the bay, and must back in.
ParkingProblem reverseBay(int vehicleIndex) {
  ParkingProblem p = problemFor(vehicleIndex);
  const double W = p.vehicle.widthM, L = p.vehicle.lengthM;
  const double bw = W + 0.6, bl = L + 0.7, lane = 1.5 * L, far = 3 * L;
  addGoal(p, {0, 0}, kPi / 2, bw, bl);
  p.obstacles = {box(-far, -bl, -bw / 2, bl / 2), box(bw / 2, -bl, far, bl / 2), box(-bw / 2, -bl / 2 - 0.3, bw / 2, -bl / 2),
                 box(-far, bl / 2 + lane, far, bl / 2 + lane + 0.3), box(-far - 0.3, -bl, -far, bl / 2 + lane + 0.3),
                 box(far, -bl, far + 0.3, bl / 2 + lane + 0.3)};
  p.start = {-1.5 * L, bl / 2 + lane / 2, 0};
  return p;
}

// Parallel parking at a kerb: a slot 1.5 L + 1 m long (car; the bus's is 1.5 L - 1 m, the
// truck's 1.5 L) and W + 0.8 wide, between two parked vehicles of the same size.
ParkingProblem parallelSlot(int vehicleIndex) {
  ParkingProblem p = problemFor(vehicleIndex);
  const double W = p.vehicle.widthM, L = p.vehicle.lengthM;
  const double sl = 1.5 * L + (vehicleIndex == 0 ? 1 : vehicleIndex == 1 ? -1 : 0), sw = W + 0.8, lane = 2.5 * W;
  addGoal(p, {0, sw / 2}, 0, sw, sl);
  p.obstacles = {box(-4 * L, -0.3, 4 * L, 0),                                  // the kerb
                 box(-sl / 2 - L - 0.1, 0.4, -sl / 2 - 0.1, 0.4 + W),           // the car behind
                 box(sl / 2 + 0.1, 0.4, sl / 2 + L + 0.1, 0.4 + W),             // the car ahead
                 box(-4 * L, sw + lane, 4 * L, sw + lane + 0.3)};               // the far kerb
  p.start = {-2.2 * L, sw + lane / 2, 0};
  return p;
}

struct Case {
  const char* name;
  ParkingProblem (*make)(int);
  int vehicle;
  bool reverses;  // the way in needs a change of direction
};

class HardManoeuvres : public testing::TestWithParam<Case> {};

TEST_P(HardManoeuvres, AreFoundClearOfEverything) {
  const Case& c = GetParam();
  ParkingProblem p = c.make(c.vehicle);
  HybridAStar planner(p);
  PlannedPath path;
  path = planWithAttempts(planner, p.start);
  ASSERT_TRUE(path.found) << path.failure << " after " << path.expansions << " expansions";
  if (c.reverses) {
    EXPECT_GE(path.reversals, 1);
  }
  for (const PathPoint& pt : path.points) ASSERT_TRUE(planner.poseFree(pt.pose, path.marginM));
  const Pose2 end = path.points.back().pose, goal = planner.rearOf(p.goals[0]);
  EXPECT_NEAR(end.x, goal.x, 1e-3);
  EXPECT_NEAR(end.y, goal.y, 1e-3);
  std::printf("%s: %.1f m, %d reversals, margin %.2f, %d expansions, %.3f s\n", c.name, path.lengthM, path.reversals, path.marginM,
              path.expansions, path.planSeconds);
}

INSTANTIATE_TEST_SUITE_P(Bays, HardManoeuvres,
                         testing::Values(Case{"reverse_bay_car", reverseBay, 0, true}, Case{"reverse_bay_bus", reverseBay, 1, true},
                                         Case{"reverse_bay_truck", reverseBay, 2, true}, Case{"parallel_car", parallelSlot, 0, true},
                                         Case{"parallel_bus", parallelSlot, 1, true}, Case{"parallel_truck", parallelSlot, 2, true}),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace autodrive

namespace autodrive {
namespace {

// A straight path of `forwardM` metres, then (when given) `backM` metres back the same way.
PlannedPath straightThereAndBack(double forwardM, double backM) {
  PlannedPath p;
  p.found = true;
  for (double s = 0; s <= forwardM + 1e-9; s += 0.1) p.points.push_back({{s, 0, 0}, 0, 1});
  for (double s = 0.1; s <= backM + 1e-9; s += 0.1) p.points.push_back({{forwardM - s, 0, 0}, 0, -1});
  p.lengthM = forwardM + backM;
  p.reversals = backM > 0 ? 1 : 0;
  return p;
}

TEST(CarefulDriver, DrivesAtAPersonsPaceAndPausesAtEachChangeOfDirection) {
  const CarefulDriver d;
  // 20 m forwards at 8 km/h with a gentle start and stop; the start and the hold on top.
  const double v = 8 / 3.6, ramp = v * v / d.accelMps2;
  const double forward = carefulSeconds(straightThereAndBack(20, 0), 1.0);
  EXPECT_NEAR(forward, d.startSeconds + 1.0 + 2 * v / d.accelMps2 + (20 - ramp) / v, 0.05);
  // The same way back at 5 km/h costs more than the way there, and the stop between costs 1.5 s.
  const double both = carefulSeconds(straightThereAndBack(20, 20), 1.0);
  const double vr = 5 / 3.6;
  EXPECT_NEAR(both - forward, d.changeSeconds + 2 * vr / d.accelMps2 + (20 - vr * vr / d.accelMps2) / vr, 0.05);
  // A run too short to reach full speed: up and down again.
  EXPECT_NEAR(carefulSeconds(straightThereAndBack(1, 0), 0), d.startSeconds + 2 * std::sqrt(1 / d.accelMps2), 0.05);
}

TEST(CarefulDriver, LimitsAreOnePointThreeTimesTheCarefulTimeRoundedUpToFiveSeconds) {
  const struct {
    double careful;
    int limit;
  } cases[] = {{10, 15}, {11.5, 15}, {11.6, 20}, {0.1, 5}, {38.4, 50}, {38.5, 55}};
  for (const auto& c : cases) EXPECT_EQ(personLimitSeconds(c.careful), c.limit) << c.careful;
}

TEST(Difficulty, ReversingSwingsAndTightRoomEachMakeATaskHarder) {
  ParkingProblem open;
  open.vehicle.widthM = 1.8;
  open.vehicle.lengthM = 4.4;
  open.start = {0, 0, 0};
  open.goals = {{20, 0, 0}};
  open.goalBox = {20, 0, 0};
  open.goalHalfWidthM = 2.0;
  open.goalHalfLengthM = 3.5;
  HybridAStar planner(open);
  const PlannedPath plain = straightThereAndBack(20, 0);
  const Difficulty easy = difficultyOf(plain, planner, open);
  EXPECT_NEAR(easy.lengthL, 20 / 4.4, 0.05);
  EXPECT_EQ(easy.reversals, 0);
  EXPECT_EQ(easy.cusps, 0);
  EXPECT_NEAR(easy.bayMarginM, 2.2, 1e-6);

  // The same way with a change of direction in it.
  EXPECT_GT(difficultyOf(straightThereAndBack(20, 4), planner, open).figure, easy.figure + 9);

  // The wheel swung from side to side four times.
  PlannedPath swing = plain;
  const double k = 1 / planner.turnRadiusM();
  for (size_t i = 0; i < swing.points.size(); ++i) swing.points[i].curvature = (i / 50) % 2 ? -k : k;
  const Difficulty swung = difficultyOf(swing, planner, open);
  EXPECT_EQ(swung.cusps, 4);
  EXPECT_GT(swung.figure, easy.figure);

  // A bay with 0.4 m to spare and a wall 0.2 m beside the way.
  ParkingProblem tight = open;
  tight.goalHalfWidthM = 1.1;
  tight.obstacles.push_back(convexHull({{0, 1.1}, {30, 1.1}, {30, 1.4}, {0, 1.4}}));
  HybridAStar tightPlanner(tight);
  const Difficulty hard = difficultyOf(plain, tightPlanner, tight);
  EXPECT_NEAR(hard.bayMarginM, 0.4, 1e-6);
  EXPECT_NEAR(hard.smallestClearanceM, 0.2, 0.03);
  EXPECT_GT(hard.figure, easy.figure + 20);
}

}  // namespace
}  // namespace autodrive

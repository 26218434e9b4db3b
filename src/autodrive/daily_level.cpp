/*
 * Turns a calendar date into one accepted parking level. The date seeds the generator and, through
 * its weekday, picks a difficulty band; each attempt draws a career layout, alters it, builds it
 * for every vehicle and has the solver plan it for the first three. The planner's input comes
 * straight from the built layout, without a scene. The first candidate whose mean difficulty falls
 * inside the band is returned, with par times and limits taken from the same plans. One generator
 * runs through all attempts, so a rejected candidate still moves the next one's draws.
 */
#include "autodrive/daily_level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "autodrive/difficulty.h"
#include "autodrive/hybrid_astar.h"
#include "autodrive/level_solver.h"
#include "platform/time/date_time.h"
#include "platform/vehicle/vehicle_library.h"
#include "platform/vehicle/vehicle_spec.h"

namespace autodrive {

namespace {

// Raising this leaves dates that already succeed unchanged, as the first accepted candidate is
// returned; it only gives failing dates more tries.
constexpr int kMaxAttempts = 24;
// The career levels on the first road (no road obstacles of its own), the daily level's bases.
constexpr int kBases[] = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24};

// A small generator of its own (SplitMix64), so that nothing else's draws can change a day.
class DayRandom {
 public:
  explicit DayRandom(uint64_t seed) : s_(seed) {}
  // A draw depends only on the seed and on how many draws came before it, so adding or removing
  // one anywhere shifts every later choice.
  uint64_t next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Whole thousandths in [lo, hi]: exact on every machine.
  float range(float lo, float hi) {
    // Rounding absorbs the float error of the subtraction: -0.3 to 0.4 gives 700 steps, and the +
    // 1 below makes both ends reachable, 701 values in all.
    const int64_t steps = static_cast<int64_t>(std::lround((hi - lo) * 1000));
    return lo + static_cast<float>(static_cast<int64_t>(next() % static_cast<uint64_t>(steps + 1))) / 1000.0f;
  }
  // Gives 0 to n - 1; n must be positive, since zero would divide by zero.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t s_;
};


// Yaw runs clockwise from +y, the planner's angle counter-clockwise from +x: yaw 0 becomes 90
// degrees and yaw 90 becomes 0.
Pose2 pose(engine::Vec2 p, float yawDeg) { return {p.x, p.y, (90.0 - yawDeg) * kPi / 180.0}; }

// Corners of a w by l rectangle, counter-clockwise from the back left; at yaw 0 the length lies
// along y and the first corner is (-w/2, -l/2).
std::vector<P2> quad(engine::Vec2 c, float yawDeg, float w, float l) {
  const double a = yawDeg * kPi / 180.0;
  const P2 f{std::sin(a) * l / 2, std::cos(a) * l / 2}, r{std::cos(a) * w / 2, -std::sin(a) * w / 2};
  const P2 cc{c.x, c.y};
  return {cc - r - f, cc + r - f, cc + r + f, cc - r + f};
}

const char* hintFor(BayKind k) {
  switch (k) {
    case BayKind::Perpendicular: return "今天的车位，停进线内";
    case BayKind::ReverseBay: return "今天的车位，倒车入库";
    case BayKind::Parallel: return "今天的车位，侧方停车";
    case BayKind::Angled: return "今天的车位，斜向停入";
    case BayKind::Garage: return "今天的车位，开进车库";
    case BayKind::LoadingDock: return "今天的车位，倒车靠上平台";
    case BayKind::BusStop: return "今天的车位，靠站停车";
  }
  return "停进车位";
}

}  // namespace

int DailyDate::weekday() const {
  // Monday 0 .. Sunday 6 (the calendar counts from Sunday).
  return (static_cast<int>(engine::DateTime::of(year, month, day).dayOfWeek()) + 6) % 7;
}

std::string DailyDate::text() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

std::optional<DailyDate> DailyDate::parse(const std::string& t) {
  DailyDate d;
  char dash1 = 0, dash2 = 0;
  int used = 0;
  // The count from %n must equal the text's length, which rejects anything trailing after the day.
  // The month is checked here, before it indexes the table of lengths below.
  if (std::sscanf(t.c_str(), "%4d%c%2d%c%2d%n", &d.year, &dash1, &d.month, &dash2, &d.day, &used) != 5 || dash1 != '-' || dash2 != '-' ||
      used != static_cast<int>(t.size()) || d.year < 2000 || d.year > 2200 || d.month < 1 || d.month > 12 || d.day < 1)
    return std::nullopt;
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  if (d.day > lengths[d.month - 1] + (d.month == 2 && leap)) return std::nullopt;
  return d;
}

DailyDate DailyDate::previous() const {
  DailyDate d = *this;
  if (--d.day >= 1) return d;
  // The month is settled before its length is looked up: 2027-01-01 goes to month 12 of 2026, then
  // to day 31.
  if (--d.month < 1) d.month = 12, --d.year;
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  d.day = lengths[d.month - 1] + (d.month == 2 && leap);
  return d;
}

DifficultyBand bandFor(const DailyDate& date) {
  // Monday to Sunday, each a little harder; the bands overlap so that every day finds levels.
  static const DifficultyBand bands[7] = {{10, 20}, {14, 24}, {18, 28}, {22, 32}, {26, 36}, {30, 42}, {34, 48}};
  return bands[date.weekday()];
}

ParkingProblem problemForLayout(const LevelLayout& layout, int vehicleIndex) {
  ParkingProblem p;
  const VehicleFootprint fp = vehicleFootprint(vehicleIndex);
  std::string why;
  const auto built = buildLevel(layout, fp, {}, &why);
  // A layout that cannot be built yields a problem holding only the error text, so callers must
  // check before relying on the rest.
  if (!built) {
    p.error = why;
    return p;
  }
  p.vehicle = VehicleShape::fromSpec(engine::VehicleLibrary::vehicleSpec(vehicleIndex));
  p.vehicleIndex = vehicleIndex;
  p.start = pose(built->start.position, built->start.yawDeg);
  p.goalBox = pose(built->bay.place.position, built->bay.place.yawDeg);
  p.goalHalfWidthM = built->bay.widthM / 2;
  p.goalHalfLengthM = built->bay.lengthM / 2;
  // A bay backed into takes the one heading, as the scene's bay says.
  p.oneWay = layout.backIn;
  p.addParkedGoals();
  // Outlines and names are pushed in pairs, so one index serves both lists. Only the x and z sizes
  // count, as planning is done on the ground.
  for (const ObstacleSpec& o : built->obstacles) {
    const engine::Vec3 s = o.size();
    p.obstacles.push_back(convexHull(quad(o.place.position, o.place.yawDeg, s.x, s.z)));
    p.obstacleNames.push_back(obstacleKindName(o.kind));
  }
  return p;
}

std::optional<DailyLevel> generateDailyLevel(const DailyDate& date, std::string* why) {
  const LevelContent& career = LevelLibrary::content();
  const DifficultyBand band = bandFor(date);
  // The seed is the date's digits, 2027-01-03 giving 20270103, so no two valid dates share one.
  DayRandom rng(static_cast<uint64_t>(date.year) * 10000 + static_cast<uint64_t>(date.month) * 100 + static_cast<uint64_t>(date.day));
  // The bases whose own figure lies near the band, so that few candidates are wasted.
  std::vector<int> bases;
  for (int b : kBases) {
    const float d = career.levels[static_cast<size_t>(b)].difficulty;
    // A base without a positive figure is kept whatever the band. For a band of 10 to 20, the
    // others need a figure above 2 and below 24.
    if (d <= 0 || (d > band.low - 8 && d < band.high + 4)) bases.push_back(b);
  }
  // Keeps the list from being empty, which the draw of an index could not handle.
  if (bases.empty()) bases.assign(std::begin(kBases), std::end(kBases));
  std::string last = "no candidate was made";
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const int base = bases[static_cast<size_t>(rng.below(static_cast<int>(bases.size())))];
    LevelLayout l = career.levels[static_cast<size_t>(base)];
    l.marginM.x = std::max(0.5f, l.marginM.x + rng.range(-0.3f, 0.4f));
    l.marginM.y = std::max(0.6f, l.marginM.y + rng.range(-0.3f, 0.4f));
    l.startL.position += engine::Vec2(rng.range(-0.4f, 0.4f), rng.range(-0.5f, 0.3f));
    l.startL.yawDeg += rng.range(-15, 15);
    if (rng.below(4) == 0) l.neighbours = !l.neighbours;
    const int cones = rng.below(3);
    for (int c = 0; c < cones; ++c) {
      FeatureSpec f;
      f.kind = ObstacleKind::Cone;
      // Beside the way in: between the start and the bay, off to one side.
      const engine::Vec2 s = l.startL.position;
      const float t = rng.range(0.3f, 0.7f);
      // Scales the start's offset toward the origin: a start at (2, -8) with t = 0.5 gives (1,
      // -4), then 0.75 to either side in x.
      f.from = s * t + engine::Vec2(rng.below(2) ? 0.75f : -0.75f, 0);
      l.features.push_back(f);
    }
    l.title = "每日挑战 " + std::to_string(date.month) + "月" + std::to_string(date.day) + "日";
    l.hint = hintFor(l.bayKind);
    // The copied career figures describe the unaltered layout, so they are dropped and measured
    // again below.
    l.parSecondsByVehicle.clear();
    l.difficulty = 0;

    // Every vehicle must fit, though only three are planned.
    bool built = true;
    for (const VehicleFootprint& v : LevelLibrary::allVehicles())
      if (!buildLevel(l, v, {}, nullptr)) built = false;
    if (!built) {
      last = "a candidate could not be built";
      continue;
    }
    double sum = 0;
    bool planned = true;
    for (int v = 0; v < 3 && planned; ++v) {
      const ParkingProblem problem = problemForLayout(l, v);
      HybridAStar planner(problem);
      const PlannedPath path = planWithAttempts(planner, problem.start);
      if (!path.found) {
        planned = false;
        last = "the solver found no way in with the " + problem.vehicle.name;
        break;
      }
      const double figure = difficultyOf(path, planner, problem).figure;
      sum += figure;
      // Rounded up to whole seconds; the tiny subtraction keeps 42.0000000001 at 42 instead of 43.
      l.parSecondsByVehicle.emplace_back(problem.vehicle.name,
                                         static_cast<float>(std::ceil(carefulSeconds(path, problem.holdSeconds) - 1e-9)));
      // The car's figure alone already far outside the band: the others will not bring it in.
      if (v == 0 && (figure < band.low - 10 || figure > band.high + 10)) {
        // Clearing the flag ends the vehicle loop and drops the candidate before the other two are
        // planned. With a band of 10 to 20, that happens below 0 or above 30.
        planned = false;
        last = "a candidate far outside the day's band";
      }
    }
    if (!planned) continue;
    // Only the mean has to fit: 12, 18 and 24 average 18 and pass a band of 10 to 20.
    const double mean = sum / 3;
    if (mean < band.low || mean > band.high) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "a candidate of difficulty %.1f, outside %.0f..%.0f", mean, band.low, band.high);
      last = buf;
      continue;
    }
    l.difficulty = static_cast<float>(std::round(mean * 10) / 10);
    // An inherited limit of the same name is removed first, leaving one entry for each planned
    // vehicle; limits under other names stay.
    for (auto& [vehicle, par] : l.parSecondsByVehicle) {
      const std::string& name = vehicle;  // clang 14 cannot capture a structured binding
      // The time challenge's limit a person can meet, as the career's are set.
      l.timeLimitsByVehicle.erase(std::remove_if(l.timeLimitsByVehicle.begin(), l.timeLimitsByVehicle.end(),
                                                 [&](const auto& e) { return e.first == name; }),
                                  l.timeLimitsByVehicle.end());
      l.timeLimitsByVehicle.emplace_back(name, static_cast<float>(personLimitSeconds(par)));
    }
    DailyLevel out;
    out.date = date;
    out.layout = std::move(l);
    out.difficulty = mean;
    out.band = band;
    // Counts the accepted candidate too, so success at the first try gives 1.
    out.attempts = attempt;
    out.baseLevel = base;
    return out;
  }
  // Only the last rejection is reported; earlier reasons were overwritten.
  if (why) *why = "no level of " + date.text() + " was accepted in " + std::to_string(kMaxAttempts) + " candidates; the last: " + last;
  return std::nullopt;
}

}  // namespace autodrive

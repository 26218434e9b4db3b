#include "scenes/level_content.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "level/ParkingBay.h"
#include "level/TrafficCar.h"
#include "platform/core/content_library.h"
#include "platform/core/log.h"
#include "platform/vehicle/vehicle_library.h"

using engine::Vec2;
using engine::Vec3;

// ---- obstacle kinds -------------------------------------------------------------------------

const char* obstacleKindName(ObstacleKind kind) {
  // These spellings are also the file format: obstacleKindNamed finds a kind by comparing against
  // them, so renaming one makes existing level files fail.
  switch (kind) {
    case ObstacleKind::Cone: return "cone";
    case ObstacleKind::Barrier: return "barrier";
    case ObstacleKind::Bollard: return "bollard";
    case ObstacleKind::ParkedCar: return "parked_car";
    case ObstacleKind::Wall: return "wall";
    case ObstacleKind::Kerb: return "kerb";
  }
  // Reached only by a value that no case lists, such as a cast integer.
  return "cone";
}

// The match is exact, including case. A new kind must be added to this list as well as to the name
// switch, or its name is read as unknown.
std::optional<ObstacleKind> obstacleKindNamed(std::string_view name) {
  for (ObstacleKind k : {ObstacleKind::Cone, ObstacleKind::Barrier, ObstacleKind::Bollard, ObstacleKind::ParkedCar,
                         ObstacleKind::Wall, ObstacleKind::Kerb})
    if (name == obstacleKindName(k)) return k;
  return std::nullopt;
}

// x is the width or thickness, y the height and z the length along the obstacle's heading. The
// overlap checks use x and z only.
Vec3 obstacleDefaultSize(ObstacleKind kind) {
  switch (kind) {
    case ObstacleKind::Cone: return {0.45f, 0.75f, 0.45f};
    case ObstacleKind::Barrier: return {2.2f, 0.9f, 0.4f};
    case ObstacleKind::Bollard: return {0.3f, 1.0f, 0.3f};
    case ObstacleKind::ParkedCar: return {1.8f, 1.45f, 4.4f};
    // Runs: thickness, height, and a length of one metre unless the run sets it. A kerb stands
    // high enough to meet the body of every vehicle (a truck's is 0.55 m off the ground).
    case ObstacleKind::Wall: return {0.3f, 2.2f, 1.0f};
    case ObstacleKind::Kerb: return {0.3f, 0.6f, 1.0f};
  }
  return {1, 1, 1};
}

// A width of zero means that no size was set. Code that sets a size must therefore fill in all
// three numbers: a length alone, with x left at 0, would be ignored.
Vec3 ObstacleSpec::size() const { return sizeM.x > 0 ? sizeM : obstacleDefaultSize(kind); }

const char* bayKindName(BayKind kind) {
  switch (kind) {
    case BayKind::Perpendicular: return "perpendicular";
    case BayKind::ReverseBay: return "reverse_bay";
    case BayKind::Parallel: return "parallel";
    case BayKind::Angled: return "angled";
    case BayKind::Garage: return "garage";
    case BayKind::LoadingDock: return "loading_dock";
    case BayKind::BusStop: return "bus_stop";
  }
  return "perpendicular";
}

namespace {

// Works like obstacleKindNamed: a new bay kind needs an entry both here and in bayKindName before
// a file can use it.
std::optional<BayKind> bayKindNamed(std::string_view name) {
  for (BayKind k : {BayKind::Perpendicular, BayKind::ReverseBay, BayKind::Parallel, BayKind::Angled, BayKind::Garage,
                    BayKind::LoadingDock, BayKind::BusStop})
    if (name == bayKindName(k)) return k;
  return std::nullopt;
}

// ---- plane geometry ---------------------------------------------------------------------------

constexpr float kPi = 3.14159265358979f;
float rad(float deg) { return deg * kPi / 180.0f; }

// The world direction a yaw faces, and the direction to its right.
Vec2 forwardOf(float yawDeg) { return {std::sin(rad(yawDeg)), std::cos(rad(yawDeg))}; }
// Yaw 0 faces (0, 1) with its right at (1, 0); yaw 90 faces (1, 0) with its right at (0, -1).
// Positive yaw is thus clockwise on a plan with the second coordinate pointing up.
Vec2 rightOf(float yawDeg) { return {std::cos(rad(yawDeg)), -std::sin(rad(yawDeg))}; }

using Quad = std::array<Vec2, 4>;

// The four corners of a rectangle centred at `c`, heading `yawDeg`, `w` across and `l` along.
Quad corners(Vec2 c, float yawDeg, float w, float l) {
  const Vec2 f = forwardOf(yawDeg) * (l * 0.5f), r = rightOf(yawDeg) * (w * 0.5f);
  // The order is back left, back right, front right, front left. It must go round the outline,
  // because overlaps takes neighbouring entries as edges.
  return {c - r - f, c + r - f, c + r + f, c - r + f};
}

// Separating-axis test of two convex quads; `slackM` shrinks the overlap they may share.
bool overlaps(const Quad& a, const Quad& b, float slackM = 0.01f) {
  // For convex shapes the edge normals are the only directions that need testing, so both quads
  // supply theirs.
  for (const Quad* poly : {&a, &b})
    for (int i = 0; i < 4; ++i) {
      Vec2 e = (*poly)[(i + 1) % 4] - (*poly)[i];
      Vec2 n{-e.y, e.x};
      const float len = std::sqrt(n.x * n.x + n.y * n.y);
      // An edge without length has no normal, and dividing by len would give values that are not
      // numbers.
      if (len < 1e-6f) continue;
      n /= len;
      float amin = FLT_MAX, amax = -FLT_MAX, bmin = FLT_MAX, bmax = -FLT_MAX;
      for (const Vec2& p : a) amin = std::min(amin, glm::dot(p, n)), amax = std::max(amax, glm::dot(p, n));
      for (const Vec2& p : b) bmin = std::min(bmin, glm::dot(p, n)), bmax = std::max(bmax, glm::dot(p, n));
      // One direction with a gap proves the quads apart. With a slack of 0.01, spans 0..2 and
      // 1.995..4 still count as apart, because 2 <= 2.005; with a slack of 0 they do not, while
      // spans that merely touch do.
      if (amax <= bmin + slackM || bmax <= amin + slackM) return false;
    }
  return true;
}

// Height plays no part, so a low kerb blocks a bay or a start as much as a tall wall does.
Quad footprintOf(const ObstacleSpec& o) {
  const Vec3 s = o.size();
  return corners(o.place.position, o.place.yawDeg, s.x, s.z);
}

}  // namespace

// The placement is the vehicle's origin, which need not be the middle of its body, so the centre
// is first moved along the heading. An origin at (0, 0) with yaw 90 and centreZM 0.2 gives a
// centre at (0.2, 0). buildLevel shifts the start rectangle the same way.
float footprintInside(const BayRect& bay, const GroundPlacement& vehicle, const VehicleFootprint& v) {
  const Vec2 centre = vehicle.position + forwardOf(vehicle.yawDeg) * v.centreZM;
  return ParkingBay::ShareInside(bay.place.position, bay.place.yawDeg, bay.widthM, bay.lengthM, centre, vehicle.yawDeg, v.widthM,
                                 v.lengthM);
}

float headingOff(const BayRect& bay, float vehicleYawDeg) { return ParkingBay::HeadingOff(vehicleYawDeg, bay.place.yawDeg); }

// The name copied here also selects things: timeLimitFor looks limits up by it, and
// parallelSlotLength tests it for the bus rule.
VehicleFootprint vehicleFootprint(int vehicleIndex) {
  const engine::VehicleSpec s = engine::VehicleLibrary::vehicleSpec(vehicleIndex);
  VehicleFootprint v;
  v.name = s.name;
  v.index = vehicleIndex;
  v.widthM = s.bodySizeM.x;
  v.lengthM = s.bodySizeM.z;
  v.centreZM = s.bodyCentreM.z;
  return v;
}

float BuiltHill::riseM() const { return upM * std::tan(rad(slopeDeg)); }

float BuiltHill::heightAt(float alongM) const {
  if (alongM <= 0 || alongM >= upM + topM + downM) return 0;
  if (alongM < upM) return alongM * std::tan(rad(slopeDeg));
  if (alongM <= upM + topM) return riseM();
  // The way down falls the same height over its own length.
  return std::max(0.0f, riseM() * (1 - (alongM - upM - topM) / downM));
}

Vec3 BuiltHill::linePoint() const {
  const Vec2 p = foot.position + forwardOf(foot.yawDeg) * lineM;
  return {p.x, heightAt(lineM), p.y};
}

// ---- building a layout for a vehicle -----------------------------------------------------------

namespace {

constexpr float kSideClearM = 0.3f;  // kerbs and walls stand this far outside the bay's lines
constexpr float kEndClearM = 0.3f;   // the end kerb or wall, behind the bay's far line
constexpr float kRunThickM = 0.3f;
constexpr float kMouthCutM = 0.6f;      // a reverse bay's side kerbs end this short of its mouth
constexpr float kMouthSetBackM = 0.9f;  // and the lane's kerbs start this far out from its sides

class Builder {
 public:
  Builder(const LevelLayout& l, const VehicleFootprint& v) : l_(l), v_(v) {}

  // Bay frame (metres) to world.
  Vec2 world(Vec2 uv) const {
    // uv.x runs to the bay's right and uv.y along its heading. For a bay at (10, 40) with yaw 90,
    // the point (1, 5) lands at (15, 39).
    return out.bay.place.position + rightOf(out.bay.place.yawDeg) * uv.x + forwardOf(out.bay.place.yawDeg) * uv.y;
  }

  // yawRel is added to the bay's own yaw. The zero default for `size` makes ObstacleSpec::size
  // fall back to the kind's standard size.
  void box(ObstacleKind kind, Vec2 uv, float yawRel, Vec3 size = {0, 0, 0}) {
    ObstacleSpec o;
    o.kind = kind;
    o.place = {world(uv), out.bay.place.yawDeg + yawRel};
    o.sizeM = size;
    out.obstacles.push_back(o);
  }

  // A wall or kerb from a to b (bay frame, metres); `inward` moves it off the line by half its
  // thickness to that side, so that its face stands on the line.
  void runBetween(ObstacleKind kind, Vec2 a, Vec2 b, Vec2 inward = {0, 0}) {
    const Vec2 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Runs under 5 cm are dropped without an error; a run whose ends coincide has no direction to
    // take a yaw from.
    if (len < 0.05f) return;
    // A variable named std does not disturb std::atan2 below, because name lookup before ::
    // ignores variables.
    const Vec3 std = obstacleDefaultSize(kind);
    // The arguments are x then y because yaw 0 points along y: a run from (0, 0) to (2, 0) gets
    // yaw 90.
    const float yawRel = std::atan2(d.x, d.y) * 180.0f / kPi;
    box(kind, (a + b) * 0.5f + inward * (kRunThickM * 0.5f), yawRel, {std.x, std.y, len});
  }

  // Parked vehicles as big as the driven one (a bus parks between buses).
  Vec3 parkedSize() const {
    // Vehicles over 6 m long get neighbours 2.8 m high, the others 1.45 m. Only the look and the
    // body change with this, not the footprint.
    const float h = v_.lengthM > 6 ? 2.8f : 1.45f;
    return {v_.widthM, h, v_.lengthM};
  }

  BuiltLevel out;
  std::string deckError;
  float W() const { return v_.widthM; }
  float L() const { return v_.lengthM; }

 private:
  const LevelLayout& l_;
  const VehicleFootprint& v_;
};

// Parallel slots as the driving test sizes them.
float parallelSlotLength(const VehicleFootprint& v) {
  // The caller adds the layout's length margin to this. A 4.4 m car gets 7.6 m, a 6 m truck 9 m,
  // and a 10 m vehicle named "bus" 14 m. The name is tested first, so a bus ignores the length
  // rules.
  if (v.name == "bus") return 1.5f * v.lengthM - 1.0f;
  if (v.lengthM < 5.0f) return 1.5f * v.lengthM + 1.0f;
  return 1.5f * v.lengthM;
}

// A deck under the bay: the ramp up to it, the parapet round it (open where the ramp arrives),
// and everything of the level inside its rectangle lifted onto it.
bool buildDeck(const DeckSpec& d, Builder& b, const VehicleFootprint& v) {
  const float L = v.lengthM;
  BuiltDeck deck;
  const Vec2 lo = glm::min(d.fromL, d.toL) * L, hi = glm::max(d.fromL, d.toL) * L;
  const Vec2 mid = (lo + hi) * 0.5f, size = hi - lo;
  deck.area = {{b.world(mid), b.out.bay.place.yawDeg}, size};
  deck.foot = {b.world(d.footL * L), b.out.bay.place.yawDeg + d.yawDeg};
  deck.widthM = v.widthM + d.marginM;
  deck.upM = d.upL * L;
  deck.heightM = deck.upM * std::tan(rad(d.slopeDeg));
  // The ramp runs along one of the deck's axes and ends on its edge.
  const float rel = std::fmod(std::fmod(d.yawDeg, 360.0f) + 360.0f, 360.0f);
  const int side = static_cast<int>(std::lround(rel / 90.0f)) % 4;  // 0 +v, 1 +u, 2 -v, 3 -u
  if (std::abs(rel - 90.0f * std::lround(rel / 90.0f)) > 0.5f) return b.deckError = "the ramp must run along the deck", false;
  const Vec2 dir = side == 0 ? Vec2(0, 1) : side == 1 ? Vec2(1, 0) : side == 2 ? Vec2(0, -1) : Vec2(-1, 0);
  const Vec2 top = d.footL * L + dir * deck.upM;
  const float edge = side == 0 ? lo.y : side == 1 ? lo.x : side == 2 ? hi.y : hi.x;
  const float topAlong = side % 2 == 0 ? top.y : top.x;
  const float across = side % 2 == 0 ? top.x : top.y;
  const float half = deck.widthM * 0.5f + kRunThickM;
  const float acrossLo = side % 2 == 0 ? lo.x : lo.y, acrossHi = side % 2 == 0 ? hi.x : hi.y;
  if (std::abs(topAlong - edge) > 0.05f || across - half < acrossLo || across + half > acrossHi)
    return b.deckError = "the ramp must arrive on the deck's edge, inside it", false;
  // Everything already laid out (the bay's own kerbs and neighbours) and inside the deck stands on it.
  auto inside = [&](Vec2 world) {
    const Vec2 rel2 = world - b.out.bay.place.position;
    const Vec2 uv{glm::dot(rel2, rightOf(b.out.bay.place.yawDeg)), glm::dot(rel2, forwardOf(b.out.bay.place.yawDeg))};
    return uv.x > lo.x && uv.x < hi.x && uv.y > lo.y && uv.y < hi.y;
  };
  if (!inside(b.out.bay.place.position)) return b.deckError = "the bay must lie on the deck", false;
  for (ObstacleSpec& o : b.out.obstacles)
    if (inside(o.place.position)) o.baseM = deck.heightM;
  // The parapet: a wall a metre high on every edge, open where the ramp arrives.
  const Vec2 c[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  const int rampEdge = side == 0 ? 0 : side == 1 ? 3 : side == 2 ? 2 : 1;  // edges c[k]..c[k+1]
  auto parapet = [&](Vec2 a, Vec2 e) {
    if (glm::length(e - a) < 0.1f) return;
    b.runBetween(ObstacleKind::Wall, a, e);
    ObstacleSpec& w = b.out.obstacles.back();
    w.sizeM.y = 1.1f;
    w.baseM = deck.heightM;
  };
  for (int k = 0; k < 4; ++k) {
    const Vec2 a = c[k], e = c[(k + 1) % 4];
    if (k != rampEdge) {
      parapet(a, e);
      continue;
    }
    // Open across the ramp's top, which lies on this edge.
    const Vec2 along = glm::normalize(e - a);
    parapet(a, top - along * half);
    parapet(top + along * half, e);
  }
  // The ramp's rails, on the ground beside it.
  const Vec2 alongW = forwardOf(deck.foot.yawDeg), acrossW = rightOf(deck.foot.yawDeg);
  for (float s : {-1.0f, 1.0f}) {
    ObstacleSpec rail;
    rail.kind = ObstacleKind::Wall;
    rail.place = {deck.foot.position + alongW * (deck.upM * 0.5f) + acrossW * (s * (deck.widthM * 0.5f + kRunThickM * 0.5f)), deck.foot.yawDeg};
    rail.sizeM = {kRunThickM, deck.heightM + 1.1f, deck.upM};
    b.out.obstacles.push_back(rail);
  }
  b.out.deck = deck;
  return true;
}

void surroundings(const LevelLayout& l, Builder& b) {
  const float B = b.out.bay.widthM, D = b.out.bay.lengthM, L = b.L();
  const float hb = B * 0.5f, hd = D * 0.5f;
  const float side = hb + kSideClearM;
  const float laneM = l.laneWidthL * L;
  const Vec3 parked = b.parkedSize();
  switch (l.bayKind) {
    case BayKind::Perpendicular:
    case BayKind::Angled: {
      // A row of bays: neighbours parked beside ours, a kerb at the head of each. Angled rows
      // step along the lane, which crosses the bays at `angleDeg`.
      // A bay backed into has its head kerb behind the parked vehicle.
      const float a = l.bayKind == BayKind::Angled ? std::clamp(l.angleDeg, 30.0f, 90.0f) : 90.0f;
      const float head = l.backIn && l.bayKind == BayKind::Perpendicular ? -1.0f : 1.0f;
      const Vec2 step{B, B * std::cos(rad(a)) / std::sin(rad(a))};
      for (int k = -1; k <= 1; ++k) {
        const Vec2 c = step * static_cast<float>(k);
        b.runBetween(ObstacleKind::Kerb, c + Vec2(-hb, head * (hd + kEndClearM)), c + Vec2(hb, head * (hd + kEndClearM)), {0, head});
        if (k != 0 && l.neighbours) b.box(ObstacleKind::ParkedCar, c, 0, parked);
      }
      break;
    }
    case BayKind::ReverseBay:
    case BayKind::Garage:
    case BayKind::LoadingDock: {
      const bool backIn = l.bayKind != BayKind::Garage || l.backIn;
      // The mouth is ahead of the parked vehicle when it backs in, behind it otherwise.
      const float mouth = backIn ? 1.0f : -1.0f;
      const ObstacleKind edge = l.bayKind == BayKind::ReverseBay ? ObstacleKind::Kerb : ObstacleKind::Wall;
      const float back = -mouth * (hd + kEndClearM);
      // The closed end: a kerb, a garage wall, or the dock (a wall or dock there is driven into
      // at a parking speed, or it is a crash).
      b.runBetween(edge, {-side - kRunThickM, back}, {side + kRunThickM, back}, {0, -mouth});
      if (edge == ObstacleKind::Wall) b.out.obstacles.back().endWall = true;
      // The sides: full length, or the dock's short bumpers.
      // A reverse bay's side kerbs end short of the mouth and the lane's kerbs start back from
      // it, as a lot's are cut back at a bay's corners: the rear corner of a vehicle that swings
      // in a little wide passes the corner instead of scraping it. The opening left between the
      // two is far narrower than any vehicle.
      const bool openCorners = l.bayKind == BayKind::ReverseBay;
      const float sideEnd = l.bayKind == BayKind::LoadingDock ? -mouth * hd * 0.2f
                            : openCorners                      ? mouth * (hd - kMouthCutM)
                                                               : mouth * hd;
      for (float s : {-1.0f, 1.0f}) b.runBetween(edge, {s * side, back}, {s * side, sideEnd}, {s, 0});
      if (l.bayKind == BayKind::Garage) break;
      if (l.bayKind == BayKind::LoadingDock)
        for (float s : {-1.0f, 1.0f}) b.box(ObstacleKind::Bollard, {s * (side + 0.4f), mouth * (hd + 0.3f)}, 0);
      // The approach lane in front of the mouth: kerbs along both of its edges.
      const float reach = std::max(3.0f * L, side + 2.0f * L);
      const float edgeV = mouth * (hd + (l.bayKind == BayKind::LoadingDock ? 0.6f : 0.0f));
      for (float s : {-1.0f, 1.0f})
        b.runBetween(ObstacleKind::Kerb, {s * (side + (l.bayKind == BayKind::LoadingDock ? 0.8f : openCorners ? kMouthSetBackM : 0.0f)), edgeV},
                     {s * reach, edgeV}, {0, -mouth});
      b.runBetween(ObstacleKind::Kerb, {-reach, mouth * (hd + laneM)}, {reach, mouth * (hd + laneM)}, {0, mouth});
      break;
    }
    case BayKind::Parallel: {
      // Along the pavement's kerb, between two parked vehicles; the lane on `laneSide`.
      const float s = static_cast<float>(l.laneSide);
      const float reach = hd + 2.5f * L;
      b.runBetween(ObstacleKind::Kerb, {-s * side, -reach}, {-s * side, reach}, {-s, 0});
      if (l.neighbours)
        // Parked a little off the slot's lines, as drivers leave them.
        for (float e : {-1.0f, 1.0f}) b.box(ObstacleKind::ParkedCar, {0, e * (hd + 0.3f + 0.12f * L + parked.z * 0.5f)}, 0, parked);
      break;
    }
    case BayKind::BusStop: {
      // A bay let into the pavement: the kerb steps back behind the bay and tapers out to the
      // road's kerb line before and after it.
      const float s = static_cast<float>(l.laneSide);
      const float taper = 0.6f * L;
      b.runBetween(ObstacleKind::Kerb, {-s * side, -hd}, {-s * side, hd}, {-s, 0});
      b.runBetween(ObstacleKind::Kerb, {-s * side, -hd}, {s * (hb - 0.2f), -hd - taper});
      b.runBetween(ObstacleKind::Kerb, {-s * side, hd}, {s * (hb - 0.2f), hd + taper});
      for (float e : {-1.0f, 1.0f})
        b.runBetween(ObstacleKind::Kerb, {s * (hb - 0.2f), e * (hd + taper + 0.2f)}, {s * (hb - 0.2f), e * (hd + taper + 2.5f * L)},
                     {-s, 0});
      break;
    }
  }
}

}  // namespace

// A limit given for the vehicle's name wins and is returned unscaled. Otherwise the general limit
// grows with length but does not shrink: 60 s stays 60 s up to 4.4 m and becomes 97 s at 8.8 m,
// since 2 to the power 0.7 is about 1.62.
float timeLimitFor(const LevelLayout& l, const VehicleFootprint& v) {
  for (const auto& [name, seconds] : l.timeLimitsByVehicle)
    if (name == v.name) return seconds;
  // Larger vehicles drive larger layouts, more slowly.
  return std::round(l.timeLimitSeconds * std::max(1.0f, std::pow(v.lengthM / 4.4f, 0.7f)));
}

float parSecondsFor(const LevelLayout& l, const VehicleFootprint& v) {
  float car = 0;
  for (const auto& [name, seconds] : l.parSecondsByVehicle) {
    if (name == v.name) return seconds;
    if (name == "car") car = seconds;
  }
  // A vehicle the file does not name drives the car's layout at its own size, as the limits do.
  return std::ceil(car * std::max(1.0f, std::pow(v.lengthM / 4.4f, 0.7f)));
}

namespace {

std::string fieldError(const std::string& field, const std::string& what) { return "field \"" + field + "\": " + what; }

}  // namespace

std::optional<BuiltLevel> buildLevel(const LevelLayout& l, const VehicleFootprint& v, const std::vector<ObstacleSpec>& extra,
                                     std::string* error) {
  auto fail = [error](const std::string& e) -> std::optional<BuiltLevel> {
    if (error) *error = e;
    return std::nullopt;
  };
  if (!(v.widthM > 0) || !(v.lengthM > 0)) return fail("the vehicle has no size");
  Builder b(l, v);
  BayRect& bay = b.out.bay;
  bay.place = l.bay;
  const bool alongKerb = l.bayKind == BayKind::Parallel;
  bay.widthM = v.widthM + l.marginM.x;
  bay.lengthM = alongKerb ? parallelSlotLength(v) + l.marginM.y : v.lengthM + l.marginM.y;
  if (bay.widthM < v.widthM + 0.2f || bay.lengthM < v.lengthM + 0.2f)
    return fail(fieldError("bay.margin", "leaves no room around the " + v.name));

  surroundings(l, b);
  const size_t surroundingCount = b.out.obstacles.size();
  const float L = v.lengthM;
  for (const FeatureSpec& f : l.features) {
    const int n = std::max(1, f.count);
    if ((f.kind == ObstacleKind::Wall || f.kind == ObstacleKind::Kerb) && f.run) {
      b.runBetween(f.kind, f.from * L, f.to * L);
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const float t = n == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
      const Vec2 p = f.run ? f.from + (f.to - f.from) * t : f.from;
      Vec3 size{0, 0, 0};
      if (f.kind == ObstacleKind::ParkedCar) size = b.parkedSize();
      b.box(f.kind, p * L, f.yawDeg, size);
    }
  }
  b.out.start = {b.world(l.startL.position * L), l.bay.yawDeg + l.startL.yawDeg};
  if (l.deck && !buildDeck(*l.deck, b, v)) return fail(fieldError("deck", b.deckError));
  if (l.hill) {
    const HillSpec& h = *l.hill;
    BuiltHill hill;
    hill.foot = {b.world(h.footL * L), l.bay.yawDeg + h.yawDeg};
    hill.widthM = v.widthM + h.marginM;
    hill.slopeDeg = h.slopeDeg;
    hill.upM = h.upL * L;
    hill.topM = h.topL * L;
    hill.downM = h.downL * L;
    hill.lineM = h.lineL * L;
    if (hill.lineM < v.lengthM + 0.2f || hill.lineM > hill.upM - 0.3f)
      return fail(fieldError("hill.line", "the stop line must lie on the way up, a vehicle length and more from its foot"));
    // The rails along both sides, from foot to foot, standing a metre over the top.
    const float total = hill.upM + hill.topM + hill.downM;
    const Vec2 along = forwardOf(hill.foot.yawDeg), across = rightOf(hill.foot.yawDeg);
    for (float s : {-1.0f, 1.0f}) {
      ObstacleSpec rail;
      rail.kind = ObstacleKind::Wall;
      rail.place = {hill.foot.position + along * (total * 0.5f) + across * (s * (hill.widthM * 0.5f + kRunThickM * 0.5f)), hill.foot.yawDeg};
      rail.sizeM = {kRunThickM, hill.riseM() + 1.0f, total};
      b.out.obstacles.push_back(rail);
    }
    b.out.hill = hill;
  }
  for (const TrafficSpec& t : l.traffic) {
    TrafficRoute r;
    for (const Vec2& p : t.loopL) r.points.push_back(b.world(p * L));
    r.speedKmh = t.speedKmh;
    r.sizeM = b.parkedSize();
    r.startM = t.startShare * TrafficCar::RouteLength(r.points);
    b.out.traffic.push_back(std::move(r));
  }

  // Everything must come out as real numbers in the float range.
  auto finite = [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < 1e5f && std::abs(p.y) < 1e5f; };
  if (!finite(b.out.start.position) || !std::isfinite(b.out.start.yawDeg)) return fail(fieldError("start", "lies out of range"));
  for (size_t i = 0; i < b.out.obstacles.size(); ++i)
    if (!finite(b.out.obstacles[i].place.position) || !std::isfinite(b.out.obstacles[i].size().z))
      return fail(fieldError("features", "obstacle " + std::to_string(i) + " lies out of range"));

  const Quad bayQuad = corners(bay.place.position, bay.place.yawDeg, bay.widthM, bay.lengthM);
  const VehicleFootprint& fp = v;
  const Quad startQuad = corners(b.out.start.position + forwardOf(b.out.start.yawDeg) * fp.centreZM, b.out.start.yawDeg, fp.widthM,
                                 fp.lengthM);
  auto describe = [&](size_t i, bool road) {
    const ObstacleSpec& o = road ? extra[i] : b.out.obstacles[i];
    std::string where = road ? "road obstacle " + std::to_string(i)
                             : (i < surroundingCount ? "the bay's own " : "feature obstacle ") +
                                   std::to_string(i < surroundingCount ? i : i - surroundingCount);
    return std::string("a ") + obstacleKindName(o.kind) + " (" + where + ")";
  };
  for (int road = 0; road < 2; ++road) {
    const std::vector<ObstacleSpec>& list = road ? extra : b.out.obstacles;
    for (size_t i = 0; i < list.size(); ++i) {
      const Quad q = footprintOf(list[i]);
      if (overlaps(q, bayQuad)) return fail(fieldError("bay", "the bay overlaps " + describe(i, road)));
      if (overlaps(q, startQuad, 0.0f)) return fail(fieldError("start", "the start is inside " + describe(i, road)));
    }
  }
  if (overlaps(startQuad, bayQuad, 0.0f)) return fail(fieldError("start", "the start is on the bay"));
  if (const auto& h = b.out.hill) {
    const float total = h->upM + h->topM + h->downM;
    const Quad hillQuad = corners(h->foot.position + forwardOf(h->foot.yawDeg) * (total * 0.5f), h->foot.yawDeg, h->widthM, total);
    if (overlaps(hillQuad, bayQuad)) return fail(fieldError("hill", "the hill overlaps the bay"));
    if (overlaps(hillQuad, startQuad, 0.0f)) return fail(fieldError("hill", "the start is on the hill"));
    for (int road = 0; road < 2; ++road) {
      const std::vector<ObstacleSpec>& list = road ? extra : b.out.obstacles;
      // Its own two rails (the last two of the level's obstacles) stand beside it.
      const size_t own = road ? 0 : 2;
      for (size_t i = 0; i + own < list.size(); ++i)
        if (overlaps(footprintOf(list[i]), hillQuad)) return fail(fieldError("hill", "the hill runs into " + describe(i, road)));
    }
  }
  // A traffic car's whole way round keeps off the bay, the start and every obstacle.
  for (size_t k = 0; k < b.out.traffic.size(); ++k) {
    const TrafficRoute& r = b.out.traffic[k];
    const std::string field = "traffic " + std::to_string(k) + ".loop";
    const float total = TrafficCar::RouteLength(r.points);
    if (!(total > 0) || !std::isfinite(total) || total > 1e4f) return fail(fieldError(field, "must be a loop of some length"));
    for (float d = 0; d < total; d += 0.25f) {
      const Quad carQuad = corners(TrafficCar::PointAt(r.points, d), TrafficCar::YawAt(r.points, d, r.sizeM.z), r.sizeM.x, r.sizeM.z);
      if (overlaps(carQuad, bayQuad)) return fail(fieldError(field, "the traffic car's way crosses the bay"));
      if (overlaps(carQuad, startQuad, 0.0f)) return fail(fieldError(field, "the traffic car's way crosses the start"));
      for (int road = 0; road < 2; ++road) {
        const std::vector<ObstacleSpec>& list = road ? extra : b.out.obstacles;
        for (size_t i = 0; i < list.size(); ++i)
          if (overlaps(carQuad, footprintOf(list[i]))) return fail(fieldError(field, "the traffic car's way runs into " + describe(i, road)));
      }
    }
  }
  return b.out;
}

// ---- reading the file ----------------------------------------------------------------------------

namespace {

using nlohmann::json;

// The plausible ranges of the file's numbers.
constexpr float kMaxWorldM = 5000;      // any world position or size, metres from the origin
constexpr float kMaxBayFrameL = 50;     // positions in a bay's frame, vehicle lengths
constexpr float kMaxYawDeg = 720;
constexpr float kMaxSeconds = 3600;     // time limits
constexpr size_t kMaxListEntries = 300;  // entries of any list (slabs, obstacles, stones, features)
constexpr size_t kMaxLevelObjects = 1000;  // obstacles one level's features make
constexpr size_t kMaxVehicleEntries = 64;  // entries by vehicle name
constexpr float kMaxDifficulty = 1e4f;

std::string numberText(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Collects the first problem; every reader returns a default once one is found.
class Reader {
 public:
  // The source name is kept as a view, so the caller's text must outlive the reader.
  explicit Reader(std::string_view source) : source_(source) {}

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  // Later problems are ignored, because after the first one readers hand back defaults that could
  // cause misleading follow-up errors. A message reads like "levels.json: level 3: field ...".
  void fail(const std::string& where, const std::string& what) {
    if (!failed()) error_ = std::string(source_) + ": " + where + ": " + what;
  }

  // Returns a pointer into the document, valid only while that document lives. Null means either a
  // recorded failure or an optional field that is absent; something other than an object is a
  // failure even for an optional field.
  const json* member(const json& o, const std::string& where, const char* name, bool required = true) {
    if (!o.is_object()) {
      fail(where, "must be an object");
      return nullptr;
    }
    auto it = o.find(name);
    if (it == o.end()) {
      if (required) fail(where, std::string("field \"") + name + "\" is missing");
      return nullptr;
    }
    return &*it;
  }

  // A JSON number as the float the game keeps: refused when it is not finite once narrowed.
  static std::optional<float> asFloat(const json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    // Tested before the cast, since converting a double beyond the float range is undefined. 1e39
    // is finite as a double but stops here.
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(FLT_MAX)) return std::nullopt;
    const float f = static_cast<float>(d);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
  }

  // `name` is the key to look up and `field` the path shown in messages, such as "lane" and
  // "bay.lane". An optional field may be absent, but if it is present with a wrong value it still
  // fails.
  float number(const json& o, const std::string& where, const std::string& field, const char* name, float fallback,
               bool required = true) {
    const json* v = member(o, where, name, required);
    if (!v) return fallback;
    auto f = asFloat(*v);
    if (!f) {
      fail(where, "field \"" + field + "\" must be a finite number in the float range");
      return fallback;
    }
    return *f;
  }

  // A number of the file must lie in its plausible range: a layout is a few hundred metres
  // across and a level has tens of obstacles, not tens of thousands.
  float ranged(float v, const std::string& where, const std::string& field, float lo, float hi) {
    if (!failed() && (v < lo || v > hi))
      fail(where, "field \"" + field + "\" must be between " + numberText(lo) + " and " + numberText(hi) + " (it is " +
                      numberText(v) + ")");
    return v;
  }
  Vec2 rangedPair(Vec2 v, const std::string& where, const std::string& field, float maxAbs) {
    if (!failed() && (std::abs(v.x) > maxAbs || std::abs(v.y) > maxAbs))
      fail(where, "field \"" + field + "\" must lie within " + numberText(maxAbs) + " of 0 on each axis (it is [" +
                      numberText(v.x) + ", " + numberText(v.y) + "])");
    return v;
  }
  void rangedCount(size_t n, const std::string& where, const std::string& field, size_t most) {
    if (!failed() && n > most)
      fail(where, "field \"" + field + "\" may hold at most " + std::to_string(most) + " entries (it holds " + std::to_string(n) + ")");
  }

  std::optional<Vec2> pair(const json& v, const std::string& where, const std::string& field) {
    std::optional<float> a, b;
    if (v.is_array() && v.size() == 2) a = asFloat(v[0]), b = asFloat(v[1]);
    if (!a || !b) {
      fail(where, "field \"" + field + "\" must be [x, z] of finite numbers in the float range");
      return std::nullopt;
    }
    return Vec2(*a, *b);
  }

  std::optional<Vec2> pairField(const json& o, const std::string& where, const std::string& prefix, const char* name,
                                bool required = true) {
    // Looks the field up as optional even when it is required, so that the message for a missing
    // one can show the full path, such as "bay.margin".
    const json* v = member(o, where, name, false);
    if (!v) {
      if (required && o.is_object()) fail(where, "field \"" + prefix + name + "\" is missing");
      return std::nullopt;
    }
    return pair(*v, where, prefix + name);
  }

  // `maxAbs`: how far from 0 the position may lie (metres, or vehicle lengths in a bay's frame).
  GroundPlacement placement(const json& o, const std::string& where, const std::string& prefix, float maxAbs = kMaxWorldM) {
    GroundPlacement p;
    if (!o.is_object()) {
      fail(where, prefix.empty() ? "must be an object" : "field \"" + prefix + "\" must be an object");
      return p;
    }
    const std::string dot = prefix.empty() ? "" : prefix + ".";
    if (auto v = pairField(o, where, dot, "position")) p.position = rangedPair(*v, where, dot + "position", maxAbs);
    p.yawDeg = ranged(number(o, where, dot + "yaw", "yaw", 0, false), where, dot + "yaw", -kMaxYawDeg, kMaxYawDeg);
    return p;
  }

  GroundSlab slab(const json& o, const std::string& where) {
    GroundSlab s;
    s.place = placement(o, where, "");
    if (auto v = pairField(o, where, "", "size")) {
      if (v->x <= 0 || v->y <= 0) fail(where, "field \"size\" must be positive");
      s.sizeM = rangedPair(*v, where, "size", kMaxWorldM);
    }
    return s;
  }

  // Nothing is returned for a missing or an unknown kind, and both are recorded as failures, so
  // callers can simply leave their default in place.
  std::optional<ObstacleKind> kind(const json& o, const std::string& where) {
    const json* k = member(o, where, "kind");
    if (!k) return std::nullopt;
    auto kind = obstacleKindNamed(k->is_string() ? k->get<std::string>() : "");
    if (!kind) fail(where, "field \"kind\" must be one of cone, barrier, bollard, parked_car, wall, kerb");
    return kind;
  }

  // The road layout's obstacles: world metres.
  ObstacleSpec obstacle(const json& o, const std::string& where) {
    ObstacleSpec ob;
    ob.place = placement(o, where, "");
    if (auto k = kind(o, where)) ob.kind = *k;
    if (const json* len = member(o, where, "length", false)) {
      auto f = asFloat(*len);
      if (!f || *f <= 0) fail(where, "field \"length\" must be a positive number");
      else {
        ob.sizeM = obstacleDefaultSize(ob.kind);
        ob.sizeM.z = ranged(*f, where, "length", 0, kMaxWorldM);
      }
    }
    return ob;
  }

  // A level's obstacle: the bay's frame, vehicle lengths.
  FeatureSpec feature(const json& o, const std::string& where) {
    FeatureSpec f;
    if (auto k = kind(o, where)) f.kind = *k;
    if (!o.is_object()) return f;
    if (o.contains("from") || o.contains("to")) {
      f.run = true;
      if (auto v = pairField(o, where, "", "from")) f.from = rangedPair(*v, where, "from", kMaxBayFrameL);
      if (auto v = pairField(o, where, "", "to")) f.to = rangedPair(*v, where, "to", kMaxBayFrameL);
      // Judged as read, before it becomes a whole number: 1e30 has no int.
      const float count = number(o, where, "count", "count", 1, f.kind != ObstacleKind::Wall && f.kind != ObstacleKind::Kerb);
      if (!failed() && (count < 1 || count > 200)) fail(where, "field \"count\" must be 1..200");
      f.count = failed() ? 1 : static_cast<int>(count);
    } else if (auto v = pairField(o, where, "", "position")) {
      f.from = rangedPair(*v, where, "position", kMaxBayFrameL);
    }
    f.yawDeg = ranged(number(o, where, "yaw", "yaw", 0, false), where, "yaw", -kMaxYawDeg, kMaxYawDeg);
    return f;
  }

  // A traffic car: its loop (bay frame, vehicle lengths), pace and starting share.
  TrafficSpec trafficCar(const json& o, const std::string& where) {
    TrafficSpec t;
    if (!o.is_object()) {
      fail(where, "must be an object");
      return t;
    }
    t.loopL = list<Vec2>(o, where, "loop", [this](const json& p, const std::string& w) { return rangedPair(pair(p, w, "loop").value_or(Vec2(0, 0)), w, "loop", kMaxBayFrameL); });
    if (!failed() && (t.loopL.size() < 3 || t.loopL.size() > 64)) fail(where, "field \"loop\" must list 3..64 points");
    t.speedKmh = number(o, where, "speedKmh", "speedKmh", t.speedKmh, false);
    if (!failed() && !(t.speedKmh >= 1 && t.speedKmh <= 15)) fail(where, "field \"speedKmh\" must be 1..15");
    t.startShare = number(o, where, "start", "start", 0, false);
    if (!failed() && !(t.startShare >= 0 && t.startShare < 1)) fail(where, "field \"start\" must be at least 0 and below 1");
    return t;
  }

  // A hill start on the way (bay frame, vehicle lengths).
  HillSpec hill(const json& o, const std::string& where) {
    HillSpec h;
    if (!o.is_object()) {
      fail(where, "field \"hill\" must be an object");
      return h;
    }
    if (auto v = pairField(o, where, "hill.", "foot")) h.footL = rangedPair(*v, where, "hill.foot", kMaxBayFrameL);
    h.yawDeg = ranged(number(o, where, "hill.yaw", "yaw", 0, false), where, "hill.yaw", -kMaxYawDeg, kMaxYawDeg);
    h.marginM = ranged(number(o, where, "hill.margin", "margin", h.marginM, false), where, "hill.margin", 0.4f, 6);
    h.slopeDeg = ranged(number(o, where, "hill.slope", "slope", h.slopeDeg, false), where, "hill.slope", 3, 12);
    h.upL = ranged(number(o, where, "hill.up", "up", h.upL, false), where, "hill.up", 1.1f, 5);
    h.topL = ranged(number(o, where, "hill.top", "top", h.topL, false), where, "hill.top", 0.2f, 5);
    h.downL = ranged(number(o, where, "hill.down", "down", h.downL, false), where, "hill.down", 0.5f, 5);
    h.lineL = ranged(number(o, where, "hill.line", "line", h.lineL, false), where, "hill.line", 1, 5);
    return h;
  }

  // An upper deck under the bay and its ramp (bay frame, vehicle lengths).
  DeckSpec deck(const json& o, const std::string& where) {
    DeckSpec d;
    if (!o.is_object()) {
      fail(where, "field \"deck\" must be an object");
      return d;
    }
    if (auto v = pairField(o, where, "deck.", "from")) d.fromL = rangedPair(*v, where, "deck.from", kMaxBayFrameL);
    if (auto v = pairField(o, where, "deck.", "to")) d.toL = rangedPair(*v, where, "deck.to", kMaxBayFrameL);
    if (auto v = pairField(o, where, "deck.", "foot")) d.footL = rangedPair(*v, where, "deck.foot", kMaxBayFrameL);
    d.yawDeg = ranged(number(o, where, "deck.yaw", "yaw", 0, false), where, "deck.yaw", -kMaxYawDeg, kMaxYawDeg);
    d.marginM = ranged(number(o, where, "deck.margin", "margin", d.marginM, false), where, "deck.margin", 0.4f, 6);
    d.slopeDeg = ranged(number(o, where, "deck.slope", "slope", d.slopeDeg, false), where, "deck.slope", 3, 12);
    d.upL = ranged(number(o, where, "deck.up", "up", d.upL, false), where, "deck.up", 1.1f, 5);
    if (!failed() && (std::abs(d.toL.x - d.fromL.x) < 1 || std::abs(d.toL.y - d.fromL.y) < 1))
      fail(where, "field \"deck\" must be at least a vehicle length each way");
    return d;
  }

  LevelLayout level(const json& o, const std::string& where) {
    LevelLayout l;
    auto text = [&](const char* name) {
      const json* v = member(o, where, name);
      if (v && (!v->is_string() || v->get<std::string>().empty())) fail(where, std::string("field \"") + name + "\" must be a text");
      return v && v->is_string() ? v->get<std::string>() : std::string();
    };
    l.title = text("title");
    l.hint = text("hint");
    if (const json* bay = member(o, where, "bay")) {
      l.bay = placement(*bay, where, "bay");
      if (const json* k = member(*bay, where, "kind", false)) {
        auto kind = bayKindNamed(k->is_string() ? k->get<std::string>() : "");
        if (!kind)
          fail(where, "field \"bay.kind\" must be one of perpendicular, reverse_bay, parallel, angled, garage, loading_dock, bus_stop");
        else l.bayKind = *kind;
      } else if (!failed()) {
        fail(where, "field \"bay.kind\" is missing");
      }
      if (auto m = pairField(*bay, where, "bay.", "margin", false)) {
        l.marginM = *m;
        ranged(m->x, where, "bay.margin", 0, 10);
        ranged(m->y, where, "bay.margin", 0, 10);
      }
      l.laneWidthL = ranged(number(*bay, where, "bay.lane", "lane", l.laneWidthL, false), where, "bay.lane", 0.5f, 20);
      l.angleDeg = ranged(number(*bay, where, "bay.angle", "angle", l.angleDeg, false), where, "bay.angle", 30, 90);
      if (const json* s = member(*bay, where, "side", false)) {
        if (*s == "left") l.laneSide = -1;
        else if (*s == "right") l.laneSide = 1;
        else fail(where, "field \"bay.side\" must be left or right");
      }
      if (const json* n = member(*bay, where, "neighbours", false)) {
        if (!n->is_boolean()) fail(where, "field \"bay.neighbours\" must be true or false");
        else l.neighbours = n->get<bool>();
      }
    }
    if (const json* start = member(o, where, "start")) l.startL = placement(*start, where, "start", kMaxBayFrameL);
    l.timeLimitSeconds = number(o, where, "timeLimitSeconds", "timeLimitSeconds", 60);
    if (!failed() && l.timeLimitSeconds <= 0) fail(where, "field \"timeLimitSeconds\" must be positive");
    ranged(l.timeLimitSeconds, where, "timeLimitSeconds", 1, kMaxSeconds);
    l.timeLimitsByVehicle = byVehicle(o, where, "timeLimitsByVehicle");
    l.parSecondsByVehicle = byVehicle(o, where, "parSecondsByVehicle");
    l.difficulty = number(o, where, "difficulty", "difficulty", 0, false);
    if (!failed() && l.difficulty < 0) fail(where, "field \"difficulty\" must not be negative");
    ranged(l.difficulty, where, "difficulty", 0, kMaxDifficulty);
    l.backIn = l.bayKind == BayKind::ReverseBay || l.bayKind == BayKind::LoadingDock;
    l.bothWays = l.bayKind == BayKind::Perpendicular;
    if (const json* bay = member(o, where, "bay", false); bay && bay->is_object())
      if (const json* e = member(*bay, where, "entry", false)) {
        l.bothWays = false;
        if (*e == "forward" && !l.backIn) l.backIn = false;
        else if (*e == "reverse" && (l.bayKind == BayKind::Perpendicular || l.bayKind == BayKind::Garage || l.backIn)) l.backIn = true;
        else fail(where, "field \"bay.entry\" must be forward or reverse (reverse bays and docks are backed into)");
      }
    l.needsReverse = l.backIn;
    if (const json* r = member(o, where, "needsReverse", false)) {
      if (!r->is_boolean()) fail(where, "field \"needsReverse\" must be true or false");
      else l.needsReverse = r->get<bool>();
    }
    l.holdSeconds = number(o, where, "holdSeconds", "holdSeconds", holdDefault, false);
    if (!failed() && !(l.holdSeconds >= 0 && l.holdSeconds <= 30)) fail(where, "field \"holdSeconds\" must be 0..30 seconds");
    l.features = list<FeatureSpec>(o, where, "features", [this](const json& f, const std::string& w) { return feature(f, w); }, false);
    l.traffic = list<TrafficSpec>(o, where, "traffic", [this](const json& t, const std::string& w) { return trafficCar(t, w); }, false);
    if (const json* h = member(o, where, "hill", false)) l.hill = hill(*h, where);
    if (const json* d = member(o, where, "deck", false)) l.deck = deck(*d, where);
    if (!failed() && l.traffic.size() > 4) fail(where, "field \"traffic\" holds at most 4 cars");
    size_t objects = 0;
    for (const FeatureSpec& f : l.features) objects += static_cast<size_t>(std::max(1, f.count));
    if (!failed() && objects > kMaxLevelObjects)
      fail(where, "field \"features\" makes " + std::to_string(objects) + " obstacles, more than the " +
                      std::to_string(kMaxLevelObjects) + " a level may have");
    return l;
  }

  // An object of positive seconds by vehicle name.
  std::vector<std::pair<std::string, float>> byVehicle(const json& o, const std::string& where, const std::string& name) {
    std::vector<std::pair<std::string, float>> out;
    const json* by = member(o, where, name.c_str(), false);
    if (!by) return out;
    if (!by->is_object()) {
      fail(where, "field \"" + name + "\" must be an object");
      return out;
    }
    rangedCount(by->size(), where, name, kMaxVehicleEntries);
    for (auto it = by->begin(); it != by->end() && !failed(); ++it) {
      const float t = number(*by, where, name + "." + it.key(), it.key().c_str(), 0);
      if (!failed() && t <= 0) fail(where, "field \"" + name + "." + it.key() + "\" must be positive");
      ranged(t, where, name + "." + it.key(), 1, kMaxSeconds);
      out.emplace_back(it.key(), t);
    }
    return out;
  }

  template <class T, class F>
  std::vector<T> list(const json& o, const std::string& where, const char* name, F each, bool required = true,
                      size_t most = kMaxListEntries) {
    std::vector<T> out;
    const json* v = member(o, where, name, required);
    if (!v) return out;
    if (!v->is_array()) {
      fail(where, std::string("field \"") + name + "\" must be an array");
      return out;
    }
    rangedCount(v->size(), where, name, most);
    for (size_t i = 0; i < v->size() && !failed(); ++i)
      out.push_back(each((*v)[i], where + ": " + name + " " + std::to_string(i)));
    return out;
  }

  float holdDefault = 1.0f;  // the file's holdSeconds, for levels that set none

 private:
  std::string_view source_;
  std::string error_;
};

}  // namespace

// Indices count from 0. Levels 0 to 4, 10 to 14 and 20 to 24 use the first layout, and 25 onwards
// stays on the second.
bool LevelContent::usesSecondLayout(int L) { return (L >= 5 && L <= 9) || (L >= 15 && L <= 19) || L >= 25; }

const std::vector<ObstacleSpec>& LevelContent::roadObstacles(int levelIndex) const {
  // A static empty list, because the function returns a reference that must outlive the call.
  static const std::vector<ObstacleSpec> none;
  return usesSecondLayout(levelIndex) ? track2Obstacles : none;
}

LevelContent parseLevelContent(std::string_view jsonText, std::string_view sourceName, const std::vector<VehicleFootprint>& vehicles) {
  LevelContent c;
  json root = json::parse(jsonText, nullptr, false);
  Reader r(sourceName);
  if (root.is_discarded()) {
    c.error = std::string(sourceName) + ": not valid JSON";
    return c;
  }
  if (!root.is_object()) {
    c.error = std::string(sourceName) + ": must be an object";
    return c;
  }
  auto slab = [&r](const json& o, const std::string& where) { return r.slab(o, where); };
  auto obstacle = [&r](const json& o, const std::string& where) { return r.obstacle(o, where); };
  auto point = [&r](const json& o, const std::string& where) {
    return r.rangedPair(r.pair(o, where, "position").value_or(Vec2(0, 0)), where, "position", kMaxWorldM);
  };

  if (const json* tracks = r.member(root, "file", "tracks")) {
    c.track1 = r.list<GroundSlab>(*tracks, "tracks", "track1", slab);
    c.track2 = r.list<GroundSlab>(*tracks, "tracks", "track2", slab);
    c.track2Obstacles = r.list<ObstacleSpec>(*tracks, "tracks", "track2Obstacles", obstacle);
  }
  c.crashZones = r.list<GroundSlab>(root, "file", "crashZones", slab, false);
  c.stones = r.list<Vec2>(root, "file", "stones", point, false);
  c.stonePiles = r.list<Vec2>(root, "file", "stonePiles", point, false);
  if (const json* free = r.member(root, "file", "freeDriving")) {
    if (const json* spawn = r.member(*free, "freeDriving", "spawn")) c.freeSpawn = r.placement(*spawn, "freeDriving", "spawn");
    if (const json* goal = r.member(*free, "freeDriving", "goal")) c.freeGoal = r.placement(*goal, "freeDriving", "goal");
  }
  r.holdDefault = r.number(root, "file", "holdSeconds", "holdSeconds", 1.0f, false);
  if (!r.failed() && !(r.holdDefault >= 0 && r.holdDefault <= 30)) r.fail("file", "field \"holdSeconds\" must be 0..30 seconds");
  const json* levels = r.member(root, "file", "levels");
  if (levels && levels->is_array() && levels->size() > static_cast<size_t>(LevelContent::kLevelCount)) {
    r.fail("file", "field \"levels\" must list " + std::to_string(LevelContent::kLevelCount) + " levels, it has " +
                       std::to_string(levels->size()));
  } else if (levels && levels->is_array()) {
    for (size_t i = 0; i < levels->size() && !r.failed(); ++i) c.levels.push_back(r.level((*levels)[i], "level " + std::to_string(i)));
  } else if (levels) {
    r.fail("file", "field \"levels\" must be an array");
  }
  if (!r.failed() && c.levels.size() != LevelContent::kLevelCount)
    r.fail("file", "field \"levels\" must list " + std::to_string(LevelContent::kLevelCount) + " levels, it has " +
                       std::to_string(c.levels.size()));
  for (size_t i = 0; i < c.levels.size() && !r.failed(); ++i)
    for (const VehicleFootprint& v : vehicles) {
      std::string why;
      if (!buildLevel(c.levels[i], v, c.roadObstacles(static_cast<int>(i)), &why)) {
        r.fail("level " + std::to_string(i), "cannot be built for vehicle " + std::to_string(v.index) + " (" + v.name + "): " + why);
        break;
      }
    }
  c.error = r.error();
  return c;
}

std::optional<LevelLayout> parseLevelLayout(std::string_view jsonText, std::string_view sourceName,
                                            const std::vector<VehicleFootprint>& vehicles, std::string* error) {
  auto fail = [&](const std::string& e) -> std::optional<LevelLayout> {
    if (error) *error = e;
    return std::nullopt;
  };
  json root = json::parse(jsonText, nullptr, false);
  if (root.is_discarded()) return fail(std::string(sourceName) + ": not valid JSON");
  if (!root.is_object()) return fail(std::string(sourceName) + ": must be an object");
  Reader r(sourceName);
  LevelLayout l = r.level(root, "level");
  if (r.failed()) return fail(r.error());
  for (const VehicleFootprint& v : vehicles) {
    std::string why;
    // A level of its own plays on the first road, which has no obstacles of its own.
    if (!buildLevel(l, v, {}, &why))
      return fail(std::string(sourceName) + ": level: cannot be built for vehicle " + std::to_string(v.index) + " (" + v.name + "): " + why);
  }
  return l;
}

namespace {

// Millimetres and tenths of a degree are as fine as a layout is ever written.
double mm(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }
double tenth(float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; }
json pairJson(Vec2 p) { return json::array({mm(p.x), mm(p.y)}); }

}  // namespace

std::string levelLayoutJson(const LevelLayout& l) {
  // nlohmann's object keeps its keys sorted, so the text is the same for the same layout.
  // Values the reader takes by default are left out.
  const LevelLayout defaults;
  json bay{{"kind", bayKindName(l.bayKind)}, {"position", pairJson(l.bay.position)}};
  if (l.bay.yawDeg != 0) bay["yaw"] = tenth(l.bay.yawDeg);
  if (l.marginM != defaults.marginM) bay["margin"] = pairJson(l.marginM);
  if (l.laneWidthL != defaults.laneWidthL) bay["lane"] = mm(l.laneWidthL);
  if (!l.neighbours) bay["neighbours"] = false;
  if (l.bayKind == BayKind::Parallel || l.bayKind == BayKind::BusStop) bay["side"] = l.laneSide > 0 ? "right" : "left";
  if (l.bayKind == BayKind::Angled) bay["angle"] = tenth(l.angleDeg);
  if (l.backIn && (l.bayKind == BayKind::Perpendicular || l.bayKind == BayKind::Garage)) bay["entry"] = "reverse";
  json features = json::array();
  for (const FeatureSpec& f : l.features) {
    json o{{"kind", obstacleKindName(f.kind)}};
    if (f.run) {
      o["from"] = pairJson(f.from);
      o["to"] = pairJson(f.to);
      if (f.kind != ObstacleKind::Wall && f.kind != ObstacleKind::Kerb) o["count"] = std::max(1, f.count);
    } else {
      o["position"] = pairJson(f.from);
    }
    if (f.yawDeg != 0) o["yaw"] = tenth(f.yawDeg);
    features.push_back(std::move(o));
  }
  json root{{"title", l.title},
            {"hint", l.hint},
            {"bay", std::move(bay)},
            {"start", {{"position", pairJson(l.startL.position)}, {"yaw", tenth(l.startL.yawDeg)}}},
            {"timeLimitSeconds", tenth(l.timeLimitSeconds)},
            {"needsReverse", l.needsReverse}};
  if (!features.empty()) root["features"] = std::move(features);
  if (const auto& d = l.deck)
    root["deck"] = {{"from", pairJson(d->fromL)}, {"to", pairJson(d->toL)}, {"foot", pairJson(d->footL)}, {"yaw", tenth(d->yawDeg)},
                    {"margin", mm(d->marginM)},  {"slope", tenth(d->slopeDeg)}, {"up", mm(d->upL)}};
  if (const auto& h = l.hill)
    root["hill"] = {{"foot", pairJson(h->footL)}, {"yaw", tenth(h->yawDeg)}, {"margin", mm(h->marginM)}, {"slope", tenth(h->slopeDeg)},
                    {"up", mm(h->upL)},          {"top", mm(h->topL)},        {"down", mm(h->downL)},    {"line", mm(h->lineL)}};
  auto byVehicle = [&root](const char* key, const std::vector<std::pair<std::string, float>>& list) {
    if (list.empty()) return;
    json by = json::object();
    for (const auto& [name, seconds] : list) by[name] = tenth(seconds);
    root[key] = std::move(by);
  };
  byVehicle("timeLimitsByVehicle", l.timeLimitsByVehicle);
  byVehicle("parSecondsByVehicle", l.parSecondsByVehicle);
  if (l.difficulty > 0) root["difficulty"] = tenth(l.difficulty);
  return root.dump();
}

// LevelLibrary::built relies on this layout fitting each vehicle, so changes to it need checking
// against the longest and widest ones.
LevelContent fallbackLevelContent() {
  LevelContent c;
  // Centred at 60 and 180 m long, the road covers -30 to 150, which takes in the bay at 40, the
  // free spawn at -12 and the goal at 120.
  c.track1.push_back({{{0, 60}, 0}, {14, 180}});
  c.track2 = c.track1;
  c.freeSpawn = {{0, -12}, 0};
  c.freeGoal = {{0, 120}, 0};
  LevelLayout l;
  l.title = "停车入位";
  l.hint = "向前开进车位";
  l.bayKind = BayKind::Perpendicular;
  l.bay = {{0, 40}, 0};
  l.marginM = {1.6f, 1.6f};
  l.neighbours = false;
  l.startL = {{0, -2.6f}, 0};
  l.timeLimitSeconds = 90;
  c.levels.assign(LevelContent::kLevelCount, l);
  return c;
}

// ---- the library ----------------------------------------------------------------------------

namespace {

struct Library {
  LevelContent content;
  std::string error;
  int customIndex = -1;
  LevelContent patched;  // the content with the custom layout in its place
};

// A vehicle that not even the plain road can be built for (its data passed its own checks, but
// no layout holds it) would refuse every file and then the fallback too: it is given the
// built-in vehicle data first, so that the file is judged against vehicles that can drive.
void standInForUnbuildableVehicles() {
  const LevelContent plain = fallbackLevelContent();
  for (const VehicleFootprint& v : LevelLibrary::allVehicles()) {
    std::string why;
    if (!buildLevel(plain.levels[0], v, {}, &why))
      engine::VehicleLibrary::standInFor(v.index, "no level, not even the plain road, can be built for it (" + why + ")");
  }
}

bool readInto(Library& l, const std::filesystem::path& path) {
  standInForUnbuildableVehicles();
  const std::optional<std::string> text = engine::readContentFile(path);
  if (!text) {
    l.error = path.string() + ": cannot be read";
  } else {
    LevelContent c = parseLevelContent(*text, path.filename().string(), LevelLibrary::allVehicles());
    if (c.ok()) {
      l.content = std::move(c);
      l.error.clear();
      return true;
    }
    l.error = c.error + " (file " + path.string() + ")";
  }
  engine::Log::error("level layouts refused, every level is a straight road to a bay: " + l.error);
  l.content = fallbackLevelContent();
  return false;
}

engine::ContentLibrary<Library>& lib() {
  static engine::ContentLibrary<Library> l("levels.json", readInto);
  return l;
}

}  // namespace

std::filesystem::path LevelLibrary::defaultPath() { return lib().defaultPath(); }

const LevelContent& LevelLibrary::content() {
  const Library& l = lib().loaded();
  return l.customIndex >= 0 ? l.patched : l.content;
}

bool LevelLibrary::setCustom(int levelIndex, const LevelLayout& layout, std::string* error) {
  if (levelIndex < 0 || levelIndex >= LevelContent::kLevelCount) {
    if (error) *error = "there is no level " + std::to_string(levelIndex);
    return false;
  }
  const LevelContent& base = lib().loaded().content;
  for (const VehicleFootprint& v : allVehicles()) {
    std::string why;
    if (!buildLevel(layout, v, base.roadObstacles(levelIndex), &why)) {
      if (error) *error = "cannot be built for vehicle " + std::to_string(v.index) + " (" + v.name + "): " + why;
      return false;
    }
  }
  Library& l = lib().current();
  l.patched = base;
  l.patched.levels[static_cast<size_t>(levelIndex)] = layout;
  l.customIndex = levelIndex;
  return true;
}

void LevelLibrary::clearCustom() {
  Library& l = lib().current();
  l.customIndex = -1;
  l.patched = LevelContent{};
}

int LevelLibrary::customIndex() { return lib().current().customIndex; }

std::string LevelLibrary::loadError() { return lib().loaded().error; }

bool LevelLibrary::loadFile(const std::filesystem::path& path) { return lib().load(path); }

void LevelLibrary::reset() { lib().reset(); }

std::vector<VehicleFootprint> LevelLibrary::allVehicles() {
  std::vector<VehicleFootprint> out;
  for (int i = 0; i < engine::VehicleLibrary::count(); ++i) out.push_back(vehicleFootprint(i));
  return out;
}

BuiltLevel LevelLibrary::built(int levelIndex, int vehicleIndex) {
  const LevelContent& c = content();
  const VehicleFootprint v = vehicleFootprint(vehicleIndex);
  const size_t i = static_cast<size_t>(std::clamp(levelIndex, 0, LevelContent::kLevelCount - 1));
  std::string why;
  if (i < c.levels.size())
    if (auto b = buildLevel(c.levels[i], v, c.roadObstacles(static_cast<int>(i)), &why)) return *b;
  engine::Log::error("level " + std::to_string(i) + " cannot be built for vehicle " + std::to_string(vehicleIndex) + " (" + v.name +
                     "): " + why + "; it plays as a straight road to a bay");
  static const LevelContent fallback = fallbackLevelContent();
  if (auto b = buildLevel(fallback.levels[i], v, {}, &why)) return *b;
  // Not even the plain road takes this vehicle (vehicle data that passed its own checks, but
  // no layout holds it): it drives with the built-in data, which the plain road always takes.
  engine::VehicleLibrary::standInFor(vehicleIndex, "no level, not even the plain road, can be built for it (" + why + ")");
  const VehicleFootprint standIn = vehicleFootprint(vehicleIndex);
  if (auto b = buildLevel(fallback.levels[i], standIn, {}, &why)) return *b;
  VehicleFootprint builtIn;  // the index is not in the vehicle data: its default is the car
  return buildLevel(fallback.levels[i], builtIn, {}, nullptr).value_or(BuiltLevel{});
}

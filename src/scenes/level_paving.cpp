#include "scenes/level_paving.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicle/vehicle_library.h"

namespace level_paving {

using engine::Vec2;

namespace {

constexpr float kPi = 3.14159265358979f;

Vec2 forwardOf(float yawDeg) { return {std::sin(yawDeg * kPi / 180), std::cos(yawDeg * kPi / 180)}; }
Vec2 rightOf(float yawDeg) { return {std::cos(yawDeg * kPi / 180), -std::sin(yawDeg * kPi / 180)}; }

float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The corners of a rectangle in a frame: centre, the frame's right and forward, half sizes.
void addRect(std::vector<Vec2>& out, Vec2 centre, Vec2 right, Vec2 forward, float halfAcross, float halfAlong) {
  for (float u : {-1.0f, 1.0f})
    for (float v : {-1.0f, 1.0f}) out.push_back(centre + right * (u * halfAcross) + forward * (v * halfAlong));
}

// Where a vehicle comes into the bay from, as a unit vector of the bay's frame (x across the
// parked heading, y along it): the side the bay's kerbs and walls leave open.
Vec2 mouthOf(const LevelLayout& l) {
  switch (l.bayKind) {
    case BayKind::Perpendicular: return {0, l.backIn ? 1.0f : -1.0f};
    case BayKind::Angled: return {0, -1};
    case BayKind::ReverseBay:
    case BayKind::LoadingDock: return {0, 1};
    case BayKind::Garage: return {0, l.backIn ? 1.0f : -1.0f};
    case BayKind::Parallel:
    case BayKind::BusStop: return {static_cast<float>(l.laneSide), 0};
  }
  return {0, -1};
}

}  // namespace

Outline roundedHull(std::vector<Vec2> points, float radiusM) {
  if (radiusM > 0) {
    std::vector<Vec2> grown;
    // Round enough to read as a curve at the size of a turning head, few points at a lot's corner.
    const int steps = std::clamp(static_cast<int>(radiusM * 3) + 8, 8, 36);
    for (Vec2 p : points)
      for (int i = 0; i < steps; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(steps);
        grown.push_back(p + Vec2(std::cos(a), std::sin(a)) * radiusM);
      }
    points = std::move(grown);
  }
  std::sort(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (points.size() < 3) return points;
  // Monotone chain: the lower hull left to right, then the upper hull back.
  Outline hull(points.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

LevelPaving paveLevel(const LevelLayout& layout, const BuiltLevel& built, const VehicleFootprint& v) {
  const BayRect& bay = built.bay;
  const float L = v.lengthM;
  const Vec2 right = rightOf(bay.place.yawDeg), forward = forwardOf(bay.place.yawDeg);
  const float hb = bay.widthM * 0.5f, hd = bay.lengthM * 0.5f;
  std::vector<Vec2> pts;
  // The start, with room to pull away on full lock to either side and swing round.
  const float sy = built.start.yawDeg;
  const engine::VehicleSpec data = engine::VehicleLibrary::vehicleSpec(v.index);
  const float turnRadiusM = data.wheelbaseM() / std::tan(std::max(data.steering.lockDeg, 5.0f) * kPi / 180);
  addRect(pts, built.start.position + forwardOf(sy) * v.centreZM, rightOf(sy), forwardOf(sy),
          v.widthM * 0.5f + 1.5f * turnRadiusM, v.lengthM * 0.5f + 1.5f);
  // The bay with its kerbs and walls, which stand up to 0.6 m outside its lines.
  addRect(pts, bay.place.position, right, forward, hb + 1.0f, hd + 1.0f);
  // The approach: the lane in front of the mouth, wide enough to swing the vehicle in.
  const Vec2 mouth = mouthOf(layout);
  const bool across = mouth.x != 0;  // parallel kinds open to the side
  // A slot along a road is come at from anywhere across it, its far shoulder included.
  const float depth = across ? layout.laneWidthL * L + L : std::max(layout.laneWidthL * L, 1.2f * L);
  const float edge = across ? hb : hd;
  const Vec2 outward = right * mouth.x + forward * mouth.y;
  const Vec2 along = across ? forward : right;
  const float halfWide = (across ? hd : hb) + L;
  const Vec2 laneCentre = bay.place.position + outward * (edge + depth * 0.5f);
  addRect(pts, laneCentre, along, outward, halfWide, depth * 0.5f);

  // The level's own features (a yard's kerbs, an island of parked cars) and the traffic's loops
  // stand on the lot too, with room to drive round them.
  for (const FeatureSpec& f : layout.features)
    for (const Vec2& uv : {f.from, f.run ? f.to : f.from}) {
      const Vec2 p = bay.place.position + right * (uv.x * L) + forward * (uv.y * L);
      addRect(pts, p, right, forward, 0.5f * L, 0.5f * L);
    }
  for (const TrafficRoute& r : built.traffic)
    for (const Vec2& p : r.points) addRect(pts, p, right, forward, r.sizeM.z * 0.5f + 1.0f, r.sizeM.z * 0.5f + 1.0f);

  LevelPaving out;
  // Rounded by half a length: the corners a vehicle cuts when it swings out of the lane.
  out.lot = roundedHull(pts, 1.0f + 0.5f * L);
  // The apron runs from the back of the bay to the far side of the lane.
  const Vec2 apronCentre = bay.place.position + outward * (depth * 0.5f);
  const float apronAlong = edge * 2 + depth;
  const float apronAcross = halfWide * 2;
  // In GroundSlab terms: width along x before the yaw, length along z, yaw of the length.
  const float apronYaw = std::atan2(outward.x, outward.y) * 180 / kPi;
  out.apron = {{apronCentre, apronYaw}, {apronAcross, apronAlong}};
  return out;
}

std::vector<TurningHead> turningHeads(const std::vector<GroundSlab>& slabs) {
  std::vector<TurningHead> heads;
  auto onSlab = [&](Vec2 p, size_t except) {
    for (size_t i = 0; i < slabs.size(); ++i) {
      if (i == except) continue;
      const GroundSlab& s = slabs[i];
      const Vec2 d = p - s.place.position;
      const Vec2 r = rightOf(s.place.yawDeg), f = forwardOf(s.place.yawDeg);
      if (std::abs(glm::dot(d, r)) <= s.sizeM.x * 0.5f + 0.5f && std::abs(glm::dot(d, f)) <= s.sizeM.y * 0.5f + 0.5f) return true;
    }
    return false;
  };
  for (size_t i = 0; i < slabs.size(); ++i) {
    const GroundSlab& s = slabs[i];
    const bool alongZ = s.sizeM.y >= s.sizeM.x;
    const float length = alongZ ? s.sizeM.y : s.sizeM.x, width = alongZ ? s.sizeM.x : s.sizeM.y;
    const Vec2 axis = alongZ ? forwardOf(s.place.yawDeg) : rightOf(s.place.yawDeg);
    for (float end : {-1.0f, 1.0f}) {
      const Vec2 tip = s.place.position + axis * (end * length * 0.5f);
      if (onSlab(tip + axis * (end * 0.6f), i)) continue;
      // A circle half again as wide as the road, its far edge a little past the slab's end.
      const float r = width * 0.75f;
      heads.push_back({tip - axis * (end * (r - 1.5f)), r});
    }
  }
  return heads;
}

bool inside(const Outline& o, Vec2 p, float marginM) {
  if (o.size() < 3) return false;
  for (size_t i = 0; i < o.size(); ++i) {
    const Vec2 a = o[i], b = o[(i + 1) % o.size()];
    const Vec2 e = b - a;
    const float len = glm::length(e);
    if (len < 1e-6f) continue;
    // Counter-clockwise: inside is to the left of every edge.
    if (cross(a, b, p) / len < -marginM) return false;
  }
  return true;
}

bool onPavedGround(const LevelContent& content, int levelIndex, const LevelPaving& paving, Vec2 p) {
  if (inside(paving.lot, p)) return true;
  const std::vector<GroundSlab>& roads = LevelContent::usesSecondLayout(levelIndex) ? content.track2 : content.track1;
  for (const GroundSlab& s : roads) {
    const Vec2 d = p - s.place.position;
    if (std::abs(glm::dot(d, rightOf(s.place.yawDeg))) <= s.sizeM.x * 0.5f &&
        std::abs(glm::dot(d, forwardOf(s.place.yawDeg))) <= s.sizeM.y * 0.5f)
      return true;
  }
  for (const TurningHead& h : turningHeads(roads))
    if (glm::length(p - h.centre) <= h.radiusM) return true;
  return false;
}

}  // namespace level_paving

#pragma once
// Plane geometry of the solver. The ground plane is written (x, y) = (world x, world z); a
// heading `theta` is in radians, counter-clockwise in that plane from +x, so the world yaw of
// the game (degrees, 0 faces +z, 90 faces +x) is theta = 90 deg - yaw.
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace autodrive {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2 * std::numbers::pi;

struct P2 {
  double x = 0, y = 0;
  P2 operator+(P2 o) const { return {x + o.x, y + o.y}; }
  P2 operator-(P2 o) const { return {x - o.x, y - o.y}; }
  P2 operator*(double s) const { return {x * s, y * s}; }
  double dot(P2 o) const { return x * o.x + y * o.y; }
  double cross(P2 o) const { return x * o.y - y * o.x; }
  double norm() const { return std::hypot(x, y); }
};

struct Pose2 {
  double x = 0, y = 0, theta = 0;
  P2 p() const { return {x, y}; }
  P2 dir() const { return {std::cos(theta), std::sin(theta)}; }
};

// An angle brought into (-pi, pi].
inline double wrapAngle(double a) {
  a = std::fmod(a + kPi, kTwoPi);
  if (a <= 0) a += kTwoPi;
  return a - kPi;
}

inline double thetaFromYawDeg(double yawDeg) { return wrapAngle(kPi / 2 - yawDeg * kPi / 180); }
inline double yawDegFromTheta(double theta) {
  double y = 90 - theta * 180 / kPi;
  y = std::fmod(y, 360.0);
  return y < 0 ? y + 360 : y;
}

// A convex polygon, corners counter-clockwise.
struct ConvexPolygon {
  std::vector<P2> corners;
  P2 boxMin{0, 0}, boxMax{0, 0};  // axis-aligned bounds

  void updateBounds();
};

// The convex hull of a point set, counter-clockwise (Andrew's monotone chain).
ConvexPolygon convexHull(std::vector<P2> points);

// The rectangle of half sizes (halfWidth across, halfLength along) centred on `centre`, long
// axis along `theta`, grown by `grow` on every side.
std::array<P2, 4> orientedRectangle(P2 centre, double theta, double halfWidth, double halfLength, double grow = 0);

// True when the two convex shapes share any point (separating-axis test).
bool overlaps(const P2* a, int na, const P2* b, int nb);
// The distance between two convex shapes; 0 when they overlap.
double distanceBetween(const P2* a, int na, const P2* b, int nb);

}  // namespace autodrive

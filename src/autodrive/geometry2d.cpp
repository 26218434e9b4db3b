/*
 * Builds convex shapes and answers whether two of them meet and how far apart they are. Shapes are
 * passed as corner arrays, with the last corner joined to the first. overlaps() and
 * distanceBetween() call each other, but in opposite cases: the first hands over shapes with fewer
 * than three corners, the second asks back only when both have at least three, so the recursion
 * ends.
 */
#include "autodrive/geometry2d.h"

#include <algorithm>
#include <limits>

namespace autodrive {

void ConvexPolygon::updateBounds() {
  // Without corners the earlier bounds stay as they were.
  if (corners.empty()) return;
  boxMin = boxMax = corners[0];
  for (const P2& c : corners) {
    boxMin = {std::min(boxMin.x, c.x), std::min(boxMin.y, c.y)};
    boxMax = {std::max(boxMax.x, c.x), std::max(boxMax.y, c.y)};
  }
}

ConvexPolygon convexHull(std::vector<P2> pts) {
  std::sort(pts.begin(), pts.end(), [](P2 a, P2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  pts.erase(std::unique(pts.begin(), pts.end(), [](P2 a, P2 b) { return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9; }),
            pts.end());
  ConvexPolygon out;
  if (pts.size() < 3) {
    out.corners = pts;
    out.updateBounds();
    return out;
  }
  std::vector<P2> h(2 * pts.size());
  size_t k = 0;
  auto turn = [](P2 o, P2 a, P2 b) { return (a - o).cross(b - o); };
  // The lower chain, left to right. A turn of about zero also drops the middle point: of (0,0),
  // (1,0), (2,0) only the ends stay.
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && turn(h[k - 2], h[k - 1], pts[i]) <= 1e-12) --k;
    h[k++] = pts[i];
  }
  // The upper chain, right to left; t keeps it from popping the finished lower chain.
  for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && turn(h[k - 2], h[k - 1], pts[i - 1]) <= 1e-12) --k;
    h[k++] = pts[i - 1];
  }
  // The last point repeats the first.
  h.resize(k - 1);
  out.corners = h;
  out.updateBounds();
  return out;
}

// Corners run counter-clockwise from the front right; a negative grow shrinks the rectangle.
std::array<P2, 4> orientedRectangle(P2 c, double theta, double hw, double hl, double grow) {
  const P2 f{std::cos(theta), std::sin(theta)};
  const P2 l{-f.y, f.x};
  hw += grow;
  hl += grow;
  return {c + f * hl - l * hw, c + f * hl + l * hw, c - f * hl + l * hw, c - f * hl - l * hw};
}

namespace {

// Whether some edge normal of `a` separates the two shapes.
bool separatedByEdgeOf(const P2* a, int na, const P2* b, int nb) {
  for (int i = 0; i < na; ++i) {
    const P2 p = a[i], q = a[(i + 1) % na];
    // The normal is not scaled to unit length, as only the order of the projections matters.
    const P2 n{q.y - p.y, p.x - q.x};
    double minA = std::numeric_limits<double>::max(), maxA = -minA, minB = minA, maxB = -minA;
    for (int k = 0; k < na; ++k) {
      const double d = n.dot(a[k]);
      minA = std::min(minA, d);
      maxA = std::max(maxA, d);
    }
    for (int k = 0; k < nb; ++k) {
      const double d = n.dot(b[k]);
      minB = std::min(minB, d);
      maxB = std::max(maxB, d);
    }
    // The comparisons are strict, so shapes that just touch are not separated.
    if (maxA < minB || maxB < minA) return true;
  }
  return false;
}

double pointSegment(P2 p, P2 a, P2 b) {
  const P2 ab = b - a;
  const double len2 = ab.dot(ab);
  // A segment of zero length counts as the point a, which lets one-corner shapes work.
  double t = len2 > 0 ? (p - a).dot(ab) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return (p - (a + ab * t)).norm();
}

}  // namespace

bool overlaps(const P2* a, int na, const P2* b, int nb) {
  if (na == 0 || nb == 0) return false;
  if (na < 3 || nb < 3) return distanceBetween(a, na, b, nb) < 1e-9;
  return !separatedByEdgeOf(a, na, b, nb) && !separatedByEdgeOf(b, nb, a, na);
}

double distanceBetween(const P2* a, int na, const P2* b, int nb) {
  if (na >= 3 && nb >= 3 && overlaps(a, na, b, nb)) return 0;
  // Between separate convex shapes the shortest gap always has a corner at one end, so corners
  // against edges, both ways, suffice. If either shape is empty, this maximum is returned.
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < na; ++i)
    for (int k = 0; k < nb; ++k) {
      best = std::min(best, pointSegment(a[i], b[k], b[(k + 1) % nb]));
      best = std::min(best, pointSegment(b[k], a[i], a[(i + 1) % na]));
    }
  return best;
}

}  // namespace autodrive

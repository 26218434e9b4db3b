/*
 * Rasterises convex obstacles into a distance field and files the same obstacles in coarse
 * buckets, so that rectangle queries try a cheap answer before an exact one. build() has to run
 * before the queries, since it sets the area, the grid sizes and the arrays they index.
 * rectangleFreeDir() checks the area, then the distance field through gridDistance(), and last the
 * polygons that anyNear() hands it; clearance() goes straight to the polygons. Both write seen_
 * and stamp_ through anyNear() although they are const, so two threads must not query one map at
 * once.
 */
#include "autodrive/collision_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace autodrive {

namespace {

// One dimension of the exact squared Euclidean distance transform (Felzenszwalb and
// Huttenlocher): f holds squared distances along the line, out receives the transformed line.
void edt1d(const std::vector<float>& f, int n, std::vector<float>& out, std::vector<int>& v, std::vector<float>& z) {
  // Builds the lower envelope of the parabolas (x - q)^2 + f[q]: v[0..k] are the cells whose
  // parabolas form it, and number k is lowest between z[k] and z[k + 1]. f and out must be
  // different vectors, as the last loop still reads f while it fills out.
  int k = 0;
  v[0] = 0;
  z[0] = -std::numeric_limits<float>::infinity();
  z[1] = std::numeric_limits<float>::infinity();
  for (int q = 1; q < n; ++q) {
    float s;
    for (;;) {
      const int p = v[k];
      // Where the parabolas of p and q cross: with p = 0, q = 4 and both values 0 it is 16 / 8 =
      // 2, halfway.
      s = ((f[q] + float(q) * q) - (f[p] + float(p) * p)) / (2.0f * (q - p));
      // The new parabola takes over before the last one's stretch begins, so the last one is
      // nowhere lowest and is dropped.
      if (s <= z[k] && k > 0) {
        --k;
        continue;
      }
      if (s <= z[k]) {  // k == 0 and the first parabola is dominated
        v[0] = q;
        z[0] = -std::numeric_limits<float>::infinity();
        z[1] = std::numeric_limits<float>::infinity();
        k = -1;
      }
      break;
    }
    if (k >= 0) {
      ++k;
      v[k] = q;
      z[k] = s;
      z[k + 1] = std::numeric_limits<float>::infinity();
    } else {
      k = 0;
    }
  }
  // The final boundary is infinite, which stops the inner loop; k only grows, so the pass stays
  // linear.
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    const float d = float(q - v[k]);
    out[q] = d * d + f[v[k]];
  }
}

// With counter-clockwise corners the inside lies left of each edge, so a negative cross product
// means outside and a point on an edge counts as inside.
bool pointInConvex(const std::vector<P2>& c, P2 p) {
  const size_t n = c.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; ++i)
    if ((c[(i + 1) % n] - c[i]).cross(p - c[i]) < 0) return false;
  return true;
}

}  // namespace

// ix and iy are written even when the result is false and may then lie off the grid; build()
// ignores the result and clamps them.
bool CollisionMap::cellOf(P2 p, int& ix, int& iy) const {
  ix = static_cast<int>(std::floor((p.x - min_.x) * invCell_));
  iy = static_cast<int>(std::floor((p.y - min_.y) * invCell_));
  return ix >= 0 && iy >= 0 && ix < nx_ && iy < ny_;
}

void CollisionMap::build(const std::vector<ConvexPolygon>& obstacles, P2 areaMin, P2 areaMax, double cellM) {
  obstacles_ = obstacles;
  for (auto& o : obstacles_) o.updateBounds();
  min_ = areaMin;
  max_ = areaMax;
  cell_ = cellM;
  invCell_ = 1 / cellM;
  nx_ = std::max(1, static_cast<int>(std::ceil((max_.x - min_.x) / cell_)));
  ny_ = std::max(1, static_cast<int>(std::ceil((max_.y - min_.y) / cell_)));

  // Occupancy: a cell is taken when an obstacle covers its centre or comes within half its
  // diagonal of it, so that no obstacle is lost between cell centres.
  const float inf = 1e12f;
  // The start value is large but finite, because edt1d() subtracts such values from each other and
  // infinity minus infinity would be NaN.
  std::vector<float> f(static_cast<size_t>(nx_) * ny_, inf);
  const double halfCell = cell_ * 0.5;
  for (const ConvexPolygon& o : obstacles_) {
    int x0, y0, x1, y1;
    // A cell next to the box can have its centre within half a diagonal of the obstacle, so the
    // range is widened by half a cell.
    cellOf(o.boxMin - P2{halfCell, halfCell}, x0, y0);
    cellOf(o.boxMax + P2{halfCell, halfCell}, x1, y1);
    x0 = std::clamp(x0, 0, nx_ - 1), x1 = std::clamp(x1, 0, nx_ - 1);
    y0 = std::clamp(y0, 0, ny_ - 1), y1 = std::clamp(y1, 0, ny_ - 1);
    // Clamping has pulled a box that lies wholly outside onto the border cells, so it must be
    // skipped here.
    if (o.boxMax.x < min_.x || o.boxMin.x > max_.x || o.boxMax.y < min_.y || o.boxMin.y > max_.y) continue;
    for (int iy = y0; iy <= y1; ++iy)
      for (int ix = x0; ix <= x1; ++ix) {
        const P2 c = cellCentre(ix, iy);
        bool hit = pointInConvex(o.corners, c);
        if (!hit) {
          const P2 pt[1] = {c};
          hit = distanceBetween(pt, 1, o.corners.data(), static_cast<int>(o.corners.size())) <= halfCell * 1.4143;
        }
        if (hit) f[static_cast<size_t>(iy) * nx_ + ix] = 0;
      }
  }
  // The squared distance transform, columns then rows.
  const int longest = std::max(nx_, ny_);
  // zz is one longer because n parabolas have n + 1 boundaries.
  std::vector<float> line(longest), out(longest), zz(longest + 1);
  std::vector<int> vv(longest);
  // For an obstacle cell 3 columns and 4 rows away, this pass leaves 16 in its column and the row
  // pass makes that 9 + 16 = 25: 5 cells, or 1 m with 0.2 m cells.
  for (int ix = 0; ix < nx_; ++ix) {
    for (int iy = 0; iy < ny_; ++iy) line[iy] = f[static_cast<size_t>(iy) * nx_ + ix];
    edt1d(line, ny_, out, vv, zz);
    for (int iy = 0; iy < ny_; ++iy) f[static_cast<size_t>(iy) * nx_ + ix] = out[iy];
  }
  dist_.assign(f.size(), 0);
  for (int iy = 0; iy < ny_; ++iy) {
    for (int ix = 0; ix < nx_; ++ix) line[ix] = f[static_cast<size_t>(iy) * nx_ + ix];
    edt1d(line, nx_, out, vv, zz);
    for (int ix = 0; ix < nx_; ++ix) dist_[static_cast<size_t>(iy) * nx_ + ix] = std::min(std::sqrt(out[ix]) * float(cell_), 1e5f);
  }

  // Buckets of obstacles, over the area.
  bx_ = std::max(1, static_cast<int>(std::ceil((max_.x - min_.x) / bucketM_)));
  by_ = std::max(1, static_cast<int>(std::ceil((max_.y - min_.y) / bucketM_)));
  buckets_.assign(static_cast<size_t>(bx_) * by_, {});
  for (int i = 0; i < static_cast<int>(obstacles_.size()); ++i) {
    const ConvexPolygon& o = obstacles_[static_cast<size_t>(i)];
    // An obstacle reaching over the area's edge is kept in the border buckets; anyNear() clamps
    // its query the same way, so the two still meet.
    const int x0 = std::clamp(static_cast<int>(std::floor((o.boxMin.x - min_.x) / bucketM_)), 0, bx_ - 1);
    const int x1 = std::clamp(static_cast<int>(std::floor((o.boxMax.x - min_.x) / bucketM_)), 0, bx_ - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor((o.boxMin.y - min_.y) / bucketM_)), 0, by_ - 1);
    const int y1 = std::clamp(static_cast<int>(std::floor((o.boxMax.y - min_.y) / bucketM_)), 0, by_ - 1);
    if (o.boxMax.x < min_.x || o.boxMin.x > max_.x || o.boxMax.y < min_.y || o.boxMin.y > max_.y) continue;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) buckets_[static_cast<size_t>(y) * bx_ + x].push_back(i);
  }
  seen_.assign(obstacles_.size(), 0);
  stamp_ = 0;
}

template <class Fn>
bool CollisionMap::anyNear(P2 lo, P2 hi, Fn&& fn) const {
  // A new stamp marks every obstacle as unvisited without clearing seen_. When the counter wraps
  // to 0, old stamps could match again, so they are wiped and counting restarts at 1.
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  const int x0 = std::clamp(static_cast<int>(std::floor((lo.x - min_.x) / bucketM_)), 0, bx_ - 1);
  const int x1 = std::clamp(static_cast<int>(std::floor((hi.x - min_.x) / bucketM_)), 0, bx_ - 1);
  const int y0 = std::clamp(static_cast<int>(std::floor((lo.y - min_.y) / bucketM_)), 0, by_ - 1);
  const int y1 = std::clamp(static_cast<int>(std::floor((hi.y - min_.y) / bucketM_)), 0, by_ - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      for (int i : buckets_[static_cast<size_t>(y) * bx_ + x]) {
        if (seen_[static_cast<size_t>(i)] == stamp_) continue;
        seen_[static_cast<size_t>(i)] = stamp_;
        const ConvexPolygon& o = obstacles_[static_cast<size_t>(i)];
        if (o.boxMax.x < lo.x || o.boxMin.x > hi.x || o.boxMax.y < lo.y || o.boxMin.y > hi.y) continue;
        if (fn(o)) return true;
      }
  return false;
}

double CollisionMap::gridDistance(P2 p) const {
  // The hot path of every check: no floor() (the area's corner is the origin, and anything
  // left of or below it is outside anyway).
  const double fx = (p.x - min_.x) * invCell_, fy = (p.y - min_.y) * invCell_;
  if (!(fx >= 0 && fy >= 0)) return 0;
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  // A point exactly on the upper edge passes insideArea() but can give ix == nx_; the 0 then sends
  // rectangleFreeDir() on to the exact test.
  if (ix >= nx_ || iy >= ny_) return 0;
  return dist_[static_cast<size_t>(iy) * nx_ + ix];
}

bool CollisionMap::rectangleFree(P2 centre, double theta, double hw, double hl, double margin) const {
  return rectangleFreeDir(centre, {std::cos(theta), std::sin(theta)}, hw, hl, margin);
}

// f must have unit length, or the rectangle is scaled with it. The area is convex, so testing the
// four corners covers the whole rectangle.
bool CollisionMap::rectangleFreeDir(P2 centre, P2 f, double hw, double hl, double margin) const {
  const P2 l{-f.y, f.x};
  const double w = hw + margin, h = hl + margin;
  const std::array<P2, 4> r = {centre + f * h - l * w, centre + f * h + l * w, centre - f * h + l * w, centre - f * h - l * w};
  for (const P2& c : r)
    if (!insideArea(c)) return false;
  // Far from everything: the grid answers alone.
  const double reach2 = w * w + h * h, room = gridDistance(centre) - cell_ * 1.5;
  if (room > 0 && room * room > reach2) return true;
  P2 lo = r[0], hi = r[0];
  for (const P2& c : r) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return !anyNear(lo, hi, [&](const ConvexPolygon& o) {
    return overlaps(r.data(), 4, o.corners.data(), static_cast<int>(o.corners.size()));
  });
}

double CollisionMap::clearance(P2 centre, double theta, double hw, double hl, double cap) const {
  const auto r = orientedRectangle(centre, theta, hw, hl);
  P2 lo = r[0], hi = r[0];
  for (const P2& c : r) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  double best = cap;
  // An obstacle beyond cap could not lower best, so growing the box by cap on each side is enough.
  const P2 grow{cap, cap};
  anyNear(lo - grow, hi + grow, [&](const ConvexPolygon& o) {
    best = std::min(best, distanceBetween(r.data(), 4, o.corners.data(), static_cast<int>(o.corners.size())));
    // Returning false keeps anyNear() going, since a later obstacle may be nearer.
    return false;
  });
  return best;
}

}  // namespace autodrive

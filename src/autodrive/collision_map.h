#pragma once
// What the solver knows of the obstacles around a level: their outlines on the ground (exact
// convex polygons, found through a bucket grid), a distance field on a fine grid for the cheap
// "far from everything" answer, and a bounded planning area outside which nothing may go.
#include <cstdint>
#include <vector>

#include "autodrive/geometry2d.h"

namespace autodrive {

class CollisionMap {
 public:
  // The planning area is [areaMin, areaMax]; the distance grid has cells of `cellM`.
  void build(const std::vector<ConvexPolygon>& obstacles, P2 areaMin, P2 areaMax, double cellM = 0.2);

  // Whether the rectangle grown by `marginM` lies inside the area and touches no obstacle.
  bool rectangleFree(P2 centre, double theta, double halfWidth, double halfLength, double marginM) const;
  // The same with the long axis given as a unit vector (no trigonometry on the hot path).
  bool rectangleFreeDir(P2 centre, P2 axis, double halfWidth, double halfLength, double marginM) const;
  // The distance from the rectangle to the nearest obstacle, at most `capM` (0 on contact).
  double clearance(P2 centre, double theta, double halfWidth, double halfLength, double capM = 10) const;

  // Distance from the centre of the grid cell under `p` to the nearest obstacle cell, metres;
  // 0 outside the area.
  double gridDistance(P2 p) const;
  bool insideArea(P2 p) const { return p.x >= min_.x && p.y >= min_.y && p.x <= max_.x && p.y <= max_.y; }

  int columns() const { return nx_; }
  int rows() const { return ny_; }
  double cellM() const { return cell_; }
  P2 areaMin() const { return min_; }
  P2 areaMax() const { return max_; }
  P2 cellCentre(int ix, int iy) const { return {min_.x + (ix + 0.5) * cell_, min_.y + (iy + 0.5) * cell_}; }
  bool cellOf(P2 p, int& ix, int& iy) const;
  float distanceAtCell(int ix, int iy) const { return dist_[static_cast<size_t>(iy) * nx_ + ix]; }
  const std::vector<ConvexPolygon>& obstacles() const { return obstacles_; }

 private:
  // Obstacles whose bounds meet [lo, hi], each once.
  template <class Fn>
  bool anyNear(P2 lo, P2 hi, Fn&& fn) const;

  std::vector<ConvexPolygon> obstacles_;
  P2 min_, max_;
  double cell_ = 0.2, invCell_ = 5;
  int nx_ = 0, ny_ = 0;
  std::vector<float> dist_;
  // The bucket grid of obstacles.
  double bucketM_ = 4;
  int bx_ = 0, by_ = 0;
  std::vector<std::vector<int>> buckets_;
  mutable std::vector<uint32_t> seen_;
  mutable uint32_t stamp_ = 0;
};

}  // namespace autodrive

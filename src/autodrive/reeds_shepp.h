#pragma once
// Reeds-Shepp curves: the shortest ways for a vehicle that turns no tighter than a radius and
// may drive both forwards and backwards, between two poses with no obstacles in between. Each
// is at most five pieces of full-lock arcs and straights.
//
// Every candidate the formulas give is checked by driving it out and comparing where it ends;
// one that misses the goal (a formula at its edge of validity, rounding) is dropped, so what
// comes back always arrives.
#include <vector>

#include "autodrive/geometry2d.h"

namespace autodrive {

struct RsPiece {
  char kind = 'S';      // 'L' turns toward +theta, 'R' toward -theta, 'S' straight
  double lengthM = 0;   // signed: > 0 forwards, < 0 backwards
};

struct RsPath {
  std::vector<RsPiece> pieces;
  double lengthM = 0;   // sum of the pieces' lengths, unsigned
  int reversals() const;
};

// Every Reeds-Shepp path from `from` to `to` for turning radius `radiusM`, shortest first.
std::vector<RsPath> reedsSheppPaths(const Pose2& from, const Pose2& to, double radiusM);

// The length of the shortest of them, without building any (cheap enough for a search's
// heuristic; the candidates are not driven out to check them).
double reedsSheppLength(const Pose2& from, const Pose2& to, double radiusM);

// Where the path has taken the vehicle after `s` metres of driving (0 <= s <= lengthM).
Pose2 rsPoseAt(const Pose2& from, const RsPath& path, double radiusM, double s);

// The pose after driving one piece of `lengthM` (signed) with curvature `curvature` (1/m,
// > 0 toward +theta).
Pose2 driveArc(const Pose2& from, double curvature, double lengthM);

}  // namespace autodrive

/*
 * Finds Reeds-Shepp paths by moving the goal into the start's frame, scaled to a turning radius of
 * 1, and trying the word formulas there. allWords() sends each formula through fourWays(), and the
 * matches land in a Collector as signed unit lengths. reedsSheppPaths() scales them back to
 * metres, drives each one out with rsPoseAt() and driveArc(), and sorts those that arrive.
 * reedsSheppLength() runs the same formulas but keeps only the smallest sum, with no replay.
 */
#include "autodrive/reeds_shepp.h"

#include <algorithm>
#include <cmath>

namespace autodrive {

namespace {

constexpr double kZero = 1e-9;

// Into (-pi, pi].
double mod2pi(double a) { return wrapAngle(a); }

void polar(double x, double y, double& r, double& theta) {
  r = std::sqrt(x * x + y * y);
  theta = std::atan2(y, x);
}

// The word formulas below work in a unit-radius frame where the start is the origin facing +x.
// Each returns the (unit) lengths t, u, v of its pieces.

bool LpSpLp(double x, double y, double phi, double& t, double& u, double& v) {
  // The vector passed in runs from the start's left-turn centre to the goal's. The straight is
  // parallel to it, so its length is u and its direction t. A goal at (4, 0) with phi = 0 gives u
  // = 4 and t = v = 0.
  polar(x - std::sin(phi), y - 1 + std::cos(phi), u, t);
  if (t >= -kZero) {
    v = mod2pi(phi - t);
    if (v >= -kZero) return true;
  }
  return false;
}

bool LpSpRp(double x, double y, double phi, double& t, double& u, double& v) {
  double t1, u1;
  polar(x + std::sin(phi), y - 1 - std::cos(phi), u1, t1);
  u1 = u1 * u1;
  // The straight crosses from a left circle to a right one, so their centres must be at least 2
  // apart. A squared distance of 8 gives u = 2 and theta = 45 degrees.
  if (u1 >= 4) {
    u = std::sqrt(u1 - 4);
    const double theta = std::atan2(2, u);
    t = mod2pi(t1 + theta);
    v = mod2pi(t - phi);
    return t >= -kZero && v >= -kZero;
  }
  return false;
}

bool LpRmL(double x, double y, double phi, double& t, double& u, double& v) {
  const double xi = x - std::sin(phi), eta = y - 1 + std::cos(phi);
  double u1, theta;
  polar(xi, eta, u1, theta);
  // Both outer circles touch the middle one, so their centres are at most 4 apart. They form a
  // triangle with sides 2, 2 and u1 whose apex angle is the middle arc: u1 = 2 gives u = -60
  // degrees, driven backwards. The last arc v may have either sign.
  if (u1 <= 4) {
    u = -2 * std::asin(0.25 * u1);
    t = mod2pi(theta + 0.5 * u + kPi);
    v = mod2pi(phi - t + u);
    return t >= -kZero && u <= kZero;
  }
  return false;
}

// Solves the outer arcs of a four-arc word once the middle ones, u and v, are known: tau is the
// first arc, omega the turn still needed to end on heading phi.
void tauOmega(double u, double v, double xi, double eta, double phi, double& tau, double& omega) {
  const double delta = mod2pi(u - v);
  const double A = std::sin(u) - std::sin(delta), B = std::cos(u) - std::cos(delta) - 1;
  const double t1 = std::atan2(eta * A - xi * B, xi * A + eta * B);
  const double t2 = 2 * (std::cos(delta) - std::cos(v) - std::cos(u)) + 3;
  tau = t2 < 0 ? mod2pi(t1 + kPi) : mod2pi(t1);
  omega = mod2pi(tau - u + v - phi);
}

bool LpRupLumRm(double x, double y, double phi, double& t, double& u, double& v) {
  const double xi = x + std::sin(phi), eta = y - 1 - std::cos(phi);
  // The middle arcs are equally long with opposite signs, so one angle gives both. Centres 0 apart
  // give rho = 0.5 and u = 60 degrees; centres 2 apart give u = 0, and beyond that no solution
  // exists.
  const double rho = 0.25 * (2 + std::sqrt(xi * xi + eta * eta));
  if (rho <= 1) {
    u = std::acos(rho);
    tauOmega(u, -u, xi, eta, phi, t, v);
    return t >= -kZero && v <= kZero;
  }
  return false;
}

bool LpRumLumRp(double x, double y, double phi, double& t, double& u, double& v) {
  const double xi = x + std::sin(phi), eta = y - 1 - std::cos(phi);
  // Both middle arcs are driven backwards here. A squared centre distance of 4 gives u = 0 and one
  // of 20 a full quarter turn; outside that range the word does not exist.
  const double rho = (20 - xi * xi - eta * eta) / 16;
  if (rho >= 0 && rho <= 1) {
    u = -std::acos(rho);
    if (u >= -0.5 * kPi) {
      tauOmega(u, u, xi, eta, phi, t, v);
      return t >= -kZero && v >= -kZero;
    }
  }
  return false;
}

bool LpRmSmLm(double x, double y, double phi, double& t, double& u, double& v) {
  const double xi = x - std::sin(phi), eta = y - 1 + std::cos(phi);
  double rho, theta;
  polar(xi, eta, rho, theta);
  if (rho >= 2) {
    const double r = std::sqrt(rho * rho - 4);
    u = 2 - r;
    t = mod2pi(theta + std::atan2(r, -2));
    v = mod2pi(phi - 0.5 * kPi - t);
    return t >= -kZero && u <= kZero && v <= kZero;
  }
  return false;
}

bool LpRmSmRm(double x, double y, double phi, double& t, double& u, double& v) {
  const double xi = x + std::sin(phi), eta = y - 1 - std::cos(phi);
  double rho, theta;
  polar(-eta, xi, rho, theta);
  if (rho >= 2) {
    t = theta;
    u = 2 - rho;
    v = mod2pi(t + 0.5 * kPi - phi);
    return t >= -kZero && u <= kZero && v <= kZero;
  }
  return false;
}

bool LpRmSLmRp(double x, double y, double phi, double& t, double& u, double& v) {
  const double xi = x + std::sin(phi), eta = y - 1 - std::cos(phi);
  double rho, theta;
  polar(xi, eta, rho, theta);
  if (rho >= 2) {
    // The straight has to run backwards, which needs a squared centre distance of at least 20; 40
    // gives u = 4 - 6 = -2.
    u = 4 - std::sqrt(rho * rho - 4);
    if (u <= kZero) {
      t = mod2pi(std::atan2((4 - u) * xi - 2 * eta, -2 * xi + (u - 4) * eta));
      v = mod2pi(t - phi);
      return t >= -kZero && v >= -kZero;
    }
  }
  return false;
}

using Word = bool (*)(double, double, double, double&, double&, double&);

// The unit lengths of a word's pieces (at most five).
struct L {
  double v[5];
  int n;
  L(std::initializer_list<double> l) : v{}, n(0) {
    for (double x : l) v[n++] = x;
  }
};

struct Collector {
  bool lengthOnly = false;             // only the shortest total is wanted
  double shortest = 1e300;
  std::vector<std::vector<RsPiece>> words;
  // `kinds` of the pieces, `lengths` their unit lengths.
  void add(const char* kinds, const L& lengths) {
    if (lengthOnly) {
      double sum = 0;
      for (int i = 0; i < lengths.n; ++i) sum += std::abs(lengths.v[i]);
      shortest = std::min(shortest, sum);
      return;
    }
    std::vector<RsPiece> w;
    // Empty pieces are dropped because RsPath::reversals() compares neighbouring signs and would
    // read a length of 0 as backwards.
    for (int i = 0; i < lengths.n; ++i)
      if (std::abs(lengths.v[i]) > 1e-10) w.push_back({kinds[i], lengths.v[i]});
    words.push_back(std::move(w));
  }
};

// "Reflect" swaps left and right turns.
const char* reflected(const char* kinds, char* buffer) {
  int i = 0;
  for (; kinds[i]; ++i) buffer[i] = kinds[i] == 'L' ? 'R' : kinds[i] == 'R' ? 'L' : 'S';
  buffer[i] = 0;
  return buffer;
}

// Tries a three-number word in its four symmetric forms: as is, driven backwards in time
// (timeflip), mirrored (reflect), and both. `lengths(t, u, v, sign)` lays the numbers out as
// pieces; `sign` is -1 for the time-flipped forms, whose fixed quarter turns change direction.
template <class Lengths>
void fourWays(Collector& c, Word word, const char* kinds, double x, double y, double phi, Lengths lengths) {
  double t, u, v;
  char buf[8];
  if (word(x, y, phi, t, u, v)) c.add(kinds, lengths(t, u, v, 1.0));
  // Flipping every sign of a path mirrors its end in x and negates phi. So the formula is asked
  // for (-x, y, -phi), and the lengths it returns are negated to reach the real goal.
  if (word(-x, y, -phi, t, u, v)) c.add(kinds, lengths(-t, -u, -v, -1.0));
  if (word(x, -y, -phi, t, u, v)) c.add(reflected(kinds, buf), lengths(t, u, v, 1.0));
  if (word(-x, -y, phi, t, u, v)) c.add(reflected(kinds, buf), lengths(-t, -u, -v, -1.0));
}

void allWords(Collector& c, double x, double y, double phi) {
  constexpr double q = 0.5 * kPi;
  fourWays(c, LpSpLp, "LSL", x, y, phi, [](double t, double u, double v, double) { return L{t, u, v}; });
  fourWays(c, LpSpRp, "LSR", x, y, phi, [](double t, double u, double v, double) { return L{t, u, v}; });
  fourWays(c, LpRmL, "LRL", x, y, phi, [](double t, double u, double v, double) { return L{t, u, v}; });
  fourWays(c, LpRupLumRm, "LRLR", x, y, phi, [](double t, double u, double v, double) { return L{t, u, -u, v}; });
  fourWays(c, LpRumLumRp, "LRLR", x, y, phi, [](double t, double u, double v, double) { return L{t, u, u, v}; });
  // t, u and v arrive already negated in the time-flipped forms, but the quarter turn is a
  // constant and takes its direction from s: -90 degrees for s = 1, +90 for s = -1.
  fourWays(c, LpRmSmLm, "LRSL", x, y, phi, [](double t, double u, double v, double s) { return L{t, -s * q, u, v}; });
  fourWays(c, LpRmSmRm, "LRSR", x, y, phi, [](double t, double u, double v, double s) { return L{t, -s * q, u, v}; });
  fourWays(c, LpRmSLmRp, "LRSLR", x, y, phi,
           [](double t, double u, double v, double s) { return L{t, -s * q, u, -s * q, v}; });
  // Words read from the goal back to the start: the same formulas on the start seen from the
  // goal, pieces in reverse order.
  const double xb = x * std::cos(phi) + y * std::sin(phi), yb = x * std::sin(phi) - y * std::cos(phi);
  fourWays(c, LpRmL, "LRL", xb, yb, phi, [](double t, double u, double v, double) { return L{v, u, t}; });
  // The letters must follow the order of the lengths, so LRSL is written LSRL once t comes last.
  fourWays(c, LpRmSmLm, "LSRL", xb, yb, phi, [](double t, double u, double v, double s) { return L{v, u, -s * q, t}; });
  fourWays(c, LpRmSmRm, "RSRL", xb, yb, phi, [](double t, double u, double v, double s) { return L{v, u, -s * q, t}; });
}

}  // namespace

int RsPath::reversals() const {
  int n = 0;
  for (size_t i = 1; i < pieces.size(); ++i)
    if ((pieces[i].lengthM > 0) != (pieces[i - 1].lengthM > 0)) ++n;
  return n;
}

Pose2 driveArc(const Pose2& from, double k, double len) {
  Pose2 p = from;
  if (std::abs(k) < 1e-9) {
    p.x += len * std::cos(from.theta);
    p.y += len * std::sin(from.theta);
    return p;
  }
  const double th = from.theta + k * len;
  // The move is the difference of two points on the turning circle, so it is exact for long arcs
  // too. With k = 0.2 from the origin at heading 0, a left quarter turn ends at (5, 5).
  p.x += (std::sin(th) - std::sin(from.theta)) / k;
  p.y += (std::cos(from.theta) - std::cos(th)) / k;
  p.theta = wrapAngle(th);
  return p;
}

Pose2 rsPoseAt(const Pose2& from, const RsPath& path, double r, double s) {
  Pose2 p = from;
  for (const RsPiece& piece : path.pieces) {
    const double len = std::abs(piece.lengthM);
    // s is used up piece by piece: for 3 m forwards then 2 m back, s = 4 drives all of the first
    // and 1 m of the second.
    const double take = std::min(len, s);
    const double k = piece.kind == 'L' ? 1 / r : piece.kind == 'R' ? -1 / r : 0;
    p = driveArc(p, k, piece.lengthM >= 0 ? take : -take);
    s -= take;
    if (s <= 0) break;
  }
  return p;
}

std::vector<RsPath> reedsSheppPaths(const Pose2& from, const Pose2& to, double r) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double c = std::cos(from.theta), s = std::sin(from.theta);
  // Puts the start at the origin facing +x with radius 1, as the formulas expect. r is a divisor
  // and must be above 0.
  const double x = (c * dx + s * dy) / r, y = (-s * dx + c * dy) / r;
  const double phi = wrapAngle(to.theta - from.theta);

  Collector words;
  allWords(words, x, y, phi);

  std::vector<RsPath> out;
  for (auto& w : words.words) {
    RsPath p;
    for (RsPiece piece : w) {
      piece.lengthM *= r;
      p.lengthM += std::abs(piece.lengthM);
      p.pieces.push_back(piece);
    }
    // A word without pieces stands only if the positions already coincide; a differing heading is
    // caught by the check below.
    if (p.pieces.empty() && (std::abs(dx) > 1e-6 || std::abs(dy) > 1e-6)) continue;
    const Pose2 end = rsPoseAt(from, p, r, p.lengthM);
    // The allowed miss is 1 mm, or a thousandth of the radius when r is above 1 (5 mm for r = 5),
    // and 0.001 rad in heading. If no candidate passes, the caller gets an empty list.
    if (std::hypot(end.x - to.x, end.y - to.y) > 1e-3 * std::max(1.0, r) || std::abs(wrapAngle(end.theta - to.theta)) > 1e-3) continue;
    out.push_back(std::move(p));
  }
  std::sort(out.begin(), out.end(), [](const RsPath& a, const RsPath& b) { return a.lengthM < b.lengthM; });
  return out;
}

double reedsSheppLength(const Pose2& from, const Pose2& to, double r) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double c = std::cos(from.theta), s = std::sin(from.theta);
  Collector words;
  words.lengthOnly = true;
  allWords(words, (c * dx + s * dy) / r, (-s * dx + c * dy) / r, wrapAngle(to.theta - from.theta));
  // If no formula matched, shortest is still 1e300 and the result is a huge number, not an error.
  return words.shortest * r;
}

}  // namespace autodrive

#include "platform/render/ui_fill.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/image.h"

namespace engine {
namespace {

const std::vector<Vec2> kUnitQuad = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Sutherland-Hodgman: keeps the part of `poly` where dot(n, p - o) >= 0.
std::vector<Vec2> clipHalfPlane(const std::vector<Vec2>& poly, Vec2 o, Vec2 n) {
  std::vector<Vec2> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    const float da = glm::dot(n, a - o), db = glm::dot(n, b - o);
    if (da >= 0) out.push_back(a);
    if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

}  // namespace

std::vector<std::vector<Vec2>> fillRegion(int method, int origin, bool clockwise, float amount) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0) return {};
  if (amount >= 1) return {kUnitQuad};
  const auto fm = static_cast<FillMethod>(method);
  if (fm == FillMethod::Horizontal) {
    const float a = origin == 1 ? 1 - amount : 0, b = origin == 1 ? 1 : amount;
    return {{{a, 0}, {b, 0}, {b, 1}, {a, 1}}};
  }
  if (fm == FillMethod::Vertical) {
    // Origin 0 grows up from the bottom (t = 1), 1 down from the top.
    const float a = origin == 1 ? 0 : 1 - amount, b = origin == 1 ? amount : 1;
    return {{{0, a}, {1, a}, {1, b}, {0, b}}};
  }
  // Radial fills, worked out with y up (x = s, y = 1 - t); angles in degrees, counter-clockwise
  // from +x. The wedge starts at `start` and sweeps `sweep` (negative = clockwise).
  Vec2 centre(0.5f, 0.5f);
  float start = 0, sweep = 0;
  if (fm == FillMethod::Radial360) {
    static constexpr float dirs[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    start = dirs[std::clamp(origin, 0, 3)];
    sweep = 360 * amount;
  } else if (fm == FillMethod::Radial180) {
    // Origins as the widget engines have them: bottom, left, top, right edge.
    static constexpr Vec2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    static constexpr float inward[4] = {90, 0, -90, 180};
    const int o = std::clamp(origin, 0, 3);
    centre = centres[o];
    start = clockwise ? inward[o] + 90 : inward[o] - 90;
    sweep = 180 * amount;
  } else {
    // Radial90 origins: bottom-left, top-left, top-right, bottom-right corner.
    static constexpr Vec2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    static constexpr float inward[4] = {45, -45, -135, 135};
    const int o = std::clamp(origin, 0, 3);
    centre = centres[o];
    start = clockwise ? inward[o] + 45 : inward[o] - 45;
    sweep = 90 * amount;
  }
  float lo = clockwise ? start - sweep : start;
  const float hi = clockwise ? start : start + sweep;
  const std::vector<Vec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // y up, counter-clockwise
  std::vector<std::vector<Vec2>> out;
  while (lo < hi - 1e-4f) {
    const float piece = std::min(90.0f, hi - lo);
    const float a0 = glm::radians(lo), a1 = glm::radians(lo + piece);
    const Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
    // Left of the first ray and right of the second.
    auto poly = clipHalfPlane(square, centre, Vec2(-d0.y, d0.x));
    poly = clipHalfPlane(poly, centre, Vec2(d1.y, -d1.x));
    if (poly.size() >= 3) {
      for (Vec2& p : poly) p.y = 1 - p.y;  // back to t down
      out.push_back(std::move(poly));
    }
    lo += piece;
  }
  return out;
}

}  // namespace engine

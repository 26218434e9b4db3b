// Which part of an Image a fill shows: the area matches the amount, and it grows from the
// origin in the fill's direction.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/ui_fill.h"
#include "platform/ui/image.h"

using namespace engine;

namespace {

float area(const std::vector<std::vector<Vec2>>& polys) {
  float a = 0;
  for (const auto& p : polys)
    for (size_t i = 0; i < p.size(); ++i) {
      const Vec2 u = p[i], v = p[(i + 1) % p.size()];
      a += u.x * v.y - v.x * u.y;
    }
  return std::abs(a) * 0.5f;
}

bool covers(const std::vector<std::vector<Vec2>>& polys, Vec2 q) {
  for (const auto& p : polys) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
      if ((p[i].y > q.y) != (p[j].y > q.y) && q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
        in = !in;
    if (in) return true;
  }
  return false;
}

int m(FillMethod f) { return static_cast<int>(f); }

}  // namespace

TEST(FillRegion, AreaGrowsWithTheAmountForEveryMethod) {
  for (FillMethod f : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial90, FillMethod::Radial180,
                       FillMethod::Radial360})
    for (int origin = 0; origin < 4; ++origin)
      for (bool cw : {true, false}) {
        SCOPED_TRACE(testing::Message() << "method " << m(f) << " origin " << origin << " clockwise " << cw);
        float previous = -1;
        for (float amount : {0.0f, 0.1f, 0.125f, 0.25f, 0.5f, 0.65f, 0.75f, 0.9f, 1.0f}) {
          const float a = area(fillRegion(m(f), origin, cw, amount));
          EXPECT_GT(a, previous) << "amount " << amount;
          previous = a;
          // Bars are exact; radial fills sweep an angle, so their area matches the amount only
          // where the sweep meets a corner or an edge's middle (every eighth of a turn for 360).
          const bool exact = f == FillMethod::Horizontal || f == FillMethod::Vertical ||
                             (f == FillMethod::Radial360 && std::fmod(amount * 8, 1.0f) == 0) || amount == 0 || amount == 1;
          if (exact) {
            EXPECT_NEAR(a, amount, 1e-4f) << "amount " << amount;
          }
        }
      }
  EXPECT_TRUE(fillRegion(m(FillMethod::Radial360), 0, true, -2).empty());
  EXPECT_NEAR(area(fillRegion(m(FillMethod::Radial360), 0, true, 7)), 1, 1e-5f);
}

TEST(FillRegion, GrowsFromItsOrigin) {
  struct Case {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    Vec2 inside, outside;  // s right, t down
  };
  const Case cases[] = {
      {FillMethod::Horizontal, 0, true, 0.3f, {0.1f, 0.5f}, {0.5f, 0.5f}},
      {FillMethod::Horizontal, 1, true, 0.3f, {0.9f, 0.5f}, {0.5f, 0.5f}},
      {FillMethod::Vertical, 0, true, 0.5f, {0.5f, 0.75f}, {0.5f, 0.25f}},  // from the bottom
      {FillMethod::Vertical, 1, true, 0.5f, {0.5f, 0.25f}, {0.5f, 0.75f}},
      // 360 from the bottom, clockwise on screen: the bottom-left quarter first.
      {FillMethod::Radial360, 0, true, 0.25f, {0.3f, 0.8f}, {0.7f, 0.8f}},
      {FillMethod::Radial360, 0, false, 0.25f, {0.7f, 0.8f}, {0.3f, 0.8f}},
      {FillMethod::Radial360, 2, true, 0.25f, {0.7f, 0.2f}, {0.3f, 0.2f}},  // from the top
      {FillMethod::Radial360, 0, true, 0.65f, {0.5f, 0.1f}, {0.8f, 0.8f}},  // past the top
      // 180 about the bottom edge, clockwise: from the left over the top.
      {FillMethod::Radial180, 0, true, 0.5f, {0.2f, 0.5f}, {0.8f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << m(c.method) << " origin " << c.origin << " cw " << c.clockwise);
    const auto r = fillRegion(m(c.method), c.origin, c.clockwise, c.amount);
    EXPECT_TRUE(covers(r, c.inside));
    EXPECT_FALSE(covers(r, c.outside));
  }
}

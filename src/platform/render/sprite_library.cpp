#include "platform/render/sprite_library.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/log.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
using Sdf = std::function<float(Vec2)>;

// ---- signed distances in icon space: -1..1 across the cell, y up, negative inside ----------

float circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
// The half size includes the rounding, so r rounds the corners without making the box bigger. With
// half = (0.7, 0.15) and r = 0.05, the point (0.7, 0) gives q = (0.05, -0.1) and a distance of
// 0.05 + 0 - 0.05 = 0, exactly on the edge.
float box(Vec2 p, Vec2 c, Vec2 half, float r = 0) {
  const Vec2 q = glm::abs(p - c) - half + Vec2(r);
  // The first term measures from outside and is 0 within the inner box; the second is the negative
  // depth to the nearest side and is 0 outside.
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
// The ends a and b must differ, because the projection divides by the squared length between them.
float segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  const Vec2 pa = p - a, ba = b - a;
  // Clamping the projection to the segment makes points beyond an end measure to that end, which
  // gives the stroke its round caps.
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}
// The band reaches halfWidth to either side of r: radius 0.78 with halfWidth 0.13 covers 0.65 to
// 0.91.
float ring(Vec2 p, Vec2 c, float r, float halfWidth) { return std::abs(glm::length(p - c) - r) - halfWidth; }
// A ring limited to angles [a0, a1] (radians, counter-clockwise from +x), with round ends.
float arc(Vec2 p, Vec2 c, float r, float halfWidth, float a0, float a1) {
  const Vec2 d = p - c;
  // atan2 answers within -pi..pi, so the angle is raised by whole turns until it reaches a0. That
  // lets a1 go past pi: in a sweep from 0.55 pi to 2.25 pi, a point straight below at -0.5 pi
  // becomes 1.5 pi and counts as inside. Nothing lowers the angle, so a0 should not be below -pi.
  float ang = std::atan2(d.y, d.x);
  while (ang < a0) ang += 2 * kPi;
  if (ang <= a1) return ring(p, c, r, halfWidth);
  // Outside the sweep the nearest part is one of the two ends, each treated as a disc of radius
  // halfWidth.
  const Vec2 e0 = c + r * Vec2(std::cos(a0), std::sin(a0)), e1 = c + r * Vec2(std::cos(a1), std::sin(a1));
  return std::min(glm::length(p - e0), glm::length(p - e1)) - halfWidth;
}
// Any simple polygon (vertices in order).
float polygon(Vec2 p, const std::vector<Vec2>& v) {
  // d holds the squared distance to the outline until the end, so one square root is enough. The
  // list needs at least one vertex, and neighbouring vertices must differ or the edge projection
  // divides by zero.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1;
  // j trails i by one and starts at the last vertex, so the first round handles the closing edge.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    // Each edge crossed by a ray from p toward +x flips the sign, so an odd number of crossings
    // means inside, whichever way round the vertices run. Pairing >= with < counts a vertex shared
    // by two edges once; with >= in both, a ray through a vertex could flip twice.
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
// Ten vertices in steps of 36 degrees, counter-clockwise from the top: an outer tip at 90 degrees,
// an inner notch at 126, and so on.
std::vector<Vec2> starPoints(float outer, float inner, Vec2 c = {0, 0}) {
  std::vector<Vec2> v;
  for (int i = 0; i < 10; ++i) {
    const float a = kPi / 2 + i * kPi / 5;
    const float r = (i % 2 == 0) ? outer : inner;
    v.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
  }
  return v;
}
float unite(float a, float b) { return std::min(a, b); }
float cut(float a, float b) { return std::max(a, -b); }

// A layer paints `grey` where its distance is negative; an eraser layer clears instead.
struct Layer {
  Sdf sdf;
  // From 0 (black) to 1 (white); an eraser layer does not use it.
  float grey = 1;
  bool erase = false;
  // At 0 the edge is antialiased across about one texel. A positive value makes the paint fade
  // from full at distance 0 to nothing at this distance.
  float softness = 0;  // extra blur in icon units (glow)
};
using Icon = std::vector<Layer>;

Icon single(Sdf f) { return {Layer{std::move(f)}}; }

// The map is sorted by name and the constructor hands out cells in that order, so adding a name
// moves the cells of those after it. The shapes run after this function has returned, so their
// lambdas must capture helpers and points by value.
std::map<std::string, Icon, std::less<>> iconTable() {
  std::map<std::string, Icon, std::less<>> t;
  auto tri = [](std::vector<Vec2> v) { return single([v](Vec2 p) { return polygon(p, v); }); };
  t["ring"] = single([](Vec2 p) { return ring(p, {0, 0}, 0.78f, 0.13f); });
  // The outline of a rounded square: a square control's rim, as "ring" is a round one's.
  t["frame"] = single([](Vec2 p) { return std::abs(box(p, {0, 0}, {0.8f, 0.8f}, 0.26f)) - 0.08f; });
  t["triangle_right"] = tri({{-0.55f, -0.75f}, {0.75f, 0}, {-0.55f, 0.75f}});
  t["triangle_left"] = tri({{0.55f, -0.75f}, {0.55f, 0.75f}, {-0.75f, 0}});
  t["triangle_up"] = tri({{-0.75f, -0.55f}, {0.75f, -0.55f}, {0, 0.75f}});
  t["triangle_down"] = tri({{-0.75f, 0.55f}, {0, -0.75f}, {0.75f, 0.55f}});
  // An alias is a full copy of the layers and is painted into a cell of its own.
  t["DropdownArrow"] = t["triangle_down"];
  // A band of a circle seen from its centre below: the parking sensors' distance arcs (the
  // rear one opens downward).
  t["sensor_arc"] = single([](Vec2 p) { return arc(p, {0, -0.6f}, 1.3f, 0.09f, kPi * 0.5f - 0.55f, kPi * 0.5f + 0.55f); });
  // Mirrors "sensor_arc": the band's middle lies at y = 0.6 - 1.3 = -0.7 instead of 0.7. The start
  // angle, about -2.12, is still above -pi as arc needs.
  t["sensor_arc_rear"] = single([](Vec2 p) { return arc(p, {0, 0.6f}, 1.3f, 0.09f, -kPi * 0.5f - 0.55f, -kPi * 0.5f + 0.55f); });
  t["hazard"] = single([](Vec2 p) {
    const std::vector<Vec2> outer{{-0.8f, -0.6f}, {0.8f, -0.6f}, {0, 0.78f}};
    const std::vector<Vec2> inner{{-0.42f, -0.38f}, {0.42f, -0.38f}, {0, 0.35f}};
    // The small triangle is added after the hole has been cut; added before, it would vanish with
    // the hole.
    return unite(cut(polygon(p, outer), polygon(p, inner) - 0.0f), polygon(p, {{-0.2f, -0.25f}, {0.2f, -0.25f}, {0, 0.1f}}));
  });
  auto arrow = [](float angle) {
    return single([angle](Vec2 p) {
      // Turning the sample point by -angle turns the drawn arrow by +angle. For arrow_up, p = (0,
      // 0.85) becomes q = (0.85, 0), the tip of the arrow pointing right.
      const float c = std::cos(-angle), s = std::sin(-angle);
      const Vec2 q(c * p.x - s * p.y, s * p.x + c * p.y);  // arrow drawn pointing right
      return unite(polygon(q, {{0.05f, -0.7f}, {0.85f, 0}, {0.05f, 0.7f}}), box(q, {-0.35f, 0}, {0.45f, 0.2f}, 0.05f));
    });
  };
  t["arrow_right"] = arrow(0);
  t["arrow_up"] = arrow(kPi / 2);
  t["arrow_left"] = arrow(kPi);
  t["arrow_down"] = arrow(-kPi / 2);
  t["chevron_right"] = single([](Vec2 p) {
    return unite(segment(p, {-0.25f, 0.6f}, {0.35f, 0}, 0.14f), segment(p, {-0.25f, -0.6f}, {0.35f, 0}, 0.14f));
  });
  t["chevron_left"] = single([](Vec2 p) {
    return unite(segment(p, {0.25f, 0.6f}, {-0.35f, 0}, 0.14f), segment(p, {0.25f, -0.6f}, {-0.35f, 0}, 0.14f));
  });
  t["play"] = tri({{-0.45f, -0.7f}, {0.7f, 0}, {-0.45f, 0.7f}});
  t["pause"] = single([](Vec2 p) {
    return unite(box(p, {-0.32f, 0}, {0.17f, 0.68f}, 0.06f), box(p, {0.32f, 0}, {0.17f, 0.68f}, 0.06f));
  });
  t["home"] = single([](Vec2 p) {
    const float roof = polygon(p, {{-0.85f, 0.05f}, {0, 0.82f}, {0.85f, 0.05f}});
    const float body = box(p, {0, -0.33f}, {0.55f, 0.45f});
    // The door goes down to -0.48 - 0.3 = -0.78, the same height as the body's bottom edge, so it
    // is open below. Cutting comes last because it must go through the united shape.
    return cut(unite(roof, body), box(p, {0, -0.48f}, {0.15f, 0.3f}));
  });
  t["retry"] = single([](Vec2 p) {
    // The sweep runs from 99 to 405 degrees and leaves a gap at the upper right; the arrow head
    // covers the end at 99 degrees.
    const float a = arc(p, {0, 0}, 0.58f, 0.13f, kPi * 0.55f, kPi * 2.25f);
    const float head = polygon(p, {{-0.62f, 0.92f}, {0.1f, 0.62f}, {-0.5f, 0.2f}});
    return unite(a, head);
  });
  t["next"] = single([](Vec2 p) {
    const float t1 = polygon(p, {{-0.8f, -0.6f}, {-0.1f, 0}, {-0.8f, 0.6f}});
    const float t2 = polygon(p, {{-0.15f, -0.6f}, {0.55f, 0}, {-0.15f, 0.6f}});
    return unite(unite(t1, t2), box(p, {0.67f, 0}, {0.1f, 0.6f}));
  });
  t["close"] = single([](Vec2 p) {
    return unite(segment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.14f), segment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.14f));
  });
  t["check"] = single([](Vec2 p) {
    return unite(segment(p, {-0.65f, 0.02f}, {-0.2f, -0.5f}, 0.14f), segment(p, {-0.2f, -0.5f}, {0.7f, 0.55f}, 0.14f));
  });
  t["Checkmark"] = t["check"];
  t["plus"] = single([](Vec2 p) { return unite(box(p, {0, 0}, {0.7f, 0.15f}, 0.05f), box(p, {0, 0}, {0.15f, 0.7f}, 0.05f)); });
  t["minus"] = single([](Vec2 p) { return box(p, {0, 0}, {0.7f, 0.15f}, 0.05f); });
  t["gear"] = single([](Vec2 p) {
    const float a = std::atan2(p.y, p.x);
    // Eight teeth per turn. Multiplying the cosine by 3 before clamping flattens the tops and
    // gaps, and the result runs from 0 to 1, so the rim's radius goes from 0.62 to 0.84.
    const float tooth = std::clamp(std::cos(a * 8) * 3.0f, -1.0f, 1.0f) * 0.5f + 0.5f;
    const float outer = glm::length(p) - (0.62f + 0.22f * tooth);
    // The radius changes with the angle, so outer is not a true distance and is too steep on the
    // teeth's flanks. The factor 0.8 eases the slope without moving the outline, which stays where
    // outer is 0.
    return cut(outer * 0.8f, circle(p, {0, 0}, 0.28f));
  });
  t["settings"] = t["gear"];
  auto speaker = [](Vec2 p) {
    return unite(box(p, {-0.55f, 0}, {0.17f, 0.25f}, 0.03f), polygon(p, {{-0.45f, 0.25f}, {0.0f, 0.62f}, {0.0f, -0.62f}, {-0.45f, -0.25f}}));
  };
  t["sound_on"] = single([speaker](Vec2 p) {
    return unite(speaker(p), unite(arc(p, {0, 0}, 0.35f, 0.07f, -0.9f, 0.9f), arc(p, {0, 0}, 0.65f, 0.07f, -0.9f, 0.9f)));
  });
  t["sound_off"] = single([speaker](Vec2 p) {
    return unite(speaker(p), unite(segment(p, {0.25f, 0.3f}, {0.75f, -0.3f}, 0.08f), segment(p, {0.25f, -0.3f}, {0.75f, 0.3f}, 0.08f)));
  });
  const auto star = starPoints(0.92f, 0.4f, {0, -0.05f});
  t["star"] = single([star](Vec2 p) { return polygon(p, star); });
  // The absolute distance makes a line along the star's edge, 0.06 to each side of it.
  t["star_empty"] = single([star](Vec2 p) { return std::abs(polygon(p, star)) - 0.06f; });
  // Layers are painted in this order, so the darker ring and bar must follow the white disc or it
  // would cover them.
  t["coin"] = {Layer{[](Vec2 p) { return circle(p, {0, 0}, 0.9f); }, 1.0f},
               Layer{[](Vec2 p) { return ring(p, {0, 0}, 0.66f, 0.06f); }, 0.72f},
               Layer{[](Vec2 p) { return box(p, {0, 0}, {0.1f, 0.36f}, 0.04f); }, 0.72f}};
  t["fuel"] = single([](Vec2 p) {
    const float body = box(p, {-0.18f, -0.05f}, {0.45f, 0.75f}, 0.1f);
    const float window = box(p, {-0.18f, 0.35f}, {0.28f, 0.2f}, 0.04f);
    // The hose starts at x = 0.27, the body's right edge (-0.18 + 0.45), so the two join.
    const float hose = unite(segment(p, {0.27f, 0.35f}, {0.6f, 0.2f}, 0.07f), segment(p, {0.6f, 0.2f}, {0.6f, -0.5f}, 0.07f));
    return unite(cut(body, window), hose);
  });
  t["lock"] = single([](Vec2 p) {
    const float body = box(p, {0, -0.3f}, {0.55f, 0.42f}, 0.08f);
    const float shackle = arc(p, {0, 0.2f}, 0.33f, 0.1f, 0, kPi);
    // The shackle's half circle ends at y = 0.2 while the body's top is at 0.12; these short legs,
    // from 0.05 to 0.25, bridge the gap.
    const float legs = unite(box(p, {-0.33f, 0.15f}, {0.1f, 0.1f}), box(p, {0.33f, 0.15f}, {0.1f, 0.1f}));
    return cut(unite(body, unite(shackle, legs)), circle(p, {0, -0.25f}, 0.1f));
  });
  t["steering_wheel"] = single([](Vec2 p) {
    float d = ring(p, {0, 0}, 0.76f, 0.13f);
    d = unite(d, circle(p, {0, 0}, 0.2f));
    d = unite(d, segment(p, {0, 0}, {-0.72f, 0.05f}, 0.09f));
    d = unite(d, segment(p, {0, 0}, {0.72f, 0.05f}, 0.09f));
    d = unite(d, segment(p, {0, 0}, {0, -0.72f}, 0.09f));
    return d;
  });
  t["pedal"] = single([](Vec2 p) {
    float d = box(p, {0, 0}, {0.5f, 0.85f}, 0.14f);
    // Five grooves, from y = -0.56 to 0.56 in steps of 0.28.
    for (int i = -2; i <= 2; ++i) d = cut(d, box(p, {0, i * 0.28f}, {0.34f, 0.05f}, 0.03f));
    return d;
  });
  // A horn from the side: its round driver, a neck, the bell opening to the right and two sound
  // waves beyond it. The bell alone, a wedge widening to the right, read as a "back" triangle.
  t["horn"] = single([](Vec2 p) {
    float d = circle(p, {-0.66f, 0}, 0.2f);
    d = unite(d, box(p, {-0.44f, 0}, {0.14f, 0.08f}));
    d = unite(d, polygon(p, {{-0.32f, 0.1f}, {0.1f, 0.44f}, {0.1f, -0.44f}, {-0.32f, -0.1f}}));
    // Both waves share a centre near the bell's mouth; the outer one ends at x = 0.12 + 0.68 +
    // 0.07 = 0.87, still within the cell.
    d = unite(d, arc(p, {0.12f, 0}, 0.4f, 0.07f, -0.8f, 0.8f));
    d = unite(d, arc(p, {0.12f, 0}, 0.68f, 0.07f, -0.75f, 0.75f));
    return d;
  });
  t["seatbelt"] = single([](Vec2 p) {
    const float strap = segment(p, {-0.55f, 0.75f}, {0.45f, -0.6f}, 0.14f);
    const float buckle = box(p, {0.05f, -0.05f}, {0.3f, 0.2f}, 0.06f);
    return unite(strap, buckle);
  });
  t["power"] = single([](Vec2 p) {
    // The sweep leaves out 0.6 radians on each side of the top, where the upright bar passes
    // through.
    return unite(arc(p, {0, -0.05f}, 0.6f, 0.12f, kPi * 0.5f + 0.6f, kPi * 2.5f - 0.6f), segment(p, {0, 0.1f}, {0, 0.8f}, 0.12f));
  });
  t["info"] = single([](Vec2 p) {
    const float disc = circle(p, {0, 0}, 0.9f);
    const float letter = unite(circle(p, {0, 0.45f}, 0.13f), box(p, {0, -0.2f}, {0.11f, 0.38f}, 0.03f));
    return cut(disc, letter);
  });
  t["video"] = single([](Vec2 p) {
    return unite(box(p, {-0.2f, 0}, {0.55f, 0.45f}, 0.12f), polygon(p, {{0.3f, 0}, {0.85f, 0.4f}, {0.85f, -0.4f}}));
  });
  t["cart"] = single([](Vec2 p) {
    float d = polygon(p, {{-0.55f, 0.45f}, {0.8f, 0.45f}, {0.6f, -0.2f}, {-0.4f, -0.2f}});
    d = unite(d, segment(p, {-0.55f, 0.45f}, {-0.75f, 0.75f}, 0.07f));
    d = unite(d, unite(circle(p, {-0.3f, -0.5f}, 0.13f), circle(p, {0.45f, -0.5f}, 0.13f)));
    return d;
  });
  t["trophy"] = single([](Vec2 p) {
    const float cup = unite(box(p, {0, 0.45f}, {0.45f, 0.25f}), circle(p, {0, 0.2f}, 0.45f));
    const float handles = unite(ring(p, {-0.45f, 0.35f}, 0.2f, 0.06f), ring(p, {0.45f, 0.35f}, 0.2f, 0.06f));
    const float stem = unite(box(p, {0, -0.4f}, {0.09f, 0.25f}), box(p, {0, -0.72f}, {0.38f, 0.1f}, 0.03f));
    // The max with p.y - 0.7 keeps the part of the cup below y = 0.7, which is also the top of its
    // box.
    return unite(unite(std::max(cup, p.y - 0.7f), handles), stem);
  });
  t["clock"] = single([](Vec2 p) {
    return unite(ring(p, {0, 0}, 0.78f, 0.1f), unite(segment(p, {0, 0}, {0, 0.5f}, 0.08f), segment(p, {0, 0}, {0.38f, -0.1f}, 0.08f)));
  });
  auto vehicle = [](float length, float height, float cabinStart, float cabinEnd, float cabinTop) {
    return single([=](Vec2 p) {
      float d = box(p, {0, -0.1f}, {length, height}, 0.1f);
      // The cabin's foot lies at height - 0.12 while the body's top is at height - 0.1, so they
      // overlap by 0.02 and no seam shows.
      d = unite(d, polygon(p, {{cabinStart, height - 0.12f}, {cabinStart + 0.15f, cabinTop}, {cabinEnd - 0.1f, cabinTop}, {cabinEnd, height - 0.12f}}));
      // The wheel arches are cut before the wheels are added. The radii 0.25 and 0.19 leave a
      // clear gap of 0.06 around each wheel; in the other order the cut would remove the wheels.
      d = cut(d, unite(circle(p, {-length + 0.3f, -0.1f - height}, 0.25f), circle(p, {length - 0.3f, -0.1f - height}, 0.25f)));
      d = unite(d, unite(circle(p, {-length + 0.3f, -0.1f - height}, 0.19f), circle(p, {length - 0.3f, -0.1f - height}, 0.19f)));
      return d;
    });
  };
  t["car"] = vehicle(0.85f, 0.2f, -0.45f, 0.35f, 0.45f);
  t["bus"] = single([](Vec2 p) {
    float d = box(p, {0, 0.05f}, {0.88f, 0.45f}, 0.1f);
    // Four windows, centred at x = -0.6, -0.22, 0.16 and 0.54.
    for (int i = 0; i < 4; ++i) d = cut(d, box(p, {-0.6f + i * 0.38f, 0.22f}, {0.14f, 0.13f}, 0.03f));
    d = cut(d, unite(circle(p, {-0.55f, -0.4f}, 0.24f), circle(p, {0.55f, -0.4f}, 0.24f)));
    return unite(d, unite(circle(p, {-0.55f, -0.4f}, 0.18f), circle(p, {0.55f, -0.4f}, 0.18f)));
  });
  t["truck"] = single([](Vec2 p) {
    float d = unite(box(p, {-0.2f, 0.1f}, {0.65f, 0.42f}, 0.05f), box(p, {0.67f, -0.02f}, {0.22f, 0.3f}, 0.08f));
    d = cut(d, box(p, {0.72f, 0.1f}, {0.1f, 0.1f}, 0.02f));
    d = cut(d, unite(circle(p, {-0.55f, -0.38f}, 0.22f), circle(p, {0.6f, -0.38f}, 0.22f)));
    return unite(d, unite(circle(p, {-0.55f, -0.38f}, 0.16f), circle(p, {0.6f, -0.38f}, 0.16f)));
  });
  // A sweep of 270 degrees, from -45 to 225, open at the bottom.
  t["gauge"] = single([](Vec2 p) { return arc(p, {0, 0}, 0.8f, 0.1f, -kPi * 0.25f, kPi * 1.25f); });
  t["needle"] = tri({{-0.1f, -0.05f}, {0, 0.88f}, {0.1f, -0.05f}});
  // "ring" moved down to the middle of the bottom edge, so only its upper half shows: a dial's
  // half-round fill, with a radial-180 fill from the bottom edge.
  t["ring_top"] = single([](Vec2 p) { return ring(p, {0, -1}, 0.78f, 0.13f); });
  // Weather: sun, rain, snow.
  t["sun"] = single([](Vec2 p) {
    float d = circle(p, {0, 0}, 0.36f);
    for (int i = 0; i < 8; ++i) {
      const float a = kPi * 0.25f * static_cast<float>(i);
      const Vec2 dir(std::cos(a), std::sin(a));
      // With its round end a ray begins at 0.55 - 0.07 = 0.48, which leaves a gap of 0.12 around
      // the disc of radius 0.36.
      d = unite(d, segment(p, dir * 0.55f, dir * 0.85f, 0.07f));
    }
    return d;
  });
  auto cloud = [](Vec2 p) {
    return unite(unite(circle(p, {-0.3f, 0.2f}, 0.3f), circle(p, {0.12f, 0.38f}, 0.38f)),
                 unite(circle(p, {0.5f, 0.15f}, 0.25f), box(p, {0.08f, 0.05f}, {0.62f, 0.15f}, 0.12f)));
  };
  t["rain"] = single([cloud](Vec2 p) {
    float d = cloud(p);
    for (float x : {-0.35f, 0.05f, 0.45f}) d = unite(d, segment(p, {x, -0.3f}, {x - 0.12f, -0.75f}, 0.06f));
    return d;
  });
  // The second disc, shifted up and right, bites out of the first and leaves a crescent at the
  // lower left.
  t["moon"] = single([](Vec2 p) { return cut(circle(p, {0, 0}, 0.72f), circle(p, {0.38f, 0.28f}, 0.6f)); });
  t["snow"] = single([](Vec2 p) {
    float d = circle(p, {0, 0}, 0.12f);
    for (int i = 0; i < 6; ++i) {
      const float a = kPi / 3 * static_cast<float>(i) + kPi / 2;
      // side is dir turned by 90 degrees, so the two short strokes below branch off evenly on
      // either side of each arm.
      const Vec2 dir(std::cos(a), std::sin(a)), side(-dir.y, dir.x);
      d = unite(d, segment(p, {0, 0}, dir * 0.85f, 0.06f));
      d = unite(d, segment(p, dir * 0.5f, dir * 0.68f + side * 0.18f, 0.05f));
      d = unite(d, segment(p, dir * 0.5f, dir * 0.68f - side * 0.18f, 0.05f));
    }
    return d;
  });
  // Full strength up to radius 0.25, then a fade that ends at 0.25 + 0.7 = 0.95, just inside the
  // cell. At radius 0.6 the fade is half way, and squared that gives an alpha of 0.25.
  t["glow"] = {Layer{[](Vec2 p) { return glm::length(p) - 0.25f; }, 1.0f, false, 0.7f}};
  t["camera"] = single([](Vec2 p) {
    const float body = unite(box(p, {0, -0.1f}, {0.8f, 0.5f}, 0.12f), box(p, {-0.1f, 0.45f}, {0.3f, 0.15f}, 0.05f));
    return unite(cut(body, circle(p, {0, -0.1f}, 0.33f)), circle(p, {0, -0.1f}, 0.2f));
  });
  t["marker"] = single([](Vec2 p) {
    const float head = circle(p, {0, 0.3f}, 0.5f);
    const float tip = polygon(p, {{-0.43f, 0.05f}, {0, -0.9f}, {0.43f, 0.05f}});
    return cut(unite(head, tip), circle(p, {0, 0.3f}, 0.2f));
  });
  // Piles of coins, bigger with the number: stacks seen from a little above, each coin a
  // darker rim with a line where the next one sits, the top coin's face light with its ring.
  struct Stack {
    // The stack's middle and the height of the lowest coin's bottom ellipse, both in icon units.
    float x, baseY;
    int coins;
  };
  // Takes the stacks by value because it sorts them. For each stack it adds coins from the bottom
  // up, so a later layer covers what it should hide.
  auto pile = [](std::vector<Stack> stacks) {
    constexpr float halfWide = 0.2f, thick = 0.085f, faceHalfHigh = 0.075f;
    // Zero exactly on the outline but only roughly a distance elsewhere. With radii 0.2 and 0.075,
    // a point 0.1 beyond the side gives 0.5 * 0.075 = 0.0375, so the edge is softer at the sides
    // than at top and bottom.
    auto ellipse = [](Vec2 p, Vec2 c, Vec2 r) { return (glm::length((p - c) / r) - 1) * std::min(r.x, r.y); };
    // Those standing farther back (higher up the picture) first: the nearer ones cover them.
    std::stable_sort(stacks.begin(), stacks.end(), [](const Stack& a, const Stack& b) { return a.baseY > b.baseY; });
    Icon icon;
    for (const Stack& st : stacks) {
      for (int i = 0; i < st.coins; ++i) {
        const float y = st.baseY + thick * static_cast<float>(i);
        icon.push_back(Layer{[=](Vec2 p) {
                               return unite(box(p, {st.x, y + thick * 0.5f}, {halfWide, thick * 0.5f}),
                                            ellipse(p, {st.x, y}, {halfWide, faceHalfHigh}));
                             },
                             0.7f});
        // The next coin's rim repeats this same ellipse and hides it but for the antialiased edge:
        // at half coverage the grey there ends as 0.65 beside the rim's 0.7, a faint line between
        // coins. On the top coin the slightly smaller face leaves a thin dark border instead.
        icon.push_back(Layer{[=](Vec2 p) { return ellipse(p, {st.x, y + thick}, {halfWide, faceHalfHigh}); }, 0.5f});
      }
      const float top = st.baseY + thick * static_cast<float>(st.coins);
      icon.push_back(Layer{[=](Vec2 p) { return ellipse(p, {st.x, top}, {halfWide - 0.01f, faceHalfHigh - 0.008f}); }, 1.0f});
      icon.push_back(Layer{[=](Vec2 p) { return std::abs(ellipse(p, {st.x, top}, {halfWide * 0.68f, faceHalfHigh * 0.62f})) - 0.012f; },
                           0.78f});
    }
    return icon;
  };
  // Entries are x, baseY and number of coins, in any order since pile sorts them. To stay in the
  // cell, x needs 0.2 of room on each side and the top reaches baseY + 0.085 * coins + 0.075: the
  // ten coins standing at 0 in "coins_5" end at 0.925.
  t["coins_1"] = pile({{-0.12f, -0.55f, 3}, {0.2f, -0.72f, 2}});
  t["coins_2"] = pile({{-0.3f, -0.35f, 5}, {0.22f, -0.4f, 4}, {-0.02f, -0.75f, 3}});
  t["coins_3"] = pile({{-0.45f, -0.2f, 6}, {0.05f, -0.1f, 8}, {0.5f, -0.35f, 5}, {-0.25f, -0.75f, 4}, {0.28f, -0.78f, 3}});
  t["coins_4"] = pile({{-0.5f, -0.25f, 7}, {0.0f, -0.1f, 9}, {0.48f, -0.3f, 7}, {-0.62f, -0.72f, 4}, {-0.2f, -0.78f, 5},
                       {0.25f, -0.8f, 4}, {0.66f, -0.74f, 3}});
  t["coins_5"] = pile({{-0.55f, -0.15f, 8},
                       {-0.12f, 0.0f, 10},
                       {0.35f, -0.1f, 9},
                       {0.72f, -0.45f, 5},
                       {-0.72f, -0.55f, 5},
                       {-0.35f, -0.75f, 6},
                       {0.12f, -0.8f, 7},
                       {0.52f, -0.82f, 4}});
  return t;
}

// Overwrites each texel of the cell whose top-left corner is (cellX, cellY). atlas is the atlas
// width in texels, and the caller must make sure the cell lies inside px.
void paintIcon(const Icon& icon, std::vector<uint8_t>& px, int atlas, int cellX, int cellY, int cell) {
  const float unitsPerPx = 2.0f / cell;
  for (int j = 0; j < cell; ++j)
    for (int i = 0; i < cell; ++i) {
      // Samples at the texel's centre. Rows run downward in the atlas while icon space has y up,
      // hence the flip; in a 64-texel cell, for instance, texel (0, 0) samples (-0.984, 0.984).
      const Vec2 p((i + 0.5f) * unitsPerPx - 1, 1 - (j + 0.5f) * unitsPerPx);
      float grey = 0, alpha = 0;  // premultiplied grey
      for (const Layer& l : icon) {
        const float d = l.sdf(p);
        float a;
        // The comma keeps both assignments under this if; squaring makes the glow fall off faster
        // near its start.
        if (l.softness > 0) a = std::clamp(1 - d / l.softness, 0.0f, 1.0f), a = a * a;
        else a = std::clamp(0.5f - d / unitsPerPx, 0.0f, 1.0f);
        // Scaling both values by the same factor thins the paint without changing its grey.
        if (l.erase) {
          grey *= 1 - a;
          alpha *= 1 - a;
        } else {
          // The usual "over" blend on premultiplied values. A 0.72 mark covering half a texel of
          // opaque white gives 0.36 + 0.5 = 0.86.
          grey = l.grey * a + grey * (1 - a);
          alpha = a + alpha * (1 - a);
        }
      }
      const size_t o = (static_cast<size_t>(cellY + j) * atlas + cellX + i) * 4;
      // Stored straight (not premultiplied): the UI shader blends with straight alpha.
      const float g = alpha > 0 ? grey / alpha : 1;
      // A texel without paint was given g = 1 and is stored as white with alpha 0. With straight
      // alpha, filtering mixes the colours of neighbours, so black there would darken the icons'
      // edges.
      const auto b = static_cast<uint8_t>(std::lround(std::clamp(g, 0.0f, 1.0f) * 255));
      px[o] = px[o + 1] = px[o + 2] = b;
      px[o + 3] = static_cast<uint8_t>(std::lround(alpha * 255));
    }
}

// Where the painted texels of the cell lie, in the icon's square (see SpriteInfo).
void measureContent(const std::vector<uint8_t>& px, int atlas, int cellX, int cellY, int cell, float inset, SpriteInfo& s) {
  // Positions are relative to the cell less its inset, the same part that uvMin..uvMax spans, so
  // 0..1 matches the drawn icon with y downward. Paint within the inset comes out below 0 or above
  // 1.
  const float span = static_cast<float>(cell) - 2 * inset;
  bool any = false;
  Vec2 lo(1e9f), hi(-1e9f);
  float sumLo = 1e9f, sumHi = -1e9f, diffLo = 1e9f, diffHi = -1e9f;
  for (int j = 0; j < cell; ++j)
    for (int i = 0; i < cell; ++i) {
      // Tests the alpha byte; even the faintest nonzero alpha counts as content.
      if (px[(static_cast<size_t>(cellY + j) * atlas + cellX + i) * 4 + 3] == 0) continue;
      any = true;
      // The texel's square, in the icon's square.
      const Vec2 a((static_cast<float>(i) - inset) / span, (static_cast<float>(j) - inset) / span);
      const Vec2 b = a + Vec2(1 / span);
      lo = glm::min(lo, a), hi = glm::max(hi, b);
      // Bounds along the two diagonals, taken at the texel's outermost corners: x + y is least at
      // a and greatest at b, x - y is least at (a.x, b.y) and greatest at (b.x, a.y). With the
      // upright box they enclose the content in up to eight sides, tighter for round or slanted
      // icons.
      sumLo = std::min(sumLo, a.x + a.y), sumHi = std::max(sumHi, b.x + b.y);
      diffLo = std::min(diffLo, a.x - b.y), diffHi = std::max(diffHi, b.x - a.y);
    }
  if (!any) return;  // an empty icon keeps the whole square
  s.contentMin = lo, s.contentMax = hi;
  s.sumMin = sumLo, s.sumMax = sumHi, s.diffMin = diffLo, s.diffMax = diffHi;
}

// The part of a polygon where a.x * x + a.y * y <= c (one step of Sutherland and Hodgman).
std::vector<Vec2> clipHalfPlane(const std::vector<Vec2>& in, Vec2 a, float c) {
  std::vector<Vec2> out;
  for (size_t i = 0; i < in.size(); ++i) {
    // The last vertex pairs with the first to close the outline; an empty input simply gives an
    // empty result.
    const Vec2 p = in[i], q = in[(i + 1) % in.size()];
    const float dp = glm::dot(a, p) - c, dq = glm::dot(a, q) - c;
    if (dp <= 0) out.push_back(p);
    // Adds the crossing point when the ends lie strictly on opposite sides. A vertex on the line
    // was already kept as itself, so it is not added twice, and dp - dq cannot be 0. With dp = -1
    // and dq = 3 the cut falls a quarter of the way along.
    if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) out.push_back(p + (q - p) * (dp / (dp - dq)));
  }
  return out;
}

struct PanelDef {
  const char* name;
  float radius;
  bool pill;
  float shade;
};
// Icons are registered after these panels, so an icon of the same name would replace the panel.
constexpr PanelDef kPanels[] = {
    {"panel", 18, false, 1},     {"button", 12, false, 0.84f},  {"rounded", 8, false, 1},
    {"UISprite", 8, false, 1},   {"Background", 8, false, 1},   {"InputFieldBackground", 8, false, 1},
    {"pill", 0, true, 1},        {"circle", 0, true, 1},        {"Knob", 0, true, 1},
};

}  // namespace

// The zero fill makes the whole atlas transparent, so whatever is not painted later stays clear.
SpriteLibrary::SpriteLibrary() : pixels_(static_cast<size_t>(kAtlasWidth) * kAtlasHeight * 4, 0) {
  // Cell 0: an opaque white square in its middle, for plain rectangles and panels. The clear
  // border around it keeps the white from bleeding into the neighbouring icons' mipmaps.
  for (int j = kCell / 4; j < kCell * 3 / 4; ++j)
    for (int i = kCell / 4; i < kCell * 3 / 4; ++i) {
      const size_t o = (static_cast<size_t>(j) * kAtlasWidth + i) * 4;
      pixels_[o] = pixels_[o + 1] = pixels_[o + 2] = pixels_[o + 3] = 255;
    }
  sprites_[""] = SpriteInfo{SpriteKind::Plain};
  for (const PanelDef& p : kPanels) {
    SpriteInfo s;
    s.kind = SpriteKind::Panel;
    s.cornerRadius = p.radius;
    s.pill = p.pill;
    s.shade = p.shade;
    sprites_[p.name] = s;
  }
  // Icons fill a square of perRow by perRow cells at the top of the atlas; the portrait slots
  // begin right below it, at y = kAtlasWidth.
  const int perRow = kAtlasWidth / kCell;
  // Cell 0 is taken by the white square.
  int index = 1;
  for (const auto& [name, icon] : iconTable()) {
    // Going further would paint icons into the portrait area. A name left out gets no entry, so
    // lookup answers it with the fallback.
    if (index >= perRow * perRow) {
      Log::error("sprite atlas is full; icon \"" + name + "\" is left out");
      break;
    }
    const int cx = (index % perRow) * kCell, cy = (index / perRow) * kCell;
    paintIcon(icon, pixels_, kAtlasWidth, cx, cy, kCell);
    SpriteInfo s;
    s.kind = SpriteKind::Icon;
    // Inset by half a texel of the coarsest mipmap level the renderer uses (kMaxMipLevel), so
    // filtering never reaches into the next cell.
    const float inset = 0.5f * static_cast<float>(1 << kMaxMipLevel);
    const Vec2 atlas(kAtlasWidth, kAtlasHeight);
    s.uvMin = (Vec2(cx, cy) + Vec2(inset)) / atlas;
    s.uvMax = (Vec2(cx + kCell, cy + kCell) - Vec2(inset)) / atlas;
    // Needs the same inset as the rectangle above, or the measured bounds would not line up with
    // uvMin..uvMax.
    measureContent(pixels_, kAtlasWidth, cx, cy, kCell, inset, s);
    sprites_[name] = s;
    ++index;
  }
  // "rounded" has to stay in kPanels: the [] would otherwise quietly add an empty entry and use
  // that as the fallback.
  fallback_ = sprites_["rounded"];
}

// The polygon must be convex and in the icon's 0..1 square with y downward, like the measured
// bounds; margin is in the same units. The result is empty when the polygon misses the content
// altogether.
std::vector<Vec2> clipToContent(const std::vector<Vec2>& polygon, const SpriteInfo& s, float margin) {
  const float d = margin * 1.41422f;  // a margin across a diagonal is that much in x + y or x - y
  std::vector<Vec2> p = polygon;
  // clipHalfPlane keeps what is at most c, so a lower bound is passed with both sides negated:
  // contentMin.x = 0.2 and margin 0.05 give -x <= -0.15, that is x >= 0.15.
  p = clipHalfPlane(p, {-1, 0}, -(s.contentMin.x - margin));
  p = clipHalfPlane(p, {1, 0}, s.contentMax.x + margin);
  p = clipHalfPlane(p, {0, -1}, -(s.contentMin.y - margin));
  p = clipHalfPlane(p, {0, 1}, s.contentMax.y + margin);
  p = clipHalfPlane(p, {-1, -1}, -(s.sumMin - d));
  p = clipHalfPlane(p, {1, 1}, s.sumMax + d);
  p = clipHalfPlane(p, {-1, 1}, -(s.diffMin - d));
  p = clipHalfPlane(p, {1, -1}, s.diffMax + d);
  return p;
}

const SpriteInfo& SpriteLibrary::lookup(std::string_view name) {
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  // insert reports true just the first time, so an unknown name drawn in each frame is logged
  // once.
  if (warned_.insert(std::string(name)).second)
    Log::warning("no sprite named \"" + std::string(name) + "\"; drawing a plain rounded panel");
  return fallback_;
}

// Unlike lookup this logs nothing. A portrait's name counts from definePortrait on, before its
// picture is drawn.
bool SpriteLibrary::knows(std::string_view name) const { return sprites_.count(name) > 0; }

// Gives the slot number and its top-left texel in the atlas, or -1 with x and y left untouched.
// Either pointer may be null.
int SpriteLibrary::portraitSlot(std::string_view name, int* x, int* y) const {
  const auto it = portraitSlots_.find(name);
  if (it == portraitSlots_.end()) return -1;
  const int perRow = kAtlasWidth / kPortraitWidth;
  if (x) *x = (it->second % perRow) * kPortraitWidth;
  // Slots fill row by row below the icon square; with four to a row, slot 5 would be column 1 of
  // row 1.
  if (y) *y = kAtlasWidth + (it->second / perRow) * kPortraitHeight;
  return it->second;
}

bool SpriteLibrary::definePortrait(const std::string& name, std::string_view fallback) {
  // Must come before the sprite check: a defined portrait also has an entry in sprites_, so a
  // repeated call would otherwise fail. The repeat keeps the slot and ignores the new fallback.
  if (portraitSlots_.count(name)) return true;
  if (sprites_.count(name) || static_cast<int>(portraitSlots_.size()) >= kPortraitSlots) return false;
  // The count serves as the next free number, which holds as long as entries are not removed from
  // portraitSlots_.
  const int slot = static_cast<int>(portraitSlots_.size());
  portraitSlots_[name] = slot;
  // Copies the fallback's look, so the name can be drawn before its portrait exists. An unknown
  // fallback brings lookup's warning and the rounded panel.
  sprites_[name] = lookup(fallback);
  return true;
}

// Call this once the slot's pixels are in place, since from here on the name shows them. A name
// that was never defined is ignored.
void SpriteLibrary::portraitDrawn(const std::string& name) {
  int x = 0, y = 0;
  if (portraitSlot(name, &x, &y) < 0) return;
  // Starting afresh drops what was copied from the fallback. The content bounds keep their
  // defaults because a portrait's pixels are not measured here.
  SpriteInfo s;
  s.kind = SpriteKind::Icon;
  // Inset as the icons are (see above), so the neighbouring slot never filters in.
  const float inset = 0.5f * static_cast<float>(1 << kMaxMipLevel);
  const Vec2 atlas(kAtlasWidth, kAtlasHeight);
  s.uvMin = (Vec2(x, y) + Vec2(inset)) / atlas;
  s.uvMax = (Vec2(x + kPortraitWidth, y + kPortraitHeight) - Vec2(inset)) / atlas;
  s.aspect = static_cast<float>(kPortraitWidth) / kPortraitHeight;
  sprites_[name] = s;
}

// Panels in table order, then icons by name; portraits are not included. It builds the whole icon
// table again just for its keys, so it is better not called in each frame.
std::vector<std::string> SpriteLibrary::names() {
  std::vector<std::string> out;
  for (const PanelDef& p : kPanels) out.push_back(p.name);
  for (const auto& [name, icon] : iconTable()) out.push_back(name);
  return out;
}

}  // namespace engine

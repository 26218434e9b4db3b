/*
 * Provides angle, rotation and interpolation helpers on top of glm, taking and returning degrees
 * while computing in radians. fromEuler() and toEuler() depend on the same rotation order, so they
 * must change together. Values going into asin and acos are clamped, because rounding slightly
 * past 1 would give NaN.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

float normalizeDegrees(float degrees) {
  // fmod keeps the sign of its input: -30 stays -30 and then becomes 330.
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // A tiny negative such as -0.000001 plus 360 rounds to exactly 360, which must become 0.
  if (d >= 360.0f) d -= 360.0f;
  return d == 0.0f ? 0.0f : d;  // no negative zero
}

Quat angleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat fromEuler(const Vec3& e) {
  return angleAxis(e.y, kUp) * angleAxis(e.x, kRight) * angleAxis(e.z, kForward);
}

Vec3 toEuler(const Quat& qIn) {
  // Rotation matrix of Ry*Rx*Rz; read the angles back from its entries.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // glm is column-major: m[col][row].
  const float m12 = m[2][1];  // row 1, col 2
  // For this rotation order the entry equals -sin(pitch).
  float pitch = std::asin(std::clamp(-m12, -1.0f, 1.0f));
  float yaw, roll;
  // Within about 0.8 degrees of straight up or down, cos(pitch) is nearly 0 and yaw and roll
  // cannot be told apart, so roll is set to 0 and yaw takes the whole turn.
  if (std::abs(m12) < 0.9999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0.0f;
  }
  return {normalizeDegrees(glm::degrees(pitch)), normalizeDegrees(glm::degrees(yaw)),
          normalizeDegrees(glm::degrees(roll))};
}

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  if (glm::length(forwardIn) < 1e-6f) return Quat(1, 0, 0, 0);
  Vec3 f = glm::normalize(forwardIn);
  Vec3 up = upIn;
  // An up vector parallel to forward gives no right axis. World up replaces it, or +Z when forward
  // is itself nearly vertical.
  if (glm::length(glm::cross(up, f)) < 1e-6f) up = std::abs(f.y) < 0.9f ? kUp : kForward;
  Vec3 r = glm::normalize(glm::cross(up, f));
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Vec3 slerp(const Vec3& a, const Vec3& b, float t) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return lerp(a, b, t);
  Vec3 na = a / la, nb = b / lb;
  float dot = std::clamp(glm::dot(na, nb), -1.0f, 1.0f);
  // From (2,0,0) to (0,4,0) at t = 0.5 the direction turns 45 degrees and the length is 3, giving
  // about (2.12, 2.12, 0). Here t is not clamped, unlike in the quaternion overload.
  float theta = std::acos(dot) * t;
  // The part of nb perpendicular to na; it spans the plane of the turn and vanishes when the two
  // are parallel.
  Vec3 rel = nb - na * dot;
  if (glm::length(rel) < 1e-6f) {
    if (dot > 0) return lerp(a, b, t);
    // Opposite directions: turn about any perpendicular axis.
    Vec3 axis = std::abs(na.x) < 0.9f ? glm::cross(na, kRight) : glm::cross(na, kUp);
    rel = glm::normalize(axis);
  } else {
    rel = glm::normalize(rel);
  }
  Vec3 dir = na * std::cos(theta) + rel * std::sin(theta);
  return dir * lerp(la, lb, t);
}

Quat slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f)); }
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
float lerp(float a, float b, float t) { return a + (b - a) * t; }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float moveTowards(float current, float target, float maxDelta) {
  // Prevents overshoot: from 3 to 10 in steps of 4 gives 7, then 10.
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float angleBetween(const Vec3& a, const Vec3& b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return 0;
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

}  // namespace engine::math

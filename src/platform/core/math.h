#pragma once
// Maths types for game code. World axes: +X right, +Y up, +Z forward.
//
// Euler angles are in degrees, each normalised to 0..360. The convention is yaw about the
// vertical axis (y), pitch about x, roll about z, applied roll first, then pitch, then yaw:
// rotation = Ry(yaw) * Rx(pitch) * Rz(roll). A positive yaw turns +Z toward +X (clockwise seen
// from above); a positive pitch tips the nose (+Z) down.
#define GLM_FORCE_RADIANS
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  static Color rgba8(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
};

namespace math {

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kForward{0, 0, 1};

// Wraps an angle in degrees into 0..360 (360 itself becomes 0).
float normalizeDegrees(float degrees);
Quat fromEuler(const Vec3& eulerDegrees);
// Inverse of fromEuler, each angle in 0..360. At pitch ±90 the roll is folded into the yaw.
Vec3 toEuler(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose forward (+Z) points along `forward`, with `up` as the preferred up.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
// Spherical interpolation of directions: angle and length are interpolated separately.
Vec3 slerp(const Vec3& a, const Vec3& b, float t);
Quat slerp(const Quat& a, const Quat& b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
float lerp(float a, float b, float t);
float clamp01(float v);
float moveTowards(float current, float target, float maxDelta);
// Degrees between two directions, 0..180.
float angleBetween(const Vec3& a, const Vec3& b);

}  // namespace math
}  // namespace engine

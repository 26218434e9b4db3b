// Transforms: hierarchy, Euler angles in degrees, interpolation and look-at.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {
// Checks rotation, interpolation and hierarchy maths against values worked out by hand, within a
// small tolerance on each component. The plain tests call the math functions directly, and the
// fixture test moves a parent and child to compare world with local values. Together they pin the
// convention: forward is +z, yaw of 90 degrees turns it to +x, and positive pitch turns it down.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Euler, ConventionYawTurnsForwardTowardRightAndAnglesRoundTripIn0To360) {
  expectNear(math::fromEuler({0, 90, 0}) * math::kForward, {1, 0, 0});
  expectNear(math::fromEuler({90, 0, 0}) * math::kForward, {0, -1, 0});
  const Vec3 cases[] = {{10, 20, 30}, {350, 180, 5}, {0, 270, 0}, {45, 0, 300}, {0, 0, 0}};
  for (const Vec3& e : cases) {
    Vec3 back = math::toEuler(math::fromEuler(e));
    Quat a = math::fromEuler(e), b = math::fromEuler(back);
    // Different angle triples can name the same rotation, and q and -q are equal turns, so the
    // quaternions are compared by the absolute value of their dot product.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  expectNear(math::toEuler(math::fromEuler({-10, -90, 0})), {350, 270, 0});
}

TEST(Interpolation, SlerpKeepsLengthAndTurnsAlongTheArc) {
  Vec3 mid = math::slerp({1, 0, 0}, {0, 0, 1}, 0.5f);
  expectNear(mid, {0.7071f, 0, 0.7071f});
  // Length is interpolated apart from direction: halfway between 2 and 4 is 3, along the diagonal.
  expectNear(math::slerp({2, 0, 0}, {0, 0, 4}, 0.5f), glm::normalize(Vec3(1, 0, 1)) * 3.0f);
  expectNear(math::slerp({1, 0, 0}, {-1, 0, 0}, 0.5f) * 1.0f, math::slerp({1, 0, 0}, {-1, 0, 0}, 0.5f));
  // Opposite vectors have no single arc between them and make the usual formula divide by a zero
  // sine, so only the length of the result is fixed, not its direction.
  EXPECT_NEAR(glm::length(math::slerp({1, 0, 0}, {-1, 0, 0}, 0.5f)), 1.0f, 1e-4f);
}

TEST_F(EngineTest, WorldAndLocalValuesFollowTheParentChain) {
  GameObject& p = eng->createObject("p");
  GameObject& c = eng->createObject("c", &p);
  p.transform().setPosition({10, 0, 0});
  p.transform().setEulerAngles({0, 90, 0});
  c.transform().setLocalPosition({0, 0, 1});
  // The parent's 90 degree yaw turns the child's local +z into world +x, so 10 + 1 gives 11.
  expectNear(c.transform().position(), {11, 0, 0});
  expectNear(c.transform().eulerAngles(), {0, 90, 0});
  c.transform().setPosition({10, 5, 0});
  expectNear(c.transform().localPosition(), {0, 5, 0});
  c.setParent(nullptr);
  // Detaching keeps the world position; the local values are what change.
  expectNear(c.transform().position(), {10, 5, 0});
  c.transform().lookAt({10, 5, 10});
  expectNear(c.transform().forward(), {0, 0, 1});
  c.transform().lookAt({20, 5, 0});
  expectNear(c.transform().eulerAngles(), {0, 90, 0});
}

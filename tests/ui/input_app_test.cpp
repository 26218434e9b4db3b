// Keys per frame, the pointer queue, and the app services (random, screen, camera, quit).
#include <gtest/gtest.h>

#include <set>

#include "support/engine_fixture.h"
#include "platform/app/application.h"
#include "platform/app/camera.h"
#include "platform/app/random.h"
#include "platform/app/screen.h"
#include "platform/input/input.h"

namespace ui_test {
namespace {

using namespace engine;

class InputTest : public testing_support::EngineTest {
 protected:
  InputSystem& in() { return world::system<InputSystem>(); }
};

// getKeyDown and getKeyUp report a change and hold for the frame in which it arrives. getKey
// reports the state and stays true until the release has been handled.
TEST_F(InputTest, KeyDownAndUpAreTrueForOneFrameOnly) {
  // queueKey returns whether it knows the name, so the ASSERT stops the test early if the key was
  // refused.
  ASSERT_TRUE(in().queueKey("escape", true));  // names match without case
  EXPECT_FALSE(Input::getKey(Input::kBackKey)) << "not before the next frame";
  steps(1);
  EXPECT_TRUE(Input::getKeyDown("Escape"));
  EXPECT_TRUE(Input::getKey("Escape"));
  steps(1);
  EXPECT_FALSE(Input::getKeyDown("Escape"));
  EXPECT_TRUE(Input::getKey("Escape"));
  in().queueKey("Escape", false);
  steps(1);
  EXPECT_TRUE(Input::getKeyUp("Escape"));
  EXPECT_FALSE(Input::getKey("Escape"));
  steps(1);
  EXPECT_FALSE(Input::getKeyUp("Escape"));
}

// A tap is spread out: the press arrives in the first frame and the release in the next, so code
// that polls once a frame sees both.
TEST_F(InputTest, TapSpansTwoFramesAndAQuickPressIsNotLost) {
  ASSERT_TRUE(in().queueKeyTap("Space"));
  steps(1);
  EXPECT_TRUE(Input::getKeyDown("Space"));
  EXPECT_FALSE(Input::getKeyUp("Space"));
  steps(1);
  EXPECT_TRUE(Input::getKeyUp("Space"));

  // "Back" presses and "Escape" releases the same key within one frame. Both edges must be
  // reported, while getKey already gives the final state, up.
  in().queueKey("Back", true);  // the phone's back key, as an alias
  in().queueKey("Escape", false);
  steps(1);
  EXPECT_TRUE(Input::getKeyDown("Escape"));
  EXPECT_TRUE(Input::getKeyUp("Escape"));
  EXPECT_FALSE(Input::getKey("Escape"));

  // An unknown name returns false and does not throw.
  EXPECT_FALSE(in().queueKey("Escpae", true));
  EXPECT_FALSE(Input::isKnownKey("Escpae"));
}

TEST_F(InputTest, AxesCombineKeysAndStick) {
  // The key and the half-pushed stick point the same way, yet together they must give -1 and not
  // -1.5.
  in().queueKey("Left", true);
  in().queueGamepadAxis(GamepadAxis::LeftX, -0.5f);
  in().queueGamepadAxis(GamepadAxis::LeftY, 3);
  steps(1);
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), -1);
  EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 1) << "clamped";
}

TEST_F(InputTest, PointerStateAndTouches) {
  in().queuePointer(PointerAction::Down, {10, 20});
  // Id 1 is a second finger. Pointer 0, the default id, is the one that also acts as the mouse, as
  // the later checks show.
  in().queuePointer(PointerAction::Down, {500, 20}, 1);
  steps(1);
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);
  in().queuePointer(PointerAction::Up, {30, 40});
  steps(1);
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 30);
  // A lifted touch is still listed, as Ended, in the frame of its release. It drops out one frame
  // later, which leaves only finger 1.
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  steps(1);
  EXPECT_EQ(Input::touchCount(), 1);
}

TEST(RandomTest, IntegerRangeIsHalfOpenAndCoversEveryValue) {
  Random::initState(7);
  std::set<int> seen;
  // With 2000 draws over five values, missing one is practically impossible, and the fixed seed
  // makes each run the same.
  for (int i = 0; i < 2000; ++i) {
    const int v = Random::range(1, 6);
    ASSERT_GE(v, 1);
    ASSERT_LT(v, 6);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
  // An empty range gives back its bound; there is no value below 3 to pick.
  EXPECT_EQ(Random::range(3, 3), 3);
  for (int i = 0; i < 200; ++i) {
    const int v = Random::range(5, 2);  // reversed: (2, 5]
    ASSERT_GT(v, 2);
    ASSERT_LE(v, 5);
  }
  // The float overload is checked with both ends allowed, unlike the integer one, which leaves out
  // its second argument.
  for (int i = 0; i < 200; ++i) {
    const float f = Random::range(0.5f, 1.5f);
    ASSERT_GE(f, 0.5f);
    ASSERT_LE(f, 1.5f);
  }
}

// Reseeding must restart the sequence completely. Twenty draws out of a thousand values make it
// practically impossible for two different seeds to agree by chance.
TEST(RandomTest, SameSeedSameSequence) {
  auto draw = [] {
    std::vector<int> v;
    for (int i = 0; i < 20; ++i) v.push_back(Random::range(0, 1000));
    return v;
  };
  Random::initState(42);
  const auto a = draw();
  Random::initState(42);
  EXPECT_EQ(draw(), a);
  Random::initState(43);
  EXPECT_NE(draw(), a);
}

using AppTest = testing_support::EngineTest;

TEST_F(AppTest, ScreenCameraAndQuitAreRecorded) {
  Screen::setResolution(1280, 720, true);
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_TRUE(Screen::fullScreen());
  GameObject& cam = GameObject::create("Main Camera");
  // The tag is what makes this the main camera. "Other" has a Camera too but no tag, so it must
  // not be picked.
  cam.setTag("MainCamera");
  Camera& c = cam.addComponent<Camera>();
  GameObject::create("Other").addComponent<Camera>();
  ASSERT_EQ(Camera::main(), &c);
  // 1000 / 1000 gives an aspect of 1, so the camera follows a resolution set after it was created.
  // An explicit setAspect then takes over.
  Screen::setResolution(1000, 1000, false);
  EXPECT_FLOAT_EQ(c.aspect(), 1) << "follows the screen until asked";
  Camera::main()->setAspect(1.7777778f);
  EXPECT_FLOAT_EQ(c.aspect(), 1.7777778f);

  EXPECT_FALSE(world::quitRequested());
  // Quitting only records a request; the test carries on and reads it back.
  Application::quit();
  EXPECT_TRUE(world::quitRequested());
  EXPECT_EQ(Application::version(), SPOTON_VERSION);
}

}  // namespace
}  // namespace ui_test

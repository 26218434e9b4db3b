// Panel animations run on real time, also while game time stands still.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_tween.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class TweenTest : public UiTest {
 protected:
  TweenTest() {
    GameObject& root = canvas();
    panelObj = &panel(root, "PausePanel", {640, 360}, {400, 300});
    tween = &panelObj->addComponent<UiTween>();
    // Linear over half a second, so the scale is simply twice the elapsed seconds, and the tests
    // can work out each expected value.
    tween->configure(TweenProperty::Scale, {0, 0, 0}, {1, 1, 1}, 0.5f, Ease::Linear);
    tween->onComplete.push_back([this] { ++completed; });
    tween->onRewind.push_back([this] { ++rewound; });
    // The steps in these tests still move the animation, because it uses real frame time and not
    // the scaled game time.
    Time::setTimeScale(0);  // a pause menu opens with the game stopped
  }
  // Reading x is enough, since the scale animations here use the same value on all three axes.
  float scale() const { return panelObj->transform().localScale().x; }
  GameObject* panelObj;
  UiTween* tween;
  int completed = 0, rewound = 0;
};

TEST_F(TweenTest, RestartRunsToTheEndOnRealTimeAtTimeScaleZero) {
  tween->restart();
  EXPECT_FLOAT_EQ(scale(), 0) << "restart jumps to the start at once";
  // 10 frames of 0.025 s are 0.25 s, half of the duration.
  steps(10, 0.025f);
  EXPECT_NEAR(scale(), 0.5f, 1e-4);
  steps(10, 0.025f);
  EXPECT_FLOAT_EQ(scale(), 1);
  EXPECT_FALSE(tween->isPlaying());
  // Extra frames after the end, to show that a finished animation does not complete again.
  steps(5);
  EXPECT_EQ(completed, 1) << "completes once";
  EXPECT_EQ(Time::time(), 0) << "game time stood still throughout";
}

TEST_F(TweenTest, BackwardsReturnsFromWhereItStands) {
  tween->restart();
  // Forward for 0.2 s reaches 0.4. Going back for 0.1 s then gives 0.2, which shows it reverses
  // from where it stands and does not jump to the end first.
  steps(10, 0.02f);  // 0.2 s in
  tween->playBackwards();
  steps(5, 0.02f);
  EXPECT_NEAR(scale(), 0.2f, 1e-4);
  steps(10, 0.02f);
  EXPECT_FLOAT_EQ(scale(), 0);
  // Reaching the start while running backwards calls onRewind and not onComplete.
  EXPECT_EQ(rewound, 1);
  EXPECT_EQ(completed, 0);
  tween->playBackwards();  // already at the start: nothing
  EXPECT_FALSE(tween->isPlaying());
  tween->playForward();
  // 0.6 s is more than the full 0.5 s, so this run must finish.
  steps(30, 0.02f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DelayHoldsTheStartAndKillFreezesForGood) {
  // The first five frames use up the 0.1 s delay. The next five are 0.1 s of animation, which
  // gives 0.2.
  tween->delaySeconds = 0.1f;
  tween->restart();
  steps(5, 0.02f);
  EXPECT_FLOAT_EQ(scale(), 0) << "still in the delay";
  steps(5, 0.02f);
  EXPECT_NEAR(scale(), 0.2f, 1e-4);
  // After kill() neither restart() nor playForward() may move it again, so the scale stays at 0.2.
  tween->kill();
  steps(10);
  EXPECT_NEAR(scale(), 0.2f, 1e-4);
  tween->restart();
  tween->playForward();
  steps(10);
  EXPECT_NEAR(scale(), 0.2f, 1e-4) << "a killed animation ignores later calls";
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, EndlessYoyoPulsesAndKeepsRunningWhileHidden) {
  tween->configure(TweenProperty::Scale, {1, 1, 1}, {1.2f, 1.2f, 1.2f}, 0.5f, Ease::Linear);
  // -1 means repeat without end, so onComplete must not be called however long it runs.
  tween->loops = -1;
  tween->loopType = LoopType::Yoyo;
  tween->restart();
  // 0.5 s is one full pass, up to 1.2. The hidden 0.25 s after it are half of the way back, 1.1.
  steps(25, 0.02f);
  EXPECT_NEAR(scale(), 1.2f, 1e-4);
  panelObj->setActive(false);
  steps(10, 0.025f);
  EXPECT_NEAR(scale(), 1.1f, 1e-4) << "on its way back down";
  steps(100);
  EXPECT_TRUE(tween->isPlaying());
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, CallbacksMayChangeTheirOwnListWhileRunning) {
  // A one-shot handler clears the list it runs from; another chains more handlers onto it.
  auto note = std::make_shared<std::string>("done");
  std::string seen;
  // The fixture's own counter is ahead of this handler in the list, so it has already run when the
  // list is cleared.
  tween->onComplete.push_back([this, note, &seen] {
    seen = *note;
    // Clears the list that is being run, this handler included. Reading `note` afterwards works
    // only if the running callback is kept alive separately from the list.
    tween->onComplete.clear();
    for (int i = 0; i < 64; ++i) tween->onComplete.push_back([this] { ++completed; });
    seen += *note;  // still alive: the list being cleared must not take this handler with it
  });
  tween->restart();
  steps(30, 0.02f);
  EXPECT_EQ(seen, "donedone");
  EXPECT_EQ(completed, 1) << "handlers added while finishing run on the next finish, not this one";
  tween->restart();
  steps(30, 0.02f);
  // The fixture's counter was cleared with the rest, so the second finish runs just the 64 added
  // handlers: 1 + 64 = 65.
  EXPECT_EQ(completed, 65);
}

TEST_F(TweenTest, AlphaFadesTheSubtreeThroughACanvasGroup) {
  GameObject& child = panel(*panelObj, "Icon", {200, 150}, {50, 50});
  child.getComponent<Image>()->setColor({1, 1, 1, 0.5f});
  // Alpha is taken from the x component of the two vectors; y and z stay 0.
  tween->configure(TweenProperty::Alpha, {0, 0, 0}, {1, 0, 0}, 0.2f, Ease::Linear);
  tween->restart();
  steps(5, 0.02f);
  // The test adds no CanvasGroup itself, so the animation has to have put one on the panel.
  ASSERT_NE(panelObj->getComponent<CanvasGroup>(), nullptr);
  // Halfway through, the group's alpha is 0.5, multiplied by the icon's own 0.5.
  EXPECT_NEAR(child.getComponent<Image>()->effectiveAlpha(), 0.25f, 1e-4);
}

TEST_F(TweenTest, PositionMovesTheAnchoredPosition) {
  // No easing is given, so only the end value is checked; it does not depend on the curve.
  tween->configure(TweenProperty::Position, {640, 1000, 0}, {640, 360, 0}, 0.1f);
  tween->restart();
  steps(10);
  const Vec2 p = panelObj->getComponent<RectTransform>()->anchoredPosition();
  EXPECT_FLOAT_EQ(p.y, 360);
}

}  // namespace
}  // namespace ui_test

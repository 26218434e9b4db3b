// Rects on the canvas, hit-testing order, and clicks from pointer events and from the
// automation click.
#include <gtest/gtest.h>

#include "platform/core/world_create.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// Builds small canvases with the fixture's helpers and checks where widgets land and which button
// a press reaches. Clicks arrive by two routes: pointer events, which are queued and take effect
// when a frame runs, and a direct click call, which returns a result with an error text. Button
// handlers increment counters local to the test, so the expectations compare running totals. The
// two parameterised suites take their inputs from tables: one of layouts with expected rectangles,
// one of ways to make a button unclickable.
struct RectCase {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
  Vec3 parentScale;
  Rect expected;  // canvas units, inside a 400x200 parent whose top-left is at (100, 50)
};

class RectMath : public UiTest, public ::testing::WithParamInterface<RectCase> {};

// No frame is stepped between setting the layout and reading canvasRect(), so the rectangle must
// be correct straight after the setters. The parent is centred at (300, 150) and measures 400x200,
// which puts its unscaled top-left at (100, 50).
TEST_P(RectMath, WidgetLandsWhereItsAnchorsPivotAndScaleSay) {
  const RectCase& c = GetParam();
  GameObject& root = canvas();
  GameObject& parent = widget(root, "Parent", {300, 150}, {400, 200});
  parent.transform().setLocalScale(c.parentScale);
  GameObject& child = engine::GameObject::create("Child", &parent);
  auto& rt = child.addComponent<RectTransform>();
  rt.setAnchors(c.anchorMin, c.anchorMax);
  rt.setPivot(c.pivot);
  rt.setAnchoredPosition(c.position);
  rt.setSizeDelta(c.sizeDelta);
  const Rect r = rt.canvasRect();
  EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3) << c.what;
  EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3) << c.what;
  EXPECT_NEAR(r.size.x, c.expected.size.x, 1e-3) << c.what;
  EXPECT_NEAR(r.size.y, c.expected.size.y, 1e-3) << c.what;
}

// With y pointing down, the pivot point lies at the anchor plus the position, and sizeDelta is
// added to the span between the anchors. The inset case gives 400 - 20 = 380 by 200 - 20 = 180,
// centred on (300, 150), so it starts at (110, 60). For the half-scale parent, 400x200 becomes
// 200x100 around that same centre and starts at (200, 100).
INSTANTIATE_TEST_SUITE_P(
    Cases, RectMath,
    ::testing::Values(
        RectCase{"centred fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {1, 1, 1}, {{250, 130}, {100, 40}}},
        RectCase{"top-left corner, pivot top-left, moved down-right", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 50}, {1, 1, 1}, {{110, 70}, {50, 50}}},
        RectCase{"bottom-right corner, pivot bottom-right", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}, {1, 1, 1}, {{450, 200}, {50, 50}}},
        RectCase{"stretched with a 10 inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {1, 1, 1}, {{110, 60}, {380, 180}}},
        RectCase{"right half", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1, 1}, {{300, 50}, {200, 200}}},
        RectCase{"parent at half scale shrinks toward the parent's pivot", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.5f, 0.5f, 1}, {{200, 100}, {200, 100}}},
        RectCase{"parent at zero scale leaves nothing", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1}, {{300, 150}, {0, 0}}}));

TEST_F(UiTest, RootCanvasCoversTheReferenceCanvasWhateverItsSettings) {
  GameObject& root = canvas();
  // Gives the root a rectangle that would be plainly visible in the result if it were used; the
  // expected answer is still the full 1280x720.
  root.getComponent<RectTransform>()->place({0.3f, 0.3f}, {5, 5}, {10, 10});
  EXPECT_EQ(root.getComponent<RectTransform>()->canvasRect(), (Rect{{0, 0}, {1280, 720}}));
}

TEST_F(UiTest, PressAndReleaseOnTheSameButtonClickOnceOnTheNextFrame) {
  GameObject& root = canvas();
  int clicks = 0;
  button(root, "Play", {200, 200}, {100, 50}, clicks);

  // Both events are queued directly, not through pointer(), which would run a frame after each
  // one.
  input().queuePointer(PointerAction::Down, {200, 200});
  input().queuePointer(PointerAction::Up, {210, 205});
  EXPECT_EQ(clicks, 0) << "queued input waits for the next frame";
  steps(1);
  EXPECT_EQ(clicks, 1) << "press and release in one frame still click";

  pointer(PointerAction::Down, {200, 200});
  // The button spans x 150 to 250 and y 175 to 225, so (240, 210) is still inside it.
  pointer(PointerAction::Move, {240, 210});
  pointer(PointerAction::Up, {240, 210});
  EXPECT_EQ(clicks, 2) << "a drag that stays on the button clicks";
}

TEST_F(UiTest, PressAndReleaseOnDifferentButtonsClickNeither) {
  GameObject& root = canvas();
  int a = 0, b = 0;
  button(root, "A", {100, 100}, {100, 50}, a);
  button(root, "B", {400, 100}, {100, 50}, b);
  pointer(PointerAction::Down, {100, 100});
  pointer(PointerAction::Up, {400, 100});
  // Covers the reverse slip: a press that began on no button must not turn into a click when
  // released over B.
  pointer(PointerAction::Down, {700, 500});  // empty canvas
  pointer(PointerAction::Up, {400, 100});
  EXPECT_EQ(a + b, 0);
}

TEST_F(UiTest, TopmostWidgetTakesThePointer) {
  int under = 0, over = 0, sorted = 0;
  GameObject& back = canvas("Back", 5);
  GameObject& front = canvas("Front", 0);
  button(front, "Under", {300, 300}, {200, 200}, under);
  button(front, "Over", {300, 300}, {100, 100}, over);  // later sibling: drawn above
  button(back, "Sorted", {600, 300}, {100, 100}, sorted);
  // Shares the counter of "Under", so the final under == 1 also shows that the press at (600, 300)
  // did not reach this button.
  button(front, "Hidden", {600, 300}, {100, 100}, under);  // lower sort order: below "Sorted"

  pointer(PointerAction::Down, {300, 300});
  pointer(PointerAction::Up, {300, 300});
  // "Under" spans 200 to 400 on both axes and "Over" only 250 to 350, so this point lies outside
  // the smaller one.
  pointer(PointerAction::Down, {220, 220});  // only the big one here
  pointer(PointerAction::Up, {220, 220});
  pointer(PointerAction::Down, {600, 300});
  pointer(PointerAction::Up, {600, 300});
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 1);
  EXPECT_EQ(sorted, 1) << "the higher canvas sort order is on top although created first";
}

TEST_F(UiTest, ContentInsideAButtonPassesThePressToIt) {
  GameObject& root = canvas();
  int clicks = 0;
  Button& b = button(root, "Start", {300, 300}, {200, 80}, clicks);
  GameObject& icon = panel(b.gameObject(), "Icon", {100, 40}, {40, 40});  // raycast target
  // Child positions are measured from the button's top-left corner, so (100, 40) is the middle of
  // the 200x80 button and the label covers it completely.
  GameObject& label = widget(b.gameObject(), "Label", {100, 40}, {200, 80});
  label.addComponent<Text>().setText("START");
  pointer(PointerAction::Down, {300, 300});
  pointer(PointerAction::Up, {300, 300});
  EXPECT_EQ(clicks, 1);
  // The icon has no Button of its own; the direct click must find the one on its parent.
  EXPECT_TRUE(ui().click(icon));
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, PointerPassesThroughGroupsThatDoNotBlockAndUnderNoCanvas) {
  GameObject& root = canvas();
  int clicks = 0;
  button(root, "Button", {300, 300}, {100, 100}, clicks);
  // Added after the button and larger than it, so it would take the press if its group blocked
  // raycasts.
  GameObject& overlay = panel(root, "Overlay", {300, 300}, {400, 400});
  overlay.addComponent<CanvasGroup>().setBlocksRaycasts(false);
  GameObject& loose = engine::GameObject::create("Loose");  // no canvas above: never drawn or hit
  loose.addComponent<RectTransform>().place({0, 0}, {300, 300}, {400, 400});
  loose.addComponent<Image>();
  pointer(PointerAction::Down, {300, 300});
  pointer(PointerAction::Up, {300, 300});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, AutomationClickRunsTheHandlerAtOnce) {
  GameObject& root = canvas();
  int clicks = 0;
  Button& b = button(root, "Resume", {640, 360}, {200, 60}, clicks);
  // No frame is stepped before the counter is checked, unlike with queued pointer events.
  const ClickResult r = ui().click(b.gameObject());
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(clicks, 1);
}

// Each case breaks one thing about an otherwise clickable button and expects the reason.
struct Refusal {
  const char* what;
  std::function<void(GameObject& canvas, Button& b)> breakIt;
  const char* reason;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Refusal. It makes failures show the case label instead of the raw bytes of the struct.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class ClickRefusals : public UiTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ClickRefusals, RefusedWithAReasonAndNothingRuns) {
  GameObject& root = canvas();
  // The menu fills the 1280x720 canvas, so positions inside it equal canvas units. It also gives
  // the cases a parent to break separately from the button.
  GameObject& menu = widget(root, "Menu", {640, 360}, {1280, 720});
  int clicks = 0;
  Button& b = button(menu, "Next", {640, 360}, {200, 60}, clicks);
  GetParam().breakIt(root, b);
  const ClickResult r = ui().click(b.gameObject());
  EXPECT_FALSE(r.ok);
  // A substring match, so a table entry may hold just the telling part of the message.
  EXPECT_NE(r.error.find(GetParam().reason), std::string::npos) << r.error;
  EXPECT_EQ(clicks, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClickRefusals,
    ::testing::Values(
        Refusal{"inactive", [](GameObject&, Button& b) { b.gameObject().setActive(false); }, "'Canvas/Menu/Next' is not active"},
        Refusal{"parent inactive", [](GameObject&, Button& b) { b.gameObject().parent()->setActive(false); },
                "its parent 'Canvas/Menu' is inactive"},
        Refusal{"not interactable", [](GameObject&, Button& b) { b.setInteractable(false); }, "is not interactable"},
        Refusal{"group not interactable",
                [](GameObject&, Button& b) { b.gameObject().parent()->addComponent<CanvasGroup>().setInteractable(false); },
                "is not interactable"},
        Refusal{"button disabled", [](GameObject&, Button& b) { b.setEnabled(false); }, "its Button component is disabled"},
        Refusal{"scaled to nothing", [](GameObject&, Button& b) { b.gameObject().parent()->transform().setLocalScale({0, 0, 1}); },
                "has no area"},
        Refusal{"covered",
                [](GameObject& root, Button&) {
                  // Created under the root after "Menu", so it is the later sibling and lies above
                  // the button.
                  GameObject& cover = world::createObject(root.engine(), "Dialog", &root);
                  cover.addComponent<RectTransform>().stretch();
                  cover.addComponent<Image>();
                },
                "is covered by 'Canvas/Dialog'"},
        Refusal{"no canvas", [](GameObject& root, Button&) { root.getComponent<Canvas>()->setEnabled(false); }, "not under a Canvas"}),
    [](const ::testing::TestParamInfo<Refusal>& p) {
      std::string n = p.param.what;
      // GoogleTest accepts only letters, digits and underscores here, and names must be unique:
      // "parent inactive" becomes "parent_inactive". Labels differing only in punctuation would
      // collide. The cast matters because isalnum is undefined for negative char values.
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(UiTest, NonInteractableButtonStillSwallowsThePointer) {
  GameObject& root = canvas();
  int below = 0, locked = 0;
  button(root, "Below", {300, 300}, {300, 300}, below);
  // The later sibling, so it is on top at (300, 300). A zero sum means that it neither clicks nor
  // lets the press through to "Below".
  button(root, "Locked", {300, 300}, {100, 100}, locked).setInteractable(false);
  pointer(PointerAction::Down, {300, 300});
  pointer(PointerAction::Up, {300, 300});
  EXPECT_EQ(below + locked, 0);
}

TEST_F(UiTest, ViewportFitsTheCanvasIntoAnyWindow) {
  // The scale is the smaller of 1920 / 1280 = 1.5 and 1200 / 720 = 1.67. The canvas is then 1080
  // high, leaving 120 pixels, 60 on each side. Going back, (600 - 60) / 1.5 = 360, so the window's
  // centre maps to the canvas centre.
  const CanvasViewport v = canvasViewport({1920, 1200});  // 16:10: bars above and below
  EXPECT_FLOAT_EQ(v.scale, 1.5f);
  EXPECT_FLOAT_EQ(v.offset.y, 60);
  const Vec2 c = v.toCanvas({960, 600});
  EXPECT_FLOAT_EQ(c.x, 640);
  EXPECT_FLOAT_EQ(c.y, 360);
}

}  // namespace
}  // namespace ui_test

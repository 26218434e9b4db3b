// Slider values and pointer drags; the horizontal layout group.
#include <gtest/gtest.h>

#include "platform/ui/horizontal_layout_group.h"
#include "platform/ui/slider.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class SliderTest : public UiTest {
 protected:
  // The slider runs from x = 100 to 300 with the default range 0 to 1, so the value is (x - 100) /
  // 200.
  SliderTest() {
    GameObject& root = canvas();
    // 200 wide, from x = 100 to 300, at y = 400.
    GameObject& o = panel(root, "Volume", {200, 400}, {200, 20});
    slider = &o.addComponent<Slider>();
    // Starts with no size of its own. The slider moves its anchors, so the fill's right anchor
    // equals the value.
    GameObject& fill = widget(o, "Fill", {0, 0}, {0, 0});
    slider->setFillRect(fill.getComponent<RectTransform>());
    // Records each notification, so the tests can also tell when a change was not reported.
    slider->onValueChanged.addListener([this](float v) { seen.push_back(v); });
  }
  Slider* slider;
  std::vector<float> seen;
};

TEST_F(SliderTest, DraggingSetsTheValueAlongTheSliderAndStopsAtTheEnds) {
  pointer(PointerAction::Down, {150, 400});
  EXPECT_FLOAT_EQ(slider->value(), 0.25f) << "a press jumps to where it lands";
  pointer(PointerAction::Move, {250, 500});  // off the slider vertically: still dragging
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  // (900 - 100) / 200 would be 4; the value stops at 1.
  pointer(PointerAction::Move, {900, 400});
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  EXPECT_FLOAT_EQ(slider->fillRect()->anchorMax().x, 1.0f) << "the fill shows the value";
  pointer(PointerAction::Up, {900, 400});
  pointer(PointerAction::Move, {100, 400});  // released: no longer dragging
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  // Three values only: neither the release nor the move after it sends another.
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.75f, 1.0f}));
}

TEST_F(SliderTest, WholeNumbersRangeAndInteractable) {
  // With whole numbers on, 3.4 rounds to 3, and 42 is cut to the new maximum of 10, which is a
  // normalized value of 1.
  slider->setMaxValue(10);
  slider->setWholeNumbers(true);
  slider->setValue(3.4f);
  EXPECT_FLOAT_EQ(slider->value(), 3);
  slider->setValue(42);
  EXPECT_FLOAT_EQ(slider->value(), 10);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);

  slider->setInteractable(false);
  // x = 100 is the slider's low end, so a press that got through would change the value from 10 to
  // 0.
  pointer(PointerAction::Down, {100, 400});
  pointer(PointerAction::Up, {100, 400});
  EXPECT_FLOAT_EQ(slider->value(), 10);
  EXPECT_FALSE(ui().click(slider->gameObject()));
}

class LayoutTest : public UiTest {
 protected:
  LayoutTest() {
    GameObject& root = canvas();
    row = &widget(root, "Track", {640, 100}, {400, 60});  // x 440..840, y 70..130
    group = &row->addComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    // Takes 20 off each side and 5 off top and bottom. That leaves an area of 360x50 starting at
    // (460, 75), the base of the numbers in the tests.
    group->padding = {20, 20, 5, 5};
    for (const char* n : {"N0", "N1", "N2"}) widget(*row, n, {0, 0}, {50, 30});
  }
  // Expects the child to exist and to have a RectTransform; neither is checked.
  Rect rectOf(const char* name) { return row->findChild(name)->getComponent<RectTransform>()->canvasRect(); }
  GameObject* row;
  HorizontalLayoutGroup* group;
};

TEST_F(LayoutTest, ActiveChildrenLineUpWithSpacingPaddingAndAlignment) {
  // An inactive child takes no slot and no spacing, so N2 follows N0 directly: 460 + 50 + 10 =
  // 520.
  row->findChild("N1")->setActive(false);
  steps(1);  // laid out in the frame's late step
  EXPECT_EQ(rectOf("N0"), (Rect{{460, 75}, {50, 30}}));
  EXPECT_EQ(rectOf("N2"), (Rect{{520, 75}, {50, 30}}));

  row->findChild("N1")->setActive(true);
  // Centred downwards as well: (50 - 30) / 2 = 10 below the padding, so y is 85. Across, each
  // child starts 60 after the one before it.
  group->childAlignment = TextAnchor::MiddleCenter;
  steps(1);
  // Row of 3 x 50 + 2 x 10 = 170 centred in 360: starts 95 after the padding.
  EXPECT_EQ(rectOf("N0"), (Rect{{555, 85}, {50, 30}}));
  EXPECT_EQ(rectOf("N1"), (Rect{{615, 85}, {50, 30}}));
  EXPECT_EQ(rectOf("N2"), (Rect{{675, 85}, {50, 30}}));
}

TEST_F(LayoutTest, ControlledChildrenShareTheRow) {
  group->childControlWidth = true;
  group->childControlHeight = true;
  // Lays out at once, with no frame run.
  ui().layoutNow();
  // (360 - 20) / 3 wide each, 50 tall.
  const Rect r = rectOf("N2");
  // N2 comes after two widths and two gaps: 460 + 2 * (113.33 + 10) = 706.67.
  EXPECT_NEAR(r.min.x, 460 + 2 * (340.0f / 3 + 10), 1e-3);
  EXPECT_NEAR(r.size.x, 340.0f / 3, 1e-3);
  EXPECT_EQ(r.size.y, 50);
}

}  // namespace
}  // namespace ui_test

// The scene-tree search helpers and the toast notice.
#include <gtest/gtest.h>

#include "gameui/ui_kit.h"
#include "menu_fixture.h"
#include "platform/ui/rect_transform.h"
#include "scenes/fuel_ui.h"
#include "state/CommonToast.h"
#include "state/TransformEX.h"

namespace menutest {
namespace {

using engine::GameObject;

// Gives each test short-hand for building a small tree; objects come back as references, so tests
// compare the addresses of their transforms with what the searches return.
class TransformEXTest : public MenuTest {
 protected:
  GameObject& make(const std::string& name, GameObject* parent = nullptr) { return engine::GameObject::create(name, parent); }
};

// Two objects are named X: one under A, and one directly under Root that was created after A. A
// penetrating search enters A's subtree before it looks at A's next sibling, so the deeper X wins.
// Without penetration just the direct children are compared. The starting object is not a
// candidate, so "Root" finds nothing.
TEST_F(TransformEXTest, FindChildExTestsEachChildBeforeItsSubtreeOnlyWhenPenetrating) {
  GameObject& root = make("Root");
  GameObject& a = make("A", &root);
  GameObject& deep = make("X", &a);
  GameObject& direct = make("X", &root);
  EXPECT_EQ(TransformEX::FindChildEx(root.transform(), "X", true), &deep.transform());
  EXPECT_EQ(TransformEX::FindChildEx(root.transform(), "X", false), &direct.transform());
  EXPECT_EQ(TransformEX::FindChildEx(root.transform(), "Root", true), nullptr);
}

TEST_F(TransformEXTest, FindExWalksAPathFromATopLevelObjectAndLogsABrokenOne) {
  GameObject& canvas = make("Canvas");
  GameObject& panel = make("Panel", &canvas);
  make("Canvas", &panel);  // a nested namesake is not a top-level object
  EXPECT_EQ(TransformEX::FindEx("Canvas"), &canvas.transform());
  EXPECT_EQ(TransformEX::FindEx("Canvas/Panel"), &panel.transform());
  EXPECT_FALSE(logged("未发现对应Transform"));
  // Canvas and Panel resolve and Button does not, so the walk breaks past its first segment: the
  // result is null and a message is logged.
  EXPECT_EQ(TransformEX::FindEx("Canvas/Panel/Button"), nullptr);
  EXPECT_TRUE(logged("未发现对应Transform"));
  // The message from the broken path above is still captured and would make the next EXPECT_FALSE
  // fail.
  engine::Log::clearCaptured();
  EXPECT_EQ(TransformEX::FindEx("Nowhere/Panel"), nullptr);
  EXPECT_FALSE(logged("未发现对应Transform"));  // only a break after the first segment is logged
}

TEST_F(TransformEXTest, FindExSeesInactiveObjectsAndTemplates) {
  engine::world::registerTemplate("Toastish", [](engine::Engine& e) -> GameObject& {
    GameObject& r = engine::world::createObject(e, "Toastish");
    engine::world::createObject(e, "Tip", &r);
    return r;
  });
  engine::world::loadTemplate("Toastish");
  GameObject& hidden = make("Hidden");
  hidden.setActive(false);
  EXPECT_EQ(TransformEX::FindEx("Hidden"), &hidden.transform());
  // No copy of the template has been made here, so the path can only resolve inside the template's
  // own objects, which isTemplate confirms.
  ASSERT_NE(TransformEX::FindEx("Toastish/Tip"), nullptr);
  EXPECT_TRUE(TransformEX::FindEx("Toastish/Tip")->gameObject().isTemplate());
}

TEST_F(TransformEXTest, ListingsAreDepthFirstPreOrderAndFindContainSkipsTheRoot) {
  GameObject& root = make("MyBtnRoot");
  GameObject& ok = make("BtnOk", &root);
  GameObject& inner = make("Inner", &ok);
  GameObject& mine = make("MyBtn", &root);
  GameObject& other = make("Label", &root);
  std::vector<engine::Transform*> all = TransformEX::GetAllChild(root.transform());
  std::vector<engine::Transform*> expected{&root.transform(), &ok.transform(), &inner.transform(), &mine.transform(),
                                           &other.transform()};
  EXPECT_EQ(all, expected);
  // The root's own name, MyBtnRoot, also contains "Btn" but is left out of the result.
  EXPECT_EQ(TransformEX::FindContain(root.transform(), "Btn"),
            (std::vector<engine::Transform*>{&ok.transform(), &mine.transform()}));
  // With several fragments a name needs to contain just one of them. Results keep tree order, not
  // the order of the fragments: "Lab" is given first, yet Inner comes before Label.
  EXPECT_EQ(TransformEX::FindContain(root.transform(), std::vector<std::string>{"Lab", "Inn"}),
            (std::vector<engine::Transform*>{&inner.transform(), &other.transform()}));
  EXPECT_EQ(TransformEX::GetTransPath(root.transform()), "MyBtnRoot");
  EXPECT_EQ(TransformEX::GetTransPath(inner.transform()), "MyBtnRoot/BtnOk/Inner");
}

// Two Texts on one object keep the order in which they were added, and an object without any adds
// no entry to the list.
TEST_F(TransformEXTest, ComponentsComeInTreeOrderAndInEachObjectsOwnOrder) {
  GameObject& root = make("Root");
  auto& t1 = root.addComponent<engine::Text>();
  GameObject& child = make("Child", &root);
  auto& t2 = child.addComponent<engine::Text>();
  auto& t3 = child.addComponent<engine::Text>();
  make("Empty", &root);
  EXPECT_EQ(TransformEX::GetComponentsInChildrenEx<engine::Text>(root.transform()),
            (std::vector<engine::Text*>{&t1, &t2, &t3}));
  // By class entry, derived classes included (a Text is a Graphic).
  EXPECT_EQ(TransformEX::GetComponentsInChildrenEx(root.transform(), engine::Graphic::staticType()).size(), 3u);
}

class ToastTest : public MenuTest {
 protected:
  // CommonToast::Toast needs an object template named "Toast"; without this registration it logs
  // an error and shows nothing, as the last test checks.
  ToastTest() { registerEconomyTemplates(*eng); }
  std::vector<CommonToast*> toasts() { return engine::world::findObjectsOfType<CommonToast>(); }
  // The sign is flipped because anchoredPosition().y falls while the toast rises. The result grows
  // upwards and compares directly with originY and endY.
  static float height(CommonToast& t) { return -t.getComponent<engine::RectTransform>()->anchoredPosition().y; }
};

TEST_F(ToastTest, RisesAlongItsCurveForTheCurvesLengthThenRemovesItsWholeTemplate) {
  CommonToast::Toast("燃油已满!");
  ASSERT_EQ(toasts().size(), 1u);
  CommonToast& t = *toasts()[0];
  EXPECT_EQ(t.gameObject().getComponentInChildren<engine::Text>()->text(), "燃油已满!");
  steps(1);  // first frame: origin noted
  // The origin is set during the toast's first frame, so it must be read after that step and not
  // right after Toast().
  const float origin = t.originY;
  EXPECT_FLOAT_EQ(t.lengh, 1.5f);
  EXPECT_FLOAT_EQ(t.endY, origin + 600);
  steps(36);  // 0.74 s: about half way along the eased curve
  EXPECT_GT(height(t), origin + 200);
  EXPECT_LT(height(t), origin + 400);
  // 73 frames of 0.02 s make 1.46 s, just short of the 1.5 s length, so the toast is near its end
  // but still exists.
  steps(36);  // 1.46 s
  EXPECT_NEAR(height(t), origin + 600, 3.0f);
  EXPECT_FALSE(engine::world::findByName("Toast", true) == nullptr);
  // Three more frames bring the age to 1.52 s, past the end of the curve.
  steps(3);
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(engine::world::findByName("Toast", true), nullptr) << "the template's top-level object goes too";
}

TEST_F(ToastTest, CurveValuesOutsideZeroToOneHoldTheToastAtItsEnds) {
  CommonToast::Toast("x");
  CommonToast& t = *toasts()[0];
  // Swapped in before the first frame. The value is -1 until 0.5 s and 2 from 1 s on, so the
  // checks at about 0.22 s and 1.22 s see values on either side of the 0 to 1 range, held to 0 and
  // 600 units of rise.
  t.graph = AnimationCurve::Linear({{0, -1}, {0.5f, -1}, {1, 2}, {2, 2}});
  steps(1);
  const float origin = t.originY;
  steps(10);
  EXPECT_FLOAT_EQ(height(t), origin);
  steps(50);
  EXPECT_FLOAT_EQ(height(t), origin + 600);
}

TEST_F(ToastTest, TwoToastsInOneFrameLiveOnTheirOwnAndStandStillAtTimeScaleZero) {
  CommonToast::Toast("a");
  CommonToast::Toast("b");
  ASSERT_EQ(toasts().size(), 2u);
  steps(1);
  EXPECT_EQ(toasts()[0]->originY, toasts()[1]->originY) << "both start at the template's position";
  const float age = toasts()[0]->age;
  engine::Time::setTimeScale(0);
  // 200 frames would be 4 s at normal scale, well beyond a toast's 1.5 s, so surviving them shows
  // that age follows scaled time.
  steps(200);
  EXPECT_EQ(toasts().size(), 2u);
  EXPECT_FLOAT_EQ(toasts()[0]->age, age);
  engine::Time::setTimeScale(1);
  // 80 frames are 1.6 s, enough to outlast the full length whatever age was reached before the
  // pause.
  steps(80);
  EXPECT_TRUE(toasts().empty());
}

using NoToastTemplateTest = MenuTest;

// The plain MenuTest fixture is used on purpose: it lacks the template registration that ToastTest
// does in its constructor.
TEST_F(NoToastTemplateTest, AMissingTemplateIsLoggedAndShowsNothing) {
  CommonToast::Toast("nothing");
  EXPECT_TRUE(logged("no object template named \"Toast\""));
  EXPECT_TRUE(engine::world::findObjectsOfType<CommonToast>(true).empty());
}

}  // namespace
}  // namespace menutest

// Button and slider bindings through the handler table.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/world_create.h"
#include "platform/ui/slider.h"
#include "ui_fixture.h"

namespace ui_test {

// A stand-in for a game component with button handlers.
class MenuProbe : public engine::Behaviour {
  SPOTON_COMPONENT(MenuProbe, engine::Behaviour)
 public:
  // Each handler except Broken() adds its name and argument here, so one comparison checks which
  // ran, in what order and with what value.
  std::vector<std::string> calls;
  void OptionMenu() { calls.push_back("OptionMenu"); }
  void SetMode(int mode) { calls.push_back("SetMode " + std::to_string(mode)); }
  void setSoundVol() { calls.push_back("setSoundVol"); }
  void volume(float v) { calls.push_back("volume " + std::to_string(v)); }
  void Broken() { throw std::runtime_error("boom"); }
};

// The strings are the names that bindings are looked up by, so they must match what the tests pass
// to bindClick() and bindValueChanged().
void MenuProbe::reflect(engine::Reflector<MenuProbe>& r) {
  r.handler("OptionMenu", &MenuProbe::OptionMenu)
      .handler("SetMode", &MenuProbe::SetMode)
      .handler("setSoundVol", &MenuProbe::setSoundVol)
      .handler("volume", &MenuProbe::volume)
      .handler("Broken", &MenuProbe::Broken);
}

namespace {

class BindingTest : public UiTest {
 protected:
  BindingTest() {
    root = &canvas();
    manager = &engine::GameObject::create("GameManager").addComponent<MenuProbe>();
    // This local is gone once the constructor returns. Clearing the listeners below makes sure
    // none is left that refers to it, and that each test begins with only its own.
    int unused = 0;
    btn = &button(*root, "Mode2", {300, 300}, {100, 50}, unused);
    btn->onClick.removeAllListeners();
  }
  GameObject* root;
  MenuProbe* manager;
  Button* btn;
};

TEST_F(BindingTest, ClickRunsBoundHandlersWithTheirArgumentsInOrder) {
  bindClick(*btn, *manager, "SetMode", 2);
  bindClick(*btn, *manager, "OptionMenu");
  btn->onClick.addListener([&] { manager->calls.push_back("callback"); });
  ASSERT_TRUE(ui().click(btn->gameObject()));
  EXPECT_EQ(manager->calls, (std::vector<std::string>{"SetMode 2", "OptionMenu", "callback"}));
}

TEST_F(BindingTest, ATypoInAHandlerNameFailsAtBindTime) {
  try {
    // One letter too many. FAIL() is reached only if the bad name is accepted.
    bindClick(*btn, *manager, "OptionMenuu");
    FAIL() << "no throw";
  } catch (const std::invalid_argument& e) {
    const std::string what = e.what();
    // The message has to name the button's path, the component type and the handler, so that a
    // wrong binding can be found from the text alone.
    EXPECT_NE(what.find("'Canvas/Mode2'"), std::string::npos) << what;
    EXPECT_NE(what.find("MenuProbe"), std::string::npos) << what;
    EXPECT_NE(what.find("'OptionMenuu'"), std::string::npos) << what;
  }
  // A rejected binding must leave nothing behind on the button.
  EXPECT_EQ(btn->onClick.bindingCount(), 0u);
}

TEST_F(BindingTest, RemovingListenersKeepsTheSceneBindings) {
  bindClick(*btn, *manager, "OptionMenu");
  btn->onClick.addListener([&] { manager->calls.push_back("callback"); });
  // Drops the callback added in code, while the binding made by bindClick() has to survive.
  btn->onClick.removeAllListeners();
  btn->press();
  EXPECT_EQ(manager->calls, (std::vector<std::string>{"OptionMenu"}));
}

TEST_F(BindingTest, AFailingOrVanishedTargetIsLoggedAndTheRestStillRun) {
  auto& other = engine::GameObject::create("Other").addComponent<MenuProbe>();
  // The working target is bound between two failing ones, so its call proves that an earlier
  // failure does not stop the rest.
  bindClick(*btn, *manager, "Broken");
  bindClick(*btn, other, "OptionMenu");
  bindClick(*btn, *manager, "SetMode", std::string("two"));  // wrong argument type
  btn->press();
  EXPECT_EQ(other.calls, (std::vector<std::string>{"OptionMenu"}));
  EXPECT_TRUE(logged("MenuProbe.Broken on 'GameManager' failed: boom"));
  EXPECT_TRUE(logged("cannot take the argument"));

  destroy(other.gameObject());
  // Runs a frame after destroy() before pressing again. From here on the reference other must not
  // be used.
  steps(1);
  btn->press();
  EXPECT_TRUE(logged("no longer exists"));
}

TEST_F(BindingTest, SliderBindingsGetTheNewValueUnlessTheyTakeNone) {
  GameObject& o = widget(*root, "Volume", {640, 400}, {200, 20});
  Slider& s = o.addComponent<Slider>();
  bindValueChanged(s, *manager, "setSoundVol");
  bindValueChanged(s, *manager, "volume");
  // The bound argument 3 is passed on in place of the slider's value.
  bindValueChanged(s, *manager, "SetMode", 3);
  s.setValue(0.5f);
  s.setValue(0.5f);  // unchanged: no event
  s.setValueWithoutNotify(0.25f);
  // One entry per binding shows that only the first setValue() raised the event; std::to_string
  // prints 0.5 with six decimals.
  EXPECT_EQ(manager->calls, (std::vector<std::string>{"setSoundVol", "volume 0.500000", "SetMode 3"}));
  EXPECT_THROW(bindValueChanged(s, *manager, "setSoundVolume"), std::invalid_argument);
}

}  // namespace
}  // namespace ui_test

#pragma once
// A canvas and a few widget builders on top of the engine fixture.
#include <string>

#include "support/engine_fixture.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace ui_test {

using namespace engine;

class UiTest : public testing_support::EngineTest {
 protected:
  GameObject& canvas(std::string name = "Canvas", int sortOrder = 0) {
    GameObject& o = GameObject::create(std::move(name));
    o.addComponent<RectTransform>();
    o.addComponent<Canvas>().setSortOrder(sortOrder);
    return o;
  }
  // A widget whose centre sits at `centre` in its parent's space (anchored at the parent's
  // top-left corner, so under a root canvas these are canvas units).
  GameObject& widget(GameObject& parent, std::string name, Vec2 centre, Vec2 size) {
    GameObject& o = GameObject::create(std::move(name), &parent);
    o.addComponent<RectTransform>().place({0, 0}, centre, size);
    return o;
  }
  GameObject& panel(GameObject& parent, std::string name, Vec2 centre, Vec2 size) {
    GameObject& o = widget(parent, std::move(name), centre, size);
    o.addComponent<Image>();
    return o;
  }
  // An image button that counts its clicks.
  Button& button(GameObject& parent, std::string name, Vec2 centre, Vec2 size, int& clicks) {
    GameObject& o = panel(parent, std::move(name), centre, size);
    Button& b = o.addComponent<Button>();
    b.onClick.addListener([&clicks] { ++clicks; });
    return b;
  }

  UiSystem& ui() { return world::system<UiSystem>(); }
  InputSystem& input() { return world::system<InputSystem>(); }

  // Queues a pointer event for the next frame and runs that frame.
  void pointer(PointerAction a, Vec2 p, int id = 0) {
    input().queuePointer(a, p, id);
    eng.step(0.02f);
  }
};

}  // namespace ui_test

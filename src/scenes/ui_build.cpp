/*
 * Builds menu widgets by creating a child object, placing it by its centre and adding the
 * components it needs. Labels, icons and buttons all go through widget(), so they share one
 * coordinate rule, while canvases and fills are passed on to scene_ui. Builders return the new
 * object or its main component for the caller to adjust further. The two animation helpers instead
 * add a tween to an object that exists already.
 */
#include "scenes/ui_build.h"

#include "platform/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tween.h"
#include "scenes/scene_ui.h"

namespace ui_build {

// The menu places widgets by their centres; canvases and full-size fills are the level
// scenes' own.
engine::GameObject& canvas(engine::Engine& e, const std::string& name, int sortOrder) {
  return scene_ui::canvas(e, name, sortOrder);
}

engine::GameObject& widget(engine::GameObject& parent, const std::string& name, engine::Vec2 centre, engine::Vec2 size) {
  engine::GameObject& o = engine::world::createObject(parent.engine(), name, &parent);
  // Anchor {0, 0} is the parent's top-left corner, so `centre` is measured from there: in a 600 x
  // 400 parent, {300, 200} is the middle.
  o.addComponent<engine::RectTransform>().place({0, 0}, centre, size);
  return o;
}

engine::GameObject& fill(engine::GameObject& parent, const std::string& name) {
  return scene_ui::fill(parent.engine(), name, parent);
}

engine::Image& image(engine::GameObject& o, const std::string& sprite, engine::Color color) {
  auto& img = o.addComponent<engine::Image>();
  img.setSprite(sprite);
  img.setColor(color);
  return img;
}

engine::Text& label(engine::GameObject& parent, const std::string& name, const std::string& text, engine::Vec2 centre,
                    engine::Vec2 size, int fontSize, engine::TextAnchor align) {
  engine::GameObject& o = widget(parent, name, centre, size);
  auto& t = o.addComponent<engine::Text>();
  t.setText(text);
  t.setFontSize(fontSize);
  t.setAlignment(align);
  t.setColor(palette::kText);
  return t;
}

engine::Image& icon(engine::GameObject& parent, const std::string& name, const std::string& sprite, engine::Vec2 centre,
                    float side, engine::Color color) {
  engine::GameObject& o = widget(parent, name, centre, {side, side});
  auto& img = image(o, sprite, color);
  img.setPreserveAspect(true);
  // Lets the pointer through to whatever lies under the icon, such as the button it decorates.
  img.setRaycastTarget(false);
  return img;
}

engine::Button& button(engine::GameObject& parent, const std::string& name, const std::string& text, engine::Vec2 centre,
                       engine::Vec2 size, engine::Color color, int fontSize) {
  engine::GameObject& o = widget(parent, name, centre, size);
  image(o, "button", color);
  auto& b = o.addComponent<engine::Button>();
  // The caption is placed in the button's own space, hence half the size: a 240 x 80 button
  // centres it at {120, 40}. caption() finds the child by the name "Text", so keep both in step.
  if (!text.empty()) label(o, "Text", text, size * 0.5f, size, fontSize);
  return b;
}

// Null when the button was made with empty text, so callers must check.
engine::Text* caption(engine::Button& b) {
  engine::GameObject* t = b.gameObject().findChild("Text");
  return t ? t->getComponent<engine::Text>() : nullptr;
}

engine::UiTween& popIn(engine::GameObject& o, float fromScale) {
  auto& t = o.addComponent<engine::UiTween>();
  // OutBack runs slightly past full size before settling at 1, which gives the pop. Each call adds
  // another tween to the object.
  t.configure(engine::TweenProperty::Scale, {fromScale, fromScale, 1}, {1, 1, 1}, 0.25f, engine::Ease::OutBack);
  return t;
}

engine::UiTween& slideIn(engine::GameObject& o, engine::Vec2 offset, float seconds) {
  auto* rt = o.getComponent<engine::RectTransform>();
  // The resting place is read now, so position the object before calling. With home {640, 360} and
  // offset {0, -200} it starts at {640, 160}, above its place, and moves down. Without a
  // RectTransform, home falls back to {0, 0}.
  engine::Vec2 home = rt ? rt->anchoredPosition() : engine::Vec2{0, 0};
  auto& t = o.addComponent<engine::UiTween>();
  t.configure(engine::TweenProperty::Position, {home.x + offset.x, home.y + offset.y, 0}, {home.x, home.y, 0}, seconds,
              engine::Ease::OutCubic);
  return t;
}

}  // namespace ui_build

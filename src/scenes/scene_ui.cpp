/*
 * Builds UI objects from code for the scenes: helpers create a world object, give it a
 * RectTransform, add the visual components and return the part a caller is likely to adjust next.
 * The calls stack up: widget() places an object, image() and label() add one component to it,
 * button() combines these, and roundButton() restyles the result of button(). modalPanel() layers
 * a widget() card over a fill() backdrop, and pulse() works on an object that already exists.
 */
#include "scenes/scene_ui.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/render/panel_style.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tween.h"

namespace scene_ui {

using namespace engine;

// Created without a parent, unlike the other objects here, so it is the root that widgets are hung
// under.
GameObject& canvas(Engine& e, const std::string& name, int sortOrder) {
  GameObject& c = world::createObject(e, name);
  c.addComponent<RectTransform>();
  c.addComponent<Canvas>().setSortOrder(sortOrder);
  return c;
}

GameObject& widget(Engine& e, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject& o = world::createObject(e, name, &parent);
  o.addComponent<RectTransform>().place(anchor, position, size, anchor);
  return o;
}

GameObject& fill(Engine& e, const std::string& name, GameObject& parent) {
  GameObject& o = world::createObject(e, name, &parent);
  o.addComponent<RectTransform>().stretch();
  return o;
}

Image& image(Engine& e, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
             const std::string& sprite, Color color) {
  Image& img = widget(e, name, parent, anchor, position, size).addComponent<Image>();
  img.setSprite(sprite);
  img.setColor(color);
  return img;
}

Text& label(Engine& e, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
            const std::string& text, int fontSize, Color color) {
  Text& t = widget(e, name, parent, anchor, position, size).addComponent<Text>();
  t.setText(text);
  t.setFontSize(fontSize);
  t.setAlignment(TextAnchor::MiddleCenter);
  t.setColor(color);
  return t;
}

Button& roundButton(Engine& e, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, float side,
                    const std::string& icon, Color color) {
  Button& b = button(e, name, parent, anchor, position, {side, side}, "", color, icon);
  // The lookup finds the background set up by button(), because the icon's Image sits on a child
  // object. The empty caption also keeps the icon centred.
  b.gameObject().getComponent<Image>()->setSprite("circle");
  return b;
}

Button& button(Engine& e, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
               const std::string& caption, Color color, const std::string& icon) {
  GameObject& o = widget(e, name, parent, anchor, position, size);
  Image& bg = o.addComponent<Image>();
  bg.setSprite("button");
  bg.setColor(color);
  PanelStyle& style = o.addComponent<PanelStyle>();
  style.shadow = true;
  style.borderWidth = 2;
  style.borderColor = {1, 1, 1, 0.35f};
  Button& b = o.addComponent<Button>();
  // Icon and caption share the width only when both are given; a lone one is centred. For a 200 x
  // 60 button with both, the icon is 36 square at offset 15 from the left anchor, and the inset is
  // 48, so the text is 144 wide and shifted 24 right.
  const bool both = !caption.empty() && !icon.empty();
  if (!icon.empty()) {
    float side = size.y * 0.6f;
    Image& ic = image(e, "Icon", o, both ? kLeft : kCentre, {both ? size.y * 0.25f : 0, 0}, {side, side}, icon);
    ic.setPreserveAspect(true);
    // Leaves the background as the raycast target, here and for the caption below.
    ic.setRaycastTarget(false);
  }
  if (!caption.empty()) {
    float inset = both ? size.y * 0.8f : 0;
    // The font size follows the height, truncated to an integer (60 gives 25), and stops at 34
    // from a height of about 81.
    Text& t = label(e, "Text", o, kCentre, {inset * 0.5f, 0}, {size.x - inset - 8, size.y}, caption,
                    static_cast<int>(std::min(size.y * 0.42f, 34.0f)));
    t.setRaycastTarget(false);
  }
  return b;
}

// Returns the full-size backdrop, so showing or hiding that covers the whole dialog. Content
// belongs on the card, handed back through the pointer; either out pointer may be null.
GameObject& modalPanel(Engine& e, const std::string& name, GameObject& parent, Vec2 size, GameObject** card,
                       UiTween** openAnim) {
  GameObject& backdrop = fill(e, name, parent);
  backdrop.addComponent<Image>().setColor({0, 0, 0, 0.55f});
  GameObject& c = widget(e, "Card", backdrop, kCentre, {0, 0}, size);
  c.getComponent<RectTransform>()->setPivot({0.5f, 0.5f});
  Image& bg = c.addComponent<Image>();
  bg.setSprite("panel");
  bg.setColor({0.13f, 0.17f, 0.26f, 0.96f});
  PanelStyle& style = c.addComponent<PanelStyle>();
  style.shadow = true;
  style.borderWidth = 3;
  style.borderColor = {1.0f, 0.78f, 0.2f, 1};
  style.gradient = true;
  style.gradientBottom = {0.08f, 0.1f, 0.16f, 1};
  UiTween& anim = c.addComponent<UiTween>();
  anim.configure(TweenProperty::Scale, {0.6f, 0.6f, 1}, {1, 1, 1}, 0.25f, Ease::OutBack);
  if (card) *card = &c;
  if (openAnim) *openAnim = &anim;
  return backdrop;
}

UiTween& pulse(GameObject& o, float scale, float periodSeconds) {
  UiTween& t = o.addComponent<UiTween>();
  // A yoyo loop runs forth and back, so each leg takes half the period: 1.2 seconds means 0.6 up
  // and 0.6 down.
  t.configure(TweenProperty::Scale, {1, 1, 1}, {scale, scale, 1}, periodSeconds * 0.5f, Ease::InOutQuad);
  t.loops = -1;
  t.loopType = LoopType::Yoyo;
  t.autoPlay = true;
  return t;
}

}  // namespace scene_ui

/*
 * Assembles interface widgets by stacking components on freshly created objects. widget() and
 * fill() make the child object and its rect; the image, label and button builders add what is
 * drawn or pressed on top of that, and the richer ones are composed from the simpler ones. The
 * tween builders work on an object that already exists. Nothing is remembered between calls: the
 * state lives in the created objects, and callers get references or pointers into them.
 */
#include "gameui/ui_kit.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/core/world_create.h"
#include "platform/render/panel_style.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tween.h"

namespace gameui {

using namespace engine;

GameObject& canvas(Engine& e, const std::string& name, int sortOrder) {
  GameObject& c = world::createObject(e, name);
  c.addComponent<RectTransform>();
  c.addComponent<Canvas>().setSortOrder(sortOrder);
  return c;
}

GameObject& widget(GameObject& parent, const std::string& name, Place place, Vec2 size) {
  GameObject& o = world::createObject(parent.engine(), name, &parent);
  // The argument order differs from Place: the size goes between the position and the pivot.
  o.addComponent<RectTransform>().place(place.anchor, place.position, size, place.pivot);
  return o;
}

GameObject& fill(GameObject& parent, const std::string& name) {
  GameObject& o = world::createObject(parent.engine(), name, &parent);
  o.addComponent<RectTransform>().stretch();
  return o;
}

Image& addImage(GameObject& o, const std::string& sprite, Color color) {
  Image& img = o.addComponent<Image>();
  img.setSprite(sprite);
  img.setColor(color);
  return img;
}

Image& image(GameObject& parent, const std::string& name, Place place, Vec2 size, const std::string& sprite,
             Color color) {
  return addImage(widget(parent, name, place, size), sprite, color);
}

Text& label(GameObject& parent, const std::string& name, Place place, Vec2 size, const std::string& text, int fontSize,
            Color color, TextAnchor align) {
  Text& t = widget(parent, name, place, size).addComponent<Text>();
  t.setText(text);
  t.setFontSize(fontSize);
  t.setAlignment(align);
  t.setColor(color);
  return t;
}

Image& icon(GameObject& parent, const std::string& name, Place place, float side, const std::string& sprite,
            Color color) {
  Image& img = image(parent, name, place, {side, side}, sprite, color);
  img.setPreserveAspect(true);
  img.setRaycastTarget(false);
  return img;
}

Button& button(GameObject& parent, const std::string& name, Place place, Vec2 size, const std::string& text,
               Color color, int fontSize) {
  GameObject& o = widget(parent, name, place, size);
  addImage(o, "button", color);
  Button& b = o.addComponent<Button>();
  // Half the size, measured from the button's top-left corner, is its middle, so the caption rect
  // covers the button exactly: 200 x 60 gives a centre of (100, 30).
  if (!text.empty()) label(o, "Text", centredAt(size * 0.5f), size, text, fontSize);
  return b;
}

Button& raisedButton(GameObject& parent, const std::string& name, Place place, Vec2 size, const std::string& caption,
                     Color color, const std::string& iconSprite) {
  GameObject& o = widget(parent, name, place, size);
  addImage(o, "button", color);
  PanelStyle& style = o.addComponent<PanelStyle>();
  style.shadow = true;
  style.borderWidth = 2;
  style.borderColor = {1, 1, 1, 0.35f};
  Button& b = o.addComponent<Button>();
  // With both parts the icon keeps to the left and the caption moves over; a lone part is centred.
  // For 200 x 60 with both, the 36-unit icon spans x 15 to 51, and the caption is 144 wide,
  // centred 24 right of the middle, spanning 52 to 196.
  const bool both = !caption.empty() && !iconSprite.empty();
  if (!iconSprite.empty()) {
    float side = size.y * 0.6f;
    Image& ic = image(o, "Icon", at(both ? kLeft : kCentre, {both ? size.y * 0.25f : 0, 0}), {side, side}, iconSprite);
    ic.setPreserveAspect(true);
    ic.setRaycastTarget(false);
  }
  if (!caption.empty()) {
    float inset = both ? size.y * 0.8f : 0;
    // The font follows the height up to a cap of 34: a height of 60 gives 25 after truncation, and
    // from about 81 upwards it stays at 34.
    Text& t = label(o, "Text", at(kCentre, {inset * 0.5f, 0}), {size.x - inset - 8, size.y}, caption,
                    static_cast<int>(std::min(size.y * 0.42f, 34.0f)));
    t.setRaycastTarget(false);
  }
  return b;
}

Button& roundButton(GameObject& parent, const std::string& name, Place place, float side, const std::string& iconSprite,
                    Color color) {
  Button& b = raisedButton(parent, name, place, {side, side}, "", color, iconSprite);
  // raisedButton() put the background Image on the button's own object, so the lookup finds it;
  // the icon sits on a child and keeps its sprite.
  b.gameObject().getComponent<Image>()->setSprite("circle");
  return b;
}

// Relies on the child name "Text" that the button builders use. Null for a button built without a
// caption, round buttons included, so check before use.
Text* caption(Button& b) {
  GameObject* t = b.gameObject().findChild("Text");
  return t ? t->getComponent<Text>() : nullptr;
}

GameObject& modalPanel(GameObject& parent, const std::string& name, Vec2 size, GameObject** card, UiTween** openAnim) {
  GameObject& backdrop = fill(parent, name);
  backdrop.addComponent<Image>().setColor({0, 0, 0, 0.55f});
  GameObject& c = widget(backdrop, "Card", at(kCentre, {0, 0}), size);
  addImage(c, "panel", {0.13f, 0.17f, 0.26f, 1});
  PanelStyle& style = c.addComponent<PanelStyle>();
  style.shadow = true;
  style.borderWidth = 3;
  style.borderColor = {1.0f, 0.78f, 0.2f, 1};
  style.gradient = true;
  style.gradientBottom = {0.08f, 0.1f, 0.16f, 1};
  // The tween sits on the card, so the backdrop keeps its full size while the card scales about
  // its centre; OutBack overshoots full size briefly before settling.
  UiTween& anim = c.addComponent<UiTween>();
  anim.configure(TweenProperty::Scale, {0.6f, 0.6f, 1}, {1, 1, 1}, 0.25f, Ease::OutBack);
  // Both out pointers are optional; pass null for one that is not wanted.
  if (card) *card = &c;
  if (openAnim) *openAnim = &anim;
  return backdrop;
}

UiTween& popIn(GameObject& o, float fromScale) {
  UiTween& t = o.addComponent<UiTween>();
  t.configure(TweenProperty::Scale, {fromScale, fromScale, 1}, {1, 1, 1}, 0.25f, Ease::OutBack);
  return t;
}

UiTween& slideIn(GameObject& o, Vec2 offset, float seconds) {
  auto* rt = o.getComponent<RectTransform>();
  // The resting position is read once, here, so place the object before calling; a later move does
  // not change where the slide ends. With home (100, 50) and offset (0, 200) it starts at (100,
  // 250), below its place, since y runs down.
  Vec2 home = rt ? rt->anchoredPosition() : Vec2{0, 0};
  UiTween& t = o.addComponent<UiTween>();
  t.configure(TweenProperty::Position, {home.x + offset.x, home.y + offset.y, 0}, {home.x, home.y, 0}, seconds,
              Ease::OutCubic);
  return t;
}

UiTween& pulse(GameObject& o, float scale, float periodSeconds) {
  UiTween& t = o.addComponent<UiTween>();
  // One leg takes half the period because Yoyo plays it back again: 0.7 s is 0.35 s growing and
  // 0.35 s shrinking.
  t.configure(TweenProperty::Scale, {1, 1, 1}, {scale, scale, 1}, periodSeconds * 0.5f, Ease::InOutQuad);
  t.loops = -1;
  t.loopType = LoopType::Yoyo;
  t.autoPlay = true;
  return t;
}

}  // namespace gameui

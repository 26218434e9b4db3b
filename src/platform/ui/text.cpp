/*
 * Setters for what a renderer needs to know about a label. Each one returns early when the value
 * is the same and otherwise stores it and calls markChanged(), so repeated assignments cost no
 * redraw work.
 */
#include "platform/ui/text.h"

#include "platform/core/reflect.h"

namespace engine {

Vec2 anchorFraction(TextAnchor a) {
  const int i = static_cast<int>(a);
  // Relies on the enumerators running row by row, three to a row: MiddleRight is 5, so 5 % 3 = 2
  // gives x 1 and 5 / 3 = 1 gives y 0.5.
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

void Text::reflect(Reflector<Text>& r) {
  r.field("text", &Text::text_)
      .field("fontSize", &Text::fontSize_)
      .field("richText", &Text::richText_)
      .field("alignment", &Text::alignment_)
      .field("font", &Text::fontName_)
      .field("wrap", &Text::wrap_);
}

// Unity-like dark grey, readable on the light panels the scenes use.
Text::Text() {
  color_ = Color{0.196f, 0.196f, 0.196f, 1};
  // Lets a press on a label reach the widget behind it.
  raycastTarget_ = false;
}

void Text::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  markChanged();
}

void Text::setFontSize(int size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  markChanged();
}

void Text::setRichText(bool on) {
  if (on == richText_) return;
  richText_ = on;
  markChanged();
}

void Text::setAlignment(TextAnchor a) {
  if (a == alignment_) return;
  alignment_ = a;
  markChanged();
}

void Text::setFontName(std::string name) {
  if (name == fontName_) return;
  fontName_ = std::move(name);
  markChanged();
}

void Text::setWrap(bool on) {
  if (on == wrap_) return;
  wrap_ = on;
  markChanged();
}

}  // namespace engine

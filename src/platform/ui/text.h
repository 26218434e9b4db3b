#pragma once
// A UI text label. Holds what a renderer needs to draw it; drawing and font loading live in the
// desktop renderer, so this works the same headless.
//
// Rich text: with the flag on, the renderer honours <size=N>...</size>, <color=name|#rrggbb>
// ...</color>, <b> and <i>; text() always returns the raw string with the tags in it.
// Line breaks are "\n" (a "\r\n" pair counts as one break).
#include <string>

#include "platform/ui/graphic.h"

namespace engine {

// Where text sits inside its rect (also used by TextMesh and layout groups).
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
// Fractions (0..1, y down) of where an anchor puts content inside a box.
Vec2 anchorFraction(TextAnchor a);

class Text : public Graphic {
  SPOTON_COMPONENT(Text, Graphic)
 public:
  Text();

  const std::string& text() const { return text_; }
  // Assigning the same string again changes nothing (and does not bump version()).
  void setText(std::string text);

  int fontSize() const { return fontSize_; }
  void setFontSize(int size);
  bool richText() const { return richText_; }
  void setRichText(bool on);
  TextAnchor alignment() const { return alignment_; }
  void setAlignment(TextAnchor a);
  // Font by family name ("" = the UI's default font, with the CJK fallback chain behind it).
  const std::string& fontName() const { return fontName_; }
  void setFontName(std::string name);
  // Wraps at the rect's width when on; otherwise lines run past it.
  bool wrap() const { return wrap_; }
  void setWrap(bool on);

 private:
  std::string text_;
  int fontSize_ = 14;
  bool richText_ = true;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  std::string fontName_;
  bool wrap_ = true;
};

}  // namespace engine

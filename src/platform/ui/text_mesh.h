#pragma once
// Text standing in the 3D world (labels over parking bays, signs), drawn at its object's world
// transform: the letters run along the object's +X and up its +Y, so it reads correctly to a
// viewer looking along the object's +Z. Not a UI text: it has no rect, is not hit-tested, and
// the translation layer leaves it alone.
#include <cstdint>
#include <string>

#include "platform/core/math.h"
#include "platform/ui/text.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

class TextMesh : public Behaviour {
  SPOTON_COMPONENT(TextMesh, Behaviour)
 public:
  const std::string& text() const { return text_; }
  void setText(std::string text);
  Color color() const { return color_; }
  void setColor(const Color& c);
  // World units per font pixel divided by ten: at 1 and font size 10 a line is 1 unit tall.
  float characterSize() const { return characterSize_; }
  void setCharacterSize(float s);
  int fontSize() const { return fontSize_; }
  void setFontSize(int s);
  TextAnchor anchor() const { return anchor_; }
  void setAnchor(TextAnchor a);
  TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment a);
  const std::string& fontName() const { return fontName_; }
  void setFontName(std::string name);
  uint64_t version() const { return version_; }

 private:
  std::string text_;
  Color color_{1, 1, 1, 1};
  float characterSize_ = 1;
  int fontSize_ = 10;
  TextAnchor anchor_ = TextAnchor::MiddleCenter;
  TextAlignment alignment_ = TextAlignment::Center;
  std::string fontName_;
  uint64_t version_ = 0;
};

}  // namespace engine

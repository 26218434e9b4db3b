/*
 * Holds the properties of a text in the world and counts their changes. Each setter raises
 * version_ only when the new value differs, so a reader that remembers the last version can tell
 * whether its prepared text is stale. Moving the object is not counted, since the transform lives
 * elsewhere.
 */
#include "platform/ui/text_mesh.h"

namespace engine {

void TextMesh::reflect(Reflector<TextMesh>& r) {
  r.field("text", &TextMesh::text_)
      .field("color", &TextMesh::color_)
      .field("characterSize", &TextMesh::characterSize_)
      .field("fontSize", &TextMesh::fontSize_)
      .field("anchor", &TextMesh::anchor_)
      .field("alignment", &TextMesh::alignment_)
      .field("font", &TextMesh::fontName_);
}

void TextMesh::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  ++version_;
}
void TextMesh::setColor(const Color& c) {
  if (c == color_) return;
  color_ = c;
  ++version_;
}
void TextMesh::setCharacterSize(float s) {
  // An exact comparison, so even a tiny difference counts as a change.
  if (s == characterSize_) return;
  characterSize_ = s;
  ++version_;
}
void TextMesh::setFontSize(int s) {
  if (s == fontSize_) return;
  fontSize_ = s;
  ++version_;
}
void TextMesh::setAnchor(TextAnchor a) {
  if (a == anchor_) return;
  anchor_ = a;
  ++version_;
}
void TextMesh::setAlignment(TextAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  ++version_;
}
void TextMesh::setFontName(std::string name) {
  if (name == fontName_) return;
  fontName_ = std::move(name);
  ++version_;
}

}  // namespace engine

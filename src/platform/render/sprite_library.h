#pragma once
// The pictures UI Images name by `sprite`. The game ships no image files: every sprite is
// either a panel shape drawn by the renderer's signed-distance shader, or an icon painted once
// at start-up into a texture atlas. All are white (or grey shades) so the Image's colour tints
// them.
//
// Panels (sharp at any size; see panel_style.h for borders, gradients and shadows):
//   ""                   plain rectangle
//   "panel"              rounded corners, radius 18
//   "button"             rounded corners, radius 12, a slight top-to-bottom shading
//   "rounded"            radius 8; also "UISprite", "Background", "InputFieldBackground"
//   "pill"               ends fully rounded
//   "circle"             a disc (an ellipse in a non-square rect); also "Knob"
// Icons (square; an Image with preserveAspect keeps them square in any rect):
//   ring, triangle_left, triangle_right, triangle_up, triangle_down, arrow_left, arrow_right,
//   arrow_up, arrow_down, chevron_left, chevron_right, play, pause, home, retry, next, close,
//   check, plus, minus, gear, sound_on, sound_off, star, star_empty, coin, fuel, lock,
//   steering_wheel, pedal, horn, seatbelt, power, info, video, cart, trophy, clock, car, bus,
//   truck, gauge, needle, ring_top (upper half of ring, centred on the bottom edge), sun, moon, rain, snow,
//   glow,
//   camera, marker, Checkmark, DropdownArrow
// An unknown name is drawn as a "rounded" panel and logged once, so a typo shows up without
// leaving a hole in the screen.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace engine {

enum class SpriteKind { Plain, Panel, Icon };

struct SpriteInfo {
  SpriteKind kind = SpriteKind::Plain;
  float cornerRadius = 0;  // panels: canvas units
  bool pill = false;       // panels: radius = half the shorter side
  float shade = 1;         // panels: brightness at the bottom edge (1 = flat)
  Vec2 uvMin{0, 0}, uvMax{0, 0};  // icons: where in the atlas
  float aspect = 1;  // icons: the picture's width over its height (a portrait's is 2)
  // Icons: where the painted part lies, in the icon's square (0..1 across from uvMin to
  // uvMax): its box and its reach along the diagonals (x + y and x - y), so an octagon around
  // it can stand in for the square and spare the pixels that would only blend in nothing.
  Vec2 contentMin{0, 0}, contentMax{1, 1};
  float sumMin = 0, sumMax = 2, diffMin = -1, diffMax = 1;
};

// `polygon` (in an icon's square, as SpriteInfo's content bounds) cut down to the octagon round
// the icon's painted part, `margin` wider on every side (filtering reaches that far).
std::vector<Vec2> clipToContent(const std::vector<Vec2>& polygon, const SpriteInfo& icon, float margin);

class SpriteLibrary {
 public:
  // Paints every icon (a few milliseconds).
  SpriteLibrary();

  // The sprite of that name; unknown names give the fallback panel (logged once per name).
  const SpriteInfo& lookup(std::string_view name);
  bool knows(std::string_view name) const;
  static std::vector<std::string> names();

  // RGBA8 texture, atlasWidth() x atlasHeight(): the icons in the upper square, the portrait
  // slots in the lower one. The middle of cell 0 is opaque white: plain rectangles use it
  // (plainUv()).
  int atlasWidth() const { return kAtlasWidth; }
  int atlasHeight() const { return kAtlasHeight; }
  const std::vector<uint8_t>& atlasPixels() const { return pixels_; }

  static Vec2 plainUv() { return Vec2(0.5f * kCell / kAtlasWidth, 0.5f * kCell / kAtlasHeight); }

  // Portraits. definePortrait names a free slot (false when all are taken or the name is a
  // panel or an icon) and shows `fallback` under that name until portraitDrawn(name) says the
  // slot holds its picture. portraitSlot gives the slot's texels (x, y from the top-left, as
  // atlasPixels), or -1 for a name that is no portrait.
  bool definePortrait(const std::string& name, std::string_view fallback);
  void portraitDrawn(const std::string& name);
  bool hasPortrait(std::string_view name) const { return portraitSlots_.count(name) > 0; }
  int portraitSlot(std::string_view name, int* x, int* y) const;

  static constexpr int kAtlasWidth = 1024;
  static constexpr int kAtlasHeight = 2048;
  static constexpr int kPortraitWidth = 512;
  static constexpr int kPortraitHeight = 256;
  static constexpr int kPortraitSlots = (kAtlasWidth / kPortraitWidth) * ((kAtlasHeight - kAtlasWidth) / kPortraitHeight);
  static constexpr int kCell = 128;
  // The renderer's texture keeps mipmap levels 0..kMaxMipLevel (icons at a sixteenth of their
  // painted size still look right).
  static constexpr int kMaxMipLevel = 3;
  // Texels an icon's square spans in the atlas (the cell less the inset at each side).
  static constexpr float kIconSpanTexels = kCell - static_cast<float>(1 << kMaxMipLevel);

 private:
  std::vector<uint8_t> pixels_;
  std::map<std::string, SpriteInfo, std::less<>> sprites_;
  std::set<std::string, std::less<>> warned_;
  std::map<std::string, int, std::less<>> portraitSlots_;
  SpriteInfo fallback_;
};

}  // namespace engine

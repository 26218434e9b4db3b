#include "platform/render/app_icon.h"

#include <algorithm>
#include <cmath>

#include "platform/render/sprite_library.h"

namespace engine {
namespace {

struct Rgb {
  float r, g, b;
};
constexpr Rgb kTop{0x1b, 0x2a, 0x3a};     // the page's theme colour
constexpr Rgb kBottom{0x0b, 0x11, 0x18};  // the title card's lower shade
constexpr Rgb kCar{0xff, 0xc8, 0x3d};     // the title card's buttons

// The atlas texel at (x, y), bilinear, as premultiplied grey and alpha (0..1).
void sample(const std::vector<uint8_t>& atlas, int atlasSize, float x, float y, float& grey, float& alpha) {
  x = std::clamp(x - 0.5f, 0.0f, static_cast<float>(atlasSize - 1));
  y = std::clamp(y - 0.5f, 0.0f, static_cast<float>(atlasSize - 1));
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, atlasSize - 1), y1 = std::min(y0 + 1, atlasSize - 1);
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  grey = alpha = 0;
  const int xs[2] = {x0, x1}, ys[2] = {y0, y1};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const float w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
      const uint8_t* p = &atlas[(static_cast<size_t>(ys[j]) * atlasSize + xs[i]) * 4];
      const float a = p[3] / 255.0f;
      grey += w * a * (p[0] / 255.0f);
      alpha += w * a;
    }
}

}  // namespace

bool paintAppIcon(int size, RgbaImage& out, std::string* error) {
  if (size < 16 || size > 1024) {
    if (error) *error = "an icon is 16 to 1024 pixels square, not " + std::to_string(size);
    return false;
  }
  SpriteLibrary sprites;
  const SpriteInfo& car = sprites.lookup("car");
  const Vec2 atlas(sprites.atlasWidth(), sprites.atlasHeight());
  // The car's painted part, centred and scaled to 60% of the icon's side.
  const Vec2 cellMin = car.uvMin * atlas, cellSize = (car.uvMax - car.uvMin) * atlas;
  const Vec2 paintedMin = cellMin + car.contentMin * cellSize;
  const Vec2 paintedSize = (car.contentMax - car.contentMin) * cellSize;
  const float scale = 0.6f * static_cast<float>(size) / std::max(paintedSize.x, paintedSize.y);
  const Vec2 origin = (Vec2(static_cast<float>(size)) - paintedSize * scale) * 0.5f;

  out.width = out.height = size;
  out.pixels.assign(static_cast<size_t>(size) * size * 4, 255);
  for (int y = 0; y < size; ++y) {
    const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
    const Rgb back{kTop.r + (kBottom.r - kTop.r) * t, kTop.g + (kBottom.g - kTop.g) * t, kTop.b + (kBottom.b - kTop.b) * t};
    for (int x = 0; x < size; ++x) {
      // Four samples a pixel, so a small icon keeps the car's thin lines.
      float grey = 0, alpha = 0;
      for (int s = 0; s < 4; ++s) {
        const Vec2 p((static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s % 2) - origin.x) / scale,
                     (static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(s / 2) - origin.y) / scale);
        float g = 0, a = 0;
        if (p.x >= 0 && p.y >= 0 && p.x <= paintedSize.x && p.y <= paintedSize.y)
          // The icons fill the atlas's upper square: its width is the stride and the bound.
          sample(sprites.atlasPixels(), sprites.atlasWidth(), paintedMin.x + p.x, paintedMin.y + p.y, g, a);
        grey += g / 4;
        alpha += a / 4;
      }
      uint8_t* px = &out.pixels[(static_cast<size_t>(y) * size + x) * 4];
      px[0] = static_cast<uint8_t>(std::lround(back.r * (1 - alpha) + kCar.r * grey));
      px[1] = static_cast<uint8_t>(std::lround(back.g * (1 - alpha) + kCar.g * grey));
      px[2] = static_cast<uint8_t>(std::lround(back.b * (1 - alpha) + kCar.b * grey));
    }
  }
  return true;
}

bool writeAppIcon(int size, const std::string& path, std::string* error) {
  RgbaImage image;
  return paintAppIcon(size, image, error) && writePng(path, image, error);
}

}  // namespace engine

// The home-screen icon painted from the game's own car picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/app_icon.h"

namespace {

struct Pixel {
  int r, g, b;
};
Pixel at(const engine::RgbaImage& im, int x, int y) {
  // Pixels are packed row by row, four bytes each with alpha last. The cast makes the index
  // arithmetic size_t, and alpha is dropped here because the test reads it separately.
  const uint8_t* p = &im.pixels[(static_cast<size_t>(y) * im.width + x) * 4];
  return {p[0], p[1], p[2]};
}
// The low blue limit rejects white and pale greys, which pass the red and green limits.
bool yellow(Pixel p) { return p.r > 200 && p.g > 150 && p.b < 120; }

TEST(AppIcon, TheCarSitsYellowInTheMiddleOfAFullBleedSquare) {
  for (int size : {48, 192, 512}) {
    SCOPED_TRACE(size);
    engine::RgbaImage icon;
    std::string error;
    ASSERT_TRUE(engine::paintAppIcon(size, icon, &error)) << error;
    // These stop the test on a wrong size, since the loops below index the pixels by the requested
    // size.
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    int car = 0, outsideSafeZone = 0, transparent = 0;
    // The bounds start inside out so that the first car pixel sets all four.
    int minX = size, maxX = -1, minY = size, maxY = -1;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        if (icon.pixels[(static_cast<size_t>(y) * size + x) * 4 + 3] != 255) ++transparent;
        if (!yellow(at(icon, x, y))) continue;
        ++car;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        // A launcher's mask keeps at least the circle of 40% of the side round the middle.
        const float dx = x + 0.5f - size / 2.0f, dy = y + 0.5f - size / 2.0f;
        // Squared distances avoid a root, and the half pixel measures from pixel centres. At size
        // 48 the radius is 19.2 pixels, so the limit is 368.64.
        if (dx * dx + dy * dy > 0.4f * 0.4f * size * size) ++outsideSafeZone;
      }
    EXPECT_EQ(transparent, 0) << "a full-bleed icon has no holes for a mask to show through";
    // Integer division: at size 48 more than 115 of the 2304 pixels must be yellow.
    EXPECT_GT(car, size * size / 20) << "the car is drawn";
    EXPECT_EQ(outsideSafeZone, 0) << "the car stays inside the mask's safe zone";
    EXPECT_NEAR((minX + maxX) / 2.0, size / 2.0, size * 0.05) << "centred across";
    EXPECT_NEAR((minY + maxY) / 2.0, size / 2.0, size * 0.05) << "centred down";
    EXPECT_GT(std::max(maxX - minX, maxY - minY), size * 0.5) << "about 60% of the side";
    const Pixel corner = at(icon, 0, 0);
    EXPECT_EQ(corner.r, 0x1b);
    EXPECT_EQ(corner.b, 0x3a) << "the page's theme colour at the top";
  }
}

TEST(AppIcon, SizesOutOfRangeAndUnwritableFilesAreRefused) {
  engine::RgbaImage icon;
  std::string error;
  EXPECT_FALSE(engine::paintAppIcon(8, icon, &error));
  EXPECT_NE(error.find("16 to 1024"), std::string::npos) << error;
  // Emptied so that the message checked next can only come from the failed write.
  error.clear();
  EXPECT_FALSE(engine::writeAppIcon(64, "/nonexistent-folder/icon.png", &error));
  EXPECT_FALSE(error.empty());
  const auto file = std::filesystem::temp_directory_path() / "spoton-icon-test.png";
  ASSERT_TRUE(engine::writeAppIcon(64, file.string(), &error)) << error;
  engine::RgbaImage back;
  // Reading the file back shows that a decodable picture was written, beyond the call returning
  // true.
  ASSERT_TRUE(engine::readPng(file.string(), back, &error)) << error;
  EXPECT_EQ(back.width, 64);
  std::filesystem::remove(file);
}

}  // namespace

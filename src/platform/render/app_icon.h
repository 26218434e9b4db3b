#pragma once
// The game's icon for a phone's home screen and the browser's install prompt: the game's own
// car picture (the sprite library's "car" icon) in the title card's yellow on its dark blue,
// filling the square edge to edge so a launcher may cut any shape from it (the car stays within
// the middle 60%, inside every mask's safe zone).
#include <string>

#include "platform/render/png_io.h"

namespace engine {

// Sizes from 16 to 1024 pixels; anything else is refused.
bool paintAppIcon(int size, RgbaImage& out, std::string* error);
// paintAppIcon written as a PNG file.
bool writeAppIcon(int size, const std::string& path, std::string* error);

}  // namespace engine

#pragma once
// PNG files of RGBA8 images (libpng stays in the .cpp). Rows run top to bottom.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4, top row first
};

// False with `error` filled when the file cannot be written.
bool writePng(const std::string& path, const RgbaImage& image, std::string* error);
// For tests and tools: reads any PNG as RGBA8. False with `error` filled on failure.
bool readPng(const std::string& path, RgbaImage& image, std::string* error);

}  // namespace engine

/*
 * Saves and loads RGBA images as PNG files, four bytes a pixel with rows packed without gaps.
 * Writing goes row by row through libpng's classic interface, where an error jumps back to a
 * setjmp point; reading uses its simplified API, which reports failure by return value. Both
 * return false on failure and fill the error string if the caller gave one.
 */
#include "platform/render/png_io.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace engine {
namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};

}  // namespace

bool writePng(const std::string& path, const RgbaImage& image, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Checked before the file is opened, so a malformed image cannot truncate an existing file. A 2
  // by 3 image must hold 2 * 3 * 4 = 24 bytes; the row loop indexes on that basis.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4)
    return fail("the image to save is empty or malformed");
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return fail("cannot write " + path + ": " + std::strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return fail("libpng could not start");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return fail("libpng could not start");
  }
  // libpng reports errors by longjmp; nothing with a destructor lives between here and the end.
  if (setjmp(png_jmpbuf(png))) {
    // Reached when a libpng call below jumps back. The file was opened before setjmp, so returning
    // still closes it.
    png_destroy_write_struct(&png, &info);
    return fail("writing " + path + " failed (disk full?)");
  }
  png_init_io(png, file.get());
  png_set_compression_level(png, 3);  // quick: screenshots are taken mid-game
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&image.pixels[static_cast<size_t>(y) * image.width * 4]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Pushes out stdio's buffer while a failure can still be reported, as FileCloser drops the
  // result of fclose.
  if (std::fflush(file.get()) != 0) return fail("writing " + path + " failed: " + std::strerror(errno));
  return true;
}

bool readPng(const std::string& path, RgbaImage& image, std::string* error) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    if (error) *error = "cannot read " + path + ": " + img.message;
    return false;
  }
  img.format = PNG_FORMAT_RGBA;
  image.width = static_cast<int>(img.width);
  image.height = static_cast<int>(img.height);
  image.pixels.assign(PNG_IMAGE_SIZE(img), 0);
  // A row stride of 0 means tightly packed rows, the layout writePng expects.
  if (!png_image_finish_read(&img, nullptr, image.pixels.data(), 0, nullptr)) {
    if (error) *error = "cannot decode " + path + ": " + img.message;
    png_image_free(&img);
    return false;
  }
  return true;
}

}  // namespace engine

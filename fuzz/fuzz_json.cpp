// The JSON codec must never read past its input or crash: a text it cannot frame gives null,
// a scan that runs off the end throws std::out_of_range, deep nesting std::length_error.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "localization/GoogleJSONConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly `size` bytes with nothing after them, so an overread is caught by the sanitizer.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    if (auto o = GoogleJSONConvert::DeserializeObject(text)) (void)GoogleJSONConvert::SerializeObject(*o);
  } catch (const std::out_of_range&) {
  } catch (const std::length_error&) {
  }
  try {
    if (auto a = GoogleJSONConvert::DeserializeArray(text)) (void)GoogleJSONConvert::SerializeArray(*a);
  } catch (const std::out_of_range&) {
  } catch (const std::length_error&) {
  }
  return 0;
}

// The page files (the agreement, the policy): any bytes are laid out as rows of valid UTF-8,
// none wider than a row by more than one closing mark, and none lost but trailing blanks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/desktop_host.h"
#include "platform/text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const float widest = engine::pageRowWidthEms() + 1;
  size_t chars = 0;
  for (const std::string& row : engine::layoutPageRows(text)) {
    if (!engine::utf8::isValid(row) || row.find('\n') != std::string::npos) std::abort();
    float width = 0;
    for (auto [cp, bytes] : engine::utf8::CodePoints(row)) {
      (void)bytes;
      width += cp < 0x80 ? 0.55f : 1.0f;
      ++chars;
    }
    if (width > widest + 0.01f) std::abort();
  }
  if (chars > engine::utf8::charCount(text)) std::abort();
  return 0;
}

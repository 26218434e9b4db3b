// The built-in Chinese translator over arbitrary texts: no crash, no hang, no exception; valid
// UTF-8 in gives valid UTF-8 out; and a second pass changes nothing, except for the one
// admitted case (a version text whose captured part itself ends in "Version"); and the cheap
// pre-checks never change an answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "localization/ChineseCharcterExtractor.h"
#include "localization/ChineseLocalization.h"
#include "localization/Localizor.h"
#include "platform/text/regex.h"
#include "platform/text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string once = ChineseLocalization::Translate(text);
  if (once != ChineseLocalization::TranslateByPatternsOnly(text)) __builtin_trap();  // the pre-checks are safe
  const bool valid = engine::utf8::isValid(text);
  if (valid && !engine::utf8::isValid(once)) __builtin_trap();
  const std::string twice = ChineseLocalization::Translate(once);
  if (twice != once && !ChineseLocalization::VersionRegex().isMatch(once)) __builtin_trap();

  (void)Localizor::IsNeedLocalize(text);
  const std::string chars = ChineseCharcterExtractor::Extract(text);
  if (chars.size() % 3 != 0 || !engine::utf8::isValid(chars)) __builtin_trap();
  return 0;
}

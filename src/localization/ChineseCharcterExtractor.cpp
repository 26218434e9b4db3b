#include "localization/ChineseCharcterExtractor.h"

#include <fstream>
#include <ostream>
#include <sstream>
#include <unordered_set>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/text/regex.h"
#include "platform/text/utf8.h"

void ChineseCharcterExtractor::reflect(engine::Reflector<ChineseCharcterExtractor>& r) {
  r.field("input", &ChineseCharcterExtractor::input);
  r.field("output", &ChineseCharcterExtractor::output);
  r.handler("ExtractorCharacter", &ChineseCharcterExtractor::ExtractorCharacter);
}

void ChineseCharcterExtractor::ExtractorCharacter() { output = Extract(input); }

std::string ChineseCharcterExtractor::Extract(std::string_view text) {
  static const engine::Regex ideograph("[\\x{4E00}-\\x{9FFF}]");
  // The regex engine refuses malformed UTF-8 outright; a pasted text with a stray byte should
  // still give its characters, so such bytes are first turned into U+FFFD (never extracted).
  std::string cleaned;
  if (!engine::utf8::isValid(text)) {
    for (auto [cp, bytes] : engine::utf8::CodePoints(text)) engine::utf8::append(cleaned, cp);
    text = cleaned;
  }
  std::string joined;
  for (const engine::RegexMatch& m : ideograph.findAll(text)) joined.append(m.text());
  // Every match is one three-byte character; keep the first of each.
  std::string out;
  std::unordered_set<std::string_view> seen;
  for (size_t i = 0; i + 3 <= joined.size(); i += 3) {
    std::string_view ch(joined.data() + i, 3);
    if (seen.insert(ch).second) out.append(ch);
  }
  return out;
}

int runChineseExtractorTool(const std::string& path, std::ostream& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::error("extract-chinese: cannot read \"" + path + "\"");
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  out << ChineseCharcterExtractor::Extract(text.str()) << '\n';
  return 0;
}

#pragma once
// An authoring aid: paste text into `input`, run ExtractorCharacter, and `output` holds each
// distinct CJK Unified Ideograph (U+4E00..U+9FFF) of it once, in order of first appearance,
// for example to build a font's character set. It does nothing at run time by itself.
// `spoton --extract-chinese FILE` runs the same extraction over a file.
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class ChineseCharcterExtractor : public engine::Component {
  SPOTON_COMPONENT(ChineseCharcterExtractor, engine::Component)

 public:
  std::string input;   // the text to scan
  std::string output;  // the distinct Chinese characters found

  // The editor command (context-menu entry "ExtractorCharacter"): reads input, writes output.
  void ExtractorCharacter();

  static std::string Extract(std::string_view text);
};

// The command-line tool: prints the distinct Chinese characters of the file's text and a line
// feed to `out`, and returns 0; an unreadable file is reported on the log and gives 1.
int runChineseExtractorTool(const std::string& path, std::ostream& out);

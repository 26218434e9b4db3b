#pragma once
// Shareable level codes: a level written as a short text a player can paste into a chat and
// back into the game.
//
// A code is "SPOT-" and the URL-safe base64 of one version byte, the layout's JSON text
// (levelLayoutJson) in raw DEFLATE, and the CRC-32 of that text. Reading one is written for
// text from anywhere: the code is found in the message round it, white space (a chat's line
// breaks) inside it is ignored, the code's length and
// what it inflates to are bounded before anything is built, the checksum must match, and the
// layout must pass the level file's own checks, be built for every vehicle and stay within
// the bounds below (how far things lie, how many obstacles, how long the texts are). A code
// that fails any of these is refused with a message for the player and changes nothing.
#include <optional>
#include <string>
#include <string_view>

#include "scenes/level_content.h"

enum class LevelCodeError { None, Empty, TooLong, NotACode, NewerVersion, Damaged, BadLevel };

struct LevelCodeResult {
  std::optional<LevelLayout> layout;
  LevelCodeError error = LevelCodeError::None;
  std::string detail;  // for the log and the command line: what exactly was wrong (English)
  bool ok() const { return layout.has_value(); }
};

class LevelCode {
 public:
  LevelCode() = delete;

  static constexpr std::string_view kPrefix = "SPOT-";
  static constexpr size_t kMaxPastedChars = 8192;   // pasted text, white space included
  static constexpr size_t kMaxCodeChars = 2400;     // the code itself
  static constexpr size_t kMaxJsonBytes = 8192;     // what a code may inflate to
  static constexpr int kMaxFeatures = 48, kMaxObjects = 160;
  static constexpr size_t kMaxTitleChars = 24, kMaxHintChars = 60;  // code points

  static std::string encode(const LevelLayout& layout);
  static LevelCodeResult decode(std::string_view pasted);
  // The player's message for a refusal (Chinese).
  static std::string message(LevelCodeError error);
  // Whether a layout keeps within the bounds a code may carry; `why` says which it leaves.
  static bool withinBounds(const LevelLayout& layout, std::string* why);
};

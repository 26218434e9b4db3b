/*
 * Packs a level layout into a pasteable text and reads one back out of a chat message. Reading has
 * two stages: decode finds the candidate text and may shorten it, and decodeCode undoes the steps
 * of encode in reverse, stopping at the first check that fails. A refusal travels as an error
 * kind, which message turns into the player's text, plus an English detail; the layout is set only
 * when every check has passed. Nothing is kept between calls, but the outcome depends on the
 * vehicles LevelLibrary lists at that moment, since the layout must be buildable for each.
 */
#include "scenes/level_code.h"

#include <cmath>
#include <vector>

#include "platform/text/compression.h"

namespace {

// The refusal text in decodeCode spells out "version 1", so the two have to change together.
constexpr unsigned char kVersion = 1;

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "停车" is 6 bytes but 2
// characters.
size_t codePoints(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The bytes of multi-byte UTF-8 characters are all 0x80 or above, so Chinese text passes.
bool hasControl(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

float lengthOf(engine::Vec2 p) { return std::sqrt(p.x * p.x + p.y * p.y); }

}  // namespace

// Stops at the first bound broken; `why` may be null and is left untouched on success. These
// limits are tighter than the level file's: the reader lets a start lie 50 vehicle lengths out on
// each axis, here 8 in all.
bool LevelCode::withinBounds(const LevelLayout& l, std::string* why) {
  auto fail = [why](const std::string& e) {
    if (why) *why = e;
    return false;
  };
  if (codePoints(l.title) > kMaxTitleChars || hasControl(l.title)) return fail("the title is longer than 24 characters or holds control characters");
  if (codePoints(l.hint) > kMaxHintChars || hasControl(l.hint)) return fail("the hint is longer than 60 characters or holds control characters");
  // The bay on the first road's ground, the start and the obstacles round it: what the level
  // scene and the solver's search are made for.
  if (std::abs(l.bay.position.x) > 60 || l.bay.position.y < -40 || l.bay.position.y > 220) return fail("the bay lies off the lot");
  if (lengthOf(l.startL.position) > 8) return fail("the start lies more than 8 vehicle lengths from the bay");
  if (l.marginM.x > 6 || l.marginM.y > 8) return fail("the bay's margin is wider than 6 m by 8 m");
  if (l.laneWidthL > 6) return fail("the lane is wider than 6 vehicle lengths");
  if (l.timeLimitSeconds > 600) return fail("the time limit is longer than 600 s");
  if (l.features.size() > static_cast<size_t>(kMaxFeatures)) return fail("more than 48 features");
  int objects = 0;
  for (const FeatureSpec& f : l.features) {
    // Only a run of separate objects multiplies: cones with count 5 add 5, while a wall or kerb
    // run is one long piece and adds 1 whatever its count.
    objects += f.run && f.kind != ObstacleKind::Wall && f.kind != ObstacleKind::Kerb ? std::max(1, f.count) : 1;
    if (lengthOf(f.from) > 10 || (f.run && lengthOf(f.to) > 10)) return fail("a feature lies more than 10 vehicle lengths from the bay");
  }
  if (objects > kMaxObjects) return fail("more than 160 obstacles");
  return true;
}

// Applies no bounds itself; withinBounds tells beforehand whether decode would turn the layout
// away for its size. The checksum covers the JSON, not the packed bytes, so decodeCode can compare
// it only after inflating.
std::string LevelCode::encode(const LevelLayout& layout) {
  const std::string json = levelLayoutJson(layout);
  std::string bytes(1, static_cast<char>(kVersion));
  bytes += engine::deflateBytes(json);
  const uint32_t crc = engine::crc32Of(json);
  // Highest byte first, the order in which decodeCode shifts them back in: 0x12345678 is written
  // as 12 34 56 78.
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((crc >> shift) & 0xFF);
  return std::string(kPrefix) + engine::base64UrlEncode(bytes);
}

namespace {

// The URL-safe base64 letters without "=", so a padding sign ends the run that decode collects.
bool inCodeAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One code, its white space already taken out.
LevelCodeResult decodeCode(const std::string& code) {
  LevelCodeResult r;
  auto fail = [&r](LevelCodeError e, std::string detail) {
    r.error = e;
    r.detail = std::move(detail);
    return r;
  };
  const std::string_view prefix = LevelCode::kPrefix;
  if (code.size() > LevelCode::kMaxCodeChars) return fail(LevelCodeError::TooLong, "the code is longer than 2400 characters");
  if (code.compare(0, prefix.size(), prefix) != 0) return fail(LevelCodeError::NotACode, "a level code starts with SPOT-");
  bool cut = false;
  const auto bytes = engine::base64UrlDecode(std::string_view(code).substr(prefix.size()), cut);
  if (!bytes) return fail(LevelCodeError::NotACode, "the code holds characters a level code never has");
  // One version byte, at least two bytes of DEFLATE data and four of checksum. The subtraction and
  // the indexing below rely on this minimum.
  if (cut || bytes->size() < 1 + 2 + 4) return fail(LevelCodeError::Damaged, "the code is cut short");
  // Judged before the rest is interpreted, so a newer code is reported as newer rather than
  // damaged. Version 2 gives NewerVersion, version 0 NotACode.
  if (static_cast<unsigned char>((*bytes)[0]) != kVersion)
    return fail(static_cast<unsigned char>((*bytes)[0]) > kVersion ? LevelCodeError::NewerVersion : LevelCodeError::NotACode,
                "the code is of version " + std::to_string(static_cast<unsigned char>((*bytes)[0])) + "; this game reads version 1");
  // Leaves out the version byte in front and the four checksum bytes behind: of 7 bytes, the
  // middle 2 remain.
  const std::string_view body = std::string_view(*bytes).substr(1, bytes->size() - 5);
  uint32_t crc = 0;
  for (size_t i = bytes->size() - 4; i < bytes->size(); ++i) crc = (crc << 8) | static_cast<unsigned char>((*bytes)[i]);
  const auto json = engine::inflateBytes(body, LevelCode::kMaxJsonBytes);
  if (!json) return fail(LevelCodeError::Damaged, "the code's data does not unpack (damaged, cut short, or larger than 8192 bytes)");
  if (engine::crc32Of(*json) != crc) return fail(LevelCodeError::Damaged, "the code's checksum does not match its data");
  std::string why;
  // Parsing already builds the level for every vehicle; the size cap on the JSON and the reader's
  // own limits keep that work bounded before withinBounds applies the stricter ones.
  auto layout = parseLevelLayout(*json, "level code", LevelLibrary::allVehicles(), &why);
  if (!layout) return fail(LevelCodeError::BadLevel, why);
  if (!LevelCode::withinBounds(*layout, &why)) return fail(LevelCodeError::BadLevel, "level code: " + why);
  r.layout = std::move(layout);
  return r;
}

}  // namespace

LevelCodeResult LevelCode::decode(std::string_view pasted) {
  LevelCodeResult r;
  auto fail = [&r](LevelCodeError e, std::string detail) {
    r.error = e;
    r.detail = std::move(detail);
    return r;
  };
  if (pasted.size() > kMaxPastedChars) return fail(LevelCodeError::TooLong, "the pasted text is longer than 8192 bytes");
  const size_t at = pasted.find(kPrefix);
  // Without a prefix, blank text is told apart from other text, so the player is asked to paste
  // something instead of being told it is no code.
  if (at == std::string_view::npos) {
    for (char c : pasted)
      if (!isBlank(c)) return fail(LevelCodeError::NotACode, "a level code starts with SPOT-");
    return fail(LevelCodeError::Empty, "nothing was pasted");
  }
  // A chat message may carry words round the code ("看看这个：SPOT-… 好玩!"). The code runs from
  // its prefix over its own characters and the white space a chat breaks it with, up to the
  // first character no code has. Latin words written after it join that run, so when the whole
  // run does not read, it is tried again without its last pieces, one at a time.
  std::vector<std::string> pieces(1, std::string(kPrefix));
  for (size_t i = at + kPrefix.size(); i < pasted.size(); ++i) {
    const char c = pasted[i];
    if (inCodeAlphabet(c)) pieces.back() += c;
    else if (!isBlank(c)) break;
    else if (!pieces.back().empty()) pieces.emplace_back();
  }
  // Blanks at the end leave an empty last piece, which would use up a retry without shortening
  // anything. The first piece holds the prefix, so the list never becomes empty.
  if (pieces.back().empty()) pieces.pop_back();
  std::string code;
  for (const std::string& p : pieces) code += p;
  LevelCodeResult whole = decodeCode(code);
  if (whole.ok() || whole.error == LevelCodeError::TooLong) return whole;
  constexpr size_t kMaxTrailingWords = 16;
  // For "SPOT-ab cd nice level" the tries are "SPOT-abcdnicelevel", then without "level", then
  // "SPOT-abcd". The first piece is never dropped.
  for (size_t drop = 1; drop < pieces.size() && drop <= kMaxTrailingWords; ++drop) {
    code.resize(code.size() - pieces[pieces.size() - drop].size());
    if (LevelCodeResult shorter = decodeCode(code); shorter.ok()) return shorter;
  }
  // The error of the full run is reported, not that of a shortened try.
  return whole;
}

std::string LevelCode::message(LevelCodeError error) {
  switch (error) {
    case LevelCodeError::None: return "";
    case LevelCodeError::Empty: return "请先粘贴关卡代码";
    case LevelCodeError::TooLong: return "关卡代码太长，不是本游戏的代码";
    case LevelCodeError::NotACode: return "这不是关卡代码（应以 SPOT- 开头）";
    case LevelCodeError::NewerVersion: return "这个关卡代码来自更新的游戏版本";
    case LevelCodeError::Damaged: return "关卡代码已损坏，请完整复制后再试";
    case LevelCodeError::BadLevel: return "关卡代码里的关卡无法搭建";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

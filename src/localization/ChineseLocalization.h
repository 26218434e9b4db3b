#pragma once
// The built-in Chinese layer: the scenes carry English interface texts, and this table of
// exact texts plus eight patterns for numbered texts turns them into Chinese. Level and menu
// code also build numbered texts directly in Chinese with the Format* helpers.
//
// Everything is static and read-only once built (on first use); nothing is changed in place.
// It reads no file and no language setting: Chinese is the only target.
#include <optional>
#include <string>
#include <string_view>

#include "localization/OrderedMap.h"
#include "platform/text/font_lookup.h"

namespace engine {
class Regex;
}

class ChineseLocalization {
 public:
  ChineseLocalization() = delete;

  // The Chinese form of `source`, or `source` itself when nothing applies: first the exact
  // table (whole text, case-sensitive, nothing trimmed), then the patterns in order, each
  // against the whole text and case-insensitive. The first that matches decides.
  static std::string Translate(std::string_view source);

  // "关卡 - " and the number with at least two digits: 7 -> "关卡 - 07", -5 -> "关卡 - -05".
  static std::string FormatStage(int stageNumber);
  static std::string FormatDistance(int meters);     // "120 米"
  static std::string FormatParTime(int seconds);     // "参考 25 秒": a level's par time
  static std::string FormatGear(int gear);           // "3 挡"
  static std::string FormatSpeed(int kmh);           // "12 km/h"
  static std::string FormatCollision(int count);     // "碰撞：-3" (full-width colon)
  static std::string FormatNotFullyIn(int percentInside);  // "车身未完全进入车位 (82%)"
  // "碰撞 2 次，少 1 颗星" on the complete panel; "碰撞 1 次" when the rating was low anyway.
  static std::string FormatHitsCost(int hits, int starsLost);
  static std::string FormatAngleOff(int degrees);          // "角度偏差过大 (23°)"
  // "未在停车线处停车 (还差 80 厘米)", or "(超出 80 厘米)" when the bumper is past the line.
  static std::string FormatStopLineOff(int centimetres, bool past);
  // The driving controls' captions: the gear engaged ("前进", "倒车") and the horn ("喇叭").
  static std::string GearName(bool reverse);
  static std::string HornName();
  static std::string FormatVersion(std::string_view version);  // "版本 1.0.2"
  static std::string GuestName();                    // "欢迎游客"

  // True when any character is outside ASCII. Not a test for CJK ranges: "Café" needs it too.
  static bool NeedsChineseFont(std::string_view text);

  // An installed Chinese-capable OS font at size 32, looked up once: the first of
  // "Microsoft YaHei", "Microsoft JhengHei", "SimHei", "SimSun", "Arial Unicode MS" that is
  // really installed (a substitute offered in its place does not count; a failing request
  // counts as not found). Nothing is cached when none is found, so the next call asks again.
  static std::optional<engine::FontFile> GetChineseFont();
  // Forgets the cached font (tests that swap the font lookup).
  static void ResetFontCache();

  // English -> Chinese, in the order the table is built (68 rows).
  static const OrderedMap<std::string, std::string>& ExactTranslations();

  static const engine::Regex& StageRegex();
  static const engine::Regex& CollisionRegex();
  static const engine::Regex& DistanceRegex();
  static const engine::Regex& GearRegex();
  static const engine::Regex& VersionRegex();
  static const engine::Regex& InrRegex();
  static const engine::Regex& BestTimeRegex();
  static const engine::Regex& CurrentTimeRegex();

  // The font lookup's chosen size.
  static constexpr int kChineseFontSize = 32;

  // Translate without the cheap pre-checks that spare most texts the pattern matching: the
  // reference that tests and the fuzzer hold Translate to. Not for game code.
  static std::string TranslateByPatternsOnly(std::string_view source) { return TranslateImpl(source, false); }

 private:
  static std::string TranslateImpl(std::string_view source, bool shortcuts);
};

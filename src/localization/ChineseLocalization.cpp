#include "localization/ChineseLocalization.h"

#include <array>
#include <utility>

#include "platform/text/regex.h"
#include "platform/text/utf8.h"

namespace {

// A cheap necessary condition for a pattern, tried before the regex. Every pattern is anchored
// and starts or ends with a fixed letter, so a text whose first (or last) character is not
// that letter in either case cannot match, and the regex is not run at all. Texts that are
// already Chinese start and end with ideographs and skip all eight patterns this way.
//
// The letters involved were chosen with care: under Unicode caseless matching "s" also
// matches U+017F (long s) and "k" the Kelvin sign, so the Stage check lets U+017F through;
// b, c, m, n and r have no such extra forms. `$` may stop before one final line feed, so the
// last letter is looked for before such a line feed too.
enum class Edge { First, Last };

struct Pattern {
  engine::Regex regex;
  std::string_view prefix;
  std::string_view suffix;
  Edge edge;
  char letter;  // lower case
};

bool mayMatch(const Pattern& p, std::string_view s) {
  const auto folded = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  if (p.edge == Edge::First) {
    if (folded(s[0]) == p.letter) return true;
    return p.letter == 's' && s.size() >= 2 && s[0] == '\xC5' && s[1] == '\xBF';  // U+017F
  }
  if (folded(s.back()) == p.letter) return true;
  return s.size() >= 2 && s.back() == '\n' && folded(s[s.size() - 2]) == p.letter;
}

struct Tables {
  OrderedMap<std::string, std::string> exact;
  std::array<Pattern, 8> patterns;
};

OrderedMap<std::string, std::string> buildExact() {
  static const std::pair<const char*, const char*> rows[] = {
      {"Store", "商店"},
      {"GAME MODES", "游戏模式"},
      {"EXIT", "退出"},
      {"Day Mode", "白天模式"},
      {"TRAMONDO FREE", "免费TRAMONDO"},
      {"Settings", "设置"},
      {"SETTINGS", "设置"},
      {"BIG PACK", "超值礼包"},
      {"DOUBLE PACK", "双倍礼包"},
      {"SMALL PACK", "小礼包"},
      {"GOLD PACK", "黄金礼包"},
      {"CASH STORE", "金币商店"},
      {"Winter", "冬季"},
      {"Autumn", "秋季"},
      {"Truck", "卡车"},
      {"FREE CASH", "免费现金"},
      {"FREE MODES", "自由模式"},
      {"Free Mode", "自由模式"},
      {"BACK", "返回"},
      {"Back", "返回"},
      {"Time Challenge", "计时挑战"},
      {"Night Mode", "夜间模式"},
      {"VIDEO ADS", "视频广告"},
      {"WELCOME GUEST", "欢迎游客"},
      {"Welcome Guest", "欢迎游客"},
      {"Info", "信息"},
      {"Career Mode", "生涯模式"},
      {"GARAGE", "车库"},
      {"Mode", "模式"},
      {"Weather", "天气"},
      {"QUALITY", "画质"},
      {"GOOD", "良好"},
      {"FANTASTIC", "完美"},
      {"HOME", "主页"},
      {"START", "开始"},
      {"CONTINUE", "继续"},
      {"RETRY", "重试"},
      {"BEST", "最佳"},
      {"REWARDS", "奖励"},
      {"SOUND", "声音"},
      {"SKIP", "跳过"},
      {"TOTAL BONUS", "总奖励"},
      {"DAMAGE COST", "损坏费用"},
      {"TRAVEL DISTANCE", "行驶距离"},
      {"TIME BONUS", "时间奖励"},
      {"TRAVEL TIME", "行驶时间"},
      {"ENERGY", "能量"},
      {"FUEL", "燃油"},
      {"VEHICLE SELECTION", "车辆选择"},
      {"PRIVACY POLICY", "隐私政策"},
      {"SETTING MODES", "设置选项"},
      // The scene's text really ends in a carriage return; the key keeps it, and so does the value.
      {"GDPR Settings\r", "GDPR 设置\r"},
      {"Loading...", "加载中..."},
      {"All Rights Reserved", "保留所有权利"},
      {"Button", "按钮"},
      {"New Text", "新文本"},
      {"Option A", "选项 A"},
      {"Option B", "选项 B"},
      {"Option C", "选项 C"},
      {"BUS 1", "巴士 1"},
      // The info panel's rights line.
      {"Copyright @ Spot On Studio 2026", "版权所有 @ Spot On Studio 2026"},
      {"May we please continue to use your data to show you tailored ads?",
       "我们可以继续使用你的数据，为你展示更合适的广告吗？"},
      {"Your Privacy and the Security of your data is of utmost importance to us.\r\n"
       "We would like to inform you that this game is Ad supported.\r\n"
       "Ads help us create more games that are Free for you to play!",
       "你的隐私和数据安全对我们非常重要。\r\n"
       "我们想告知你，这款游戏由广告提供支持。\r\n"
       "广告能帮助我们制作更多可供你免费游玩的游戏。"},
      {"You can choose to revoke your permission any time you want through the App's settings.",
       "你可以随时在应用设置中撤销授权。"},
      // Why a park is refused (the HUD under the clock, while the vehicle stands in the bay).
      {"STAND STILL", "请停稳"},
      {"WRONG WAY ROUND", "车头方向不对"},
      {"REVERSE IN", "请倒车入库"},
      {"OVER A LINE", "压线"},
      // Why a level was lost, on the failure panel.
      {"TIME UP", "时间到"},
      {"VEHICLE DAMAGED", "车辆损坏"},
      {"FELL INTO WATER", "掉入水中"},
      {"TOO MANY COLLISIONS", "碰撞次数过多"},
      // The hill start: lost, and the bay's word while it is still ahead.
      {"MISSED THE STOP LINE", "未在停车线处停车"},
      {"ROLLED BACK", "溜车超过30厘米"},
      {"HILL START FIRST", "请先完成坡道定点停车"},
  };
  OrderedMap<std::string, std::string> table;
  for (const auto& [en, cn] : rows) table.add(en, cn);
  return table;
}

const Tables& tables() {
  static const Tables t{
      buildExact(),
      {{
          {engine::Regex(R"(^STAGE\s*[:\-]\s*(\d+)$)", {.caseInsensitive = true}), "关卡 - ", "", Edge::First, 's'},
          {engine::Regex(R"(^Collision\s*:\s*(-?\d+)$)", {.caseInsensitive = true}), "碰撞：", "", Edge::First, 'c'},
          {engine::Regex(R"(^(\d+)\s*M$)", {.caseInsensitive = true}), "", " 米", Edge::Last, 'm'},
          {engine::Regex(R"(^(\d+)\s*Gear$)", {.caseInsensitive = true}), "", " 挡", Edge::Last, 'r'},
          {engine::Regex(R"(^(.+?)\s+Version$)", {.caseInsensitive = true}), "版本 ", "", Edge::Last, 'n'},
          {engine::Regex(R"(^([0-9,]+)\s*INR$)", {.caseInsensitive = true}), "", " 印度卢比", Edge::Last, 'r'},
          {engine::Regex(R"(^Best\s+Time\s*:\s*(.+)$)", {.caseInsensitive = true}), "最佳时间：", "", Edge::First, 'b'},
          {engine::Regex(R"(^CurrentTime\s*:\s*(.+)$)", {.caseInsensitive = true}), "当前时间：", "", Edge::First, 'c'},
      }},
  };
  return t;
}

std::optional<engine::FontFile>& cachedChineseFont() {
  static std::optional<engine::FontFile> font;
  return font;
}

}  // namespace

const OrderedMap<std::string, std::string>& ChineseLocalization::ExactTranslations() { return tables().exact; }

const engine::Regex& ChineseLocalization::StageRegex() { return tables().patterns[0].regex; }
const engine::Regex& ChineseLocalization::CollisionRegex() { return tables().patterns[1].regex; }
const engine::Regex& ChineseLocalization::DistanceRegex() { return tables().patterns[2].regex; }
const engine::Regex& ChineseLocalization::GearRegex() { return tables().patterns[3].regex; }
const engine::Regex& ChineseLocalization::VersionRegex() { return tables().patterns[4].regex; }
const engine::Regex& ChineseLocalization::InrRegex() { return tables().patterns[5].regex; }
const engine::Regex& ChineseLocalization::BestTimeRegex() { return tables().patterns[6].regex; }
const engine::Regex& ChineseLocalization::CurrentTimeRegex() { return tables().patterns[7].regex; }

std::string ChineseLocalization::Translate(std::string_view source) { return TranslateImpl(source, true); }

std::string ChineseLocalization::TranslateImpl(std::string_view source, bool shortcuts) {
  if (source.empty()) return std::string(source);
  const Tables& t = tables();
  if (const std::string* hit = t.exact.find(source)) return *hit;
  for (const Pattern& p : t.patterns) {
    if (shortcuts && !mayMatch(p, source)) continue;
    std::optional<engine::RegexMatch> m;
    try {
      m = p.regex.search(source);
    } catch (const engine::RegexError&) {
      // The engine gave up on a pathological text (backtracking limit): that is no match.
      continue;
    }
    if (!m) continue;
    std::string out;
    const std::string_view g = m->group(1);
    out.reserve(p.prefix.size() + g.size() + p.suffix.size());
    out.append(p.prefix).append(g).append(p.suffix);
    return out;
  }
  return std::string(source);
}

std::string ChineseLocalization::FormatStage(int stageNumber) {
  const long long n = stageNumber;
  const unsigned long long magnitude = n < 0 ? static_cast<unsigned long long>(-n) : static_cast<unsigned long long>(n);
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return std::string("关卡 - ") + (n < 0 ? "-" : "") + digits;
}

std::string ChineseLocalization::FormatDistance(int meters) { return std::to_string(meters) + " 米"; }
std::string ChineseLocalization::FormatSpeed(int kmh) { return std::to_string(kmh) + " km/h"; }
std::string ChineseLocalization::FormatParTime(int seconds) { return "参考 " + std::to_string(seconds) + " 秒"; }
std::string ChineseLocalization::FormatGear(int gear) { return std::to_string(gear) + " 挡"; }
std::string ChineseLocalization::FormatCollision(int count) { return "碰撞：" + std::to_string(count); }
std::string ChineseLocalization::FormatNotFullyIn(int percentInside) {
  return "车身未完全进入车位 (" + std::to_string(percentInside) + "%)";
}
std::string ChineseLocalization::FormatStopLineOff(int centimetres, bool past) {
  return std::string("未在停车线处停车 (") + (past ? "超出 " : "还差 ") + std::to_string(centimetres) + " 厘米)";
}
std::string ChineseLocalization::FormatHitsCost(int hits, int starsLost) {
  std::string s = "碰撞 " + std::to_string(hits) + " 次";
  if (starsLost > 0) s += "，少 " + std::to_string(starsLost) + " 颗星";
  return s;
}
std::string ChineseLocalization::GearName(bool reverse) { return reverse ? "倒车" : "前进"; }
std::string ChineseLocalization::HornName() { return "喇叭"; }
std::string ChineseLocalization::FormatAngleOff(int degrees) { return "角度偏差过大 (" + std::to_string(degrees) + "°)"; }
std::string ChineseLocalization::FormatVersion(std::string_view version) { return "版本 " + std::string(version); }
std::string ChineseLocalization::GuestName() { return Translate("Welcome Guest"); }

bool ChineseLocalization::NeedsChineseFont(std::string_view text) { return engine::utf8::hasNonAscii(text); }

std::optional<engine::FontFile> ChineseLocalization::GetChineseFont() {
  auto& cached = cachedChineseFont();
  if (cached) return cached;
  static constexpr const char* kFamilies[] = {"Microsoft YaHei", "Microsoft JhengHei", "SimHei", "SimSun",
                                              "Arial Unicode MS"};
  for (const char* family : kFamilies) {
    try {
      if (auto font = engine::FontLookup::current().find(family, kChineseFontSize)) {
        cached = std::move(font);
        return cached;
      }
    } catch (const std::exception&) {
      // A broken request is a font not found; try the next family.
    }
  }
  return std::nullopt;
}

void ChineseLocalization::ResetFontCache() { cachedChineseFont().reset(); }

// Shareable level codes: every level of the game goes through a code and back unchanged; a
// pasted code survives a chat's line breaks; a damaged, foreign, oversized or hostile code is
// refused with its own message and nothing is built from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/text/compression.h"
#include "scenes/level_code.h"
#include "scenes/level_content.h"

namespace {

// A code around any bytes, written as the game writes its own (for codes the game never makes).
std::string codeOf(std::string_view json, unsigned char version = 1, bool rightChecksum = true) {
  // A code is the version byte, the deflated text and the text's CRC-32, highest byte first,
  // written as 6-bit characters behind the prefix. The checksum covers the text before packing, so
  // it can be compared after unpacking.
  std::string bytes(1, static_cast<char>(version));
  bytes += engine::deflateBytes(json);
  // Flipping the lowest bit gives a checksum that is certain to differ from the right one.
  uint32_t crc = engine::crc32Of(json) ^ (rightChecksum ? 0u : 1u);
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((crc >> shift) & 0xFF);
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out = "SPOT-";
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    // Each byte adds 8 bits, and full groups of 6 leave from the top. Used bits stay in acc until
    // they are shifted out, which does no harm: at most 4 + 8 = 12 bits wait at a time and the
    // mask 63 picks six. A first byte of 1 gives 000000, 'A', and leaves 01.
    acc = (acc << 8) | c, bits += 8;
    while (bits >= 6) bits -= 6, out += a[(acc >> bits) & 63];
  }
  // The last 2 or 4 bits are filled up with zeros on the right: a lone 01 becomes 010000, that is
  // 16 and 'Q'. No padding character follows.
  if (bits) out += a[(acc << (6 - bits)) & 63];
  return out;
}

// Refers into the library's content, so it shows a custom level once one is set; take a copy to
// keep the old one. The index is not checked.
const LevelLayout& level(int i) { return LevelLibrary::content().levels[static_cast<size_t>(i)]; }

TEST(LevelCode, EveryLevelOfTheGameGoesThroughACodeAndBack) {
  LevelLibrary::reset();
  size_t longest = 0;
  for (int i = 0; i < LevelContent::kLevelCount; ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    const std::string code = LevelCode::encode(level(i));
    EXPECT_LT(code.size(), 1000u) << "short enough for a chat";
    longest = std::max(longest, code.size());
    const LevelCodeResult r = LevelCode::decode(code);
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_EQ(levelLayoutJson(*r.layout), levelLayoutJson(level(i)));
    EXPECT_EQ(LevelCode::encode(*r.layout), code) << "the same layout gives the same code";
    // What a player builds from it is what the level builds.
    const BuiltLevel a = *buildLevel(level(i), vehicleFootprint(1), {}, nullptr), b = *buildLevel(*r.layout, vehicleFootprint(1), {}, nullptr);
    EXPECT_NEAR(glm::distance(a.start.position, b.start.position), 0, 0.01);
    EXPECT_EQ(a.obstacles.size(), b.obstacles.size());
  }
  std::printf("the longest code of the game's levels: %zu characters\n", longest);
}

TEST(LevelCode, APastedCodeMayBeBrokenOverLinesAndSpaced) {
  std::string code = LevelCode::encode(level(3));
  // The breaks start at 40, which leaves the prefix whole. The step of 41 is odd, so i alternates:
  // 40 puts in spaces, 81 a line break, 122 spaces. The code grows by 2 a round, less than the
  // step, so the loop ends.
  for (size_t i = 40; i < code.size(); i += 41) code.insert(i, i % 2 ? "\r\n" : "  ");
  const LevelCodeResult r = LevelCode::decode("  \n" + code + "\n");
  ASSERT_TRUE(r.ok()) << r.detail;
  EXPECT_EQ(r.layout->title, level(3).title);
}

// Pasted with the chat message it came in: the words round the code, Chinese or Latin, are
// left out.
TEST(LevelCode, APastedCodeIsFoundInTheMessageAroundIt) {
  const std::string code = LevelCode::encode(level(5));
  // Blanks and line breaks may stand inside a code, and letters and '-' are code characters too,
  // so " it is hard" or the dashes of the last message could pass for more of it. The decoder has
  // to tell where the code ends.
  for (const std::string& message : {"看看这个：" + code + " 好玩!", "try this " + code + " it is hard", "关卡代码\n" + code + "。",
                                     "(" + code + ")", code + "\n-- sent from my phone"}) {
    SCOPED_TRACE(message);
    const LevelCodeResult r = LevelCode::decode(message);
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_EQ(r.layout->title, level(5).title);
  }
}

TEST(LevelCode, BadCodesAreRefusedWithTheirOwnMessage) {
  const std::string good = LevelCode::encode(level(0));
  std::string flipped = good;
  flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
  std::string validJson = levelLayoutJson(level(0));
  std::string farStart = validJson;
  // find() has to succeed here and in the edits below: given npos, replace() and insert() throw
  // std::out_of_range. The searched text depends on the JSON being written without blanks.
  farStart.replace(farStart.find("\"start\":{\"position\":["), 22, "\"start\":{\"position\":[40,");
  std::string manyCones = "{\"title\":\"锥桶阵\",\"hint\":\"慢慢开\",\"bay\":{\"kind\":\"perpendicular\",\"position\":[0,45],\"yaw\":0},"
                          "\"start\":{\"position\":[0,-4],\"yaw\":0},\"timeLimitSeconds\":60,\"features\":[";
  // The cones stand at z 0 to 8, away from the bay at 45 and the start at -4, so the case is about
  // their number. Many share a place: 0, 9 and 18 all give z 0.
  for (int i = 0; i < 60; ++i) manyCones += std::string(i ? "," : "") + "{\"kind\":\"cone\",\"position\":[5," + std::to_string(i % 9) + "]}";
  manyCones += "]}";
  std::string longTitle = validJson;
  longTitle.replace(longTitle.find("\"title\":\""), 9, "\"title\":\"" + std::string(30, 'x'));
  // Deflate packs a run of one character at up to about 1000 to 1, so the code itself stays short
  // and the unpacked size is what gets it refused.
  const std::string bomb(200000, ' ');  // inflates to far beyond what a level needs

  // The BadLevel rows go through codeOf with the right version and checksum, so the refusal comes
  // from the content and not from damage.
  struct Case {
    const char* what;
    std::string pasted;
    LevelCodeError error;
  } cases[] = {
      {"nothing", "", LevelCodeError::Empty},
      {"only white space", " \n\t ", LevelCodeError::Empty},
      {"a link, not a code", "https://example.com/level?id=3", LevelCodeError::NotACode},
      {"the prefix alone", "SPOT-", LevelCodeError::Damaged},
      // The code ends at the first character no code has, so what comes before it is cut short.
      {"a character no code has", good.substr(0, 20) + "*" + good.substr(21), LevelCodeError::Damaged},
      {"a message round a broken code", "看看这个：" + flipped + " 好玩", LevelCodeError::Damaged},
      {"cut short", good.substr(0, good.size() / 2), LevelCodeError::Damaged},
      {"one character changed", flipped, LevelCodeError::Damaged},
      {"a wrong checksum", codeOf(validJson, 1, false), LevelCodeError::Damaged},
      {"from a newer game", codeOf(validJson, 2), LevelCodeError::NewerVersion},
      {"far too long", "SPOT-" + std::string(9000, 'A'), LevelCodeError::TooLong},
      {"longer than a code is", "SPOT-" + std::string(3000, 'A'), LevelCodeError::TooLong},
      {"unpacking to too much", codeOf(bomb), LevelCodeError::Damaged},
      {"not JSON", codeOf("hello"), LevelCodeError::BadLevel},
      {"JSON but not a level", codeOf("[1,2,3]"), LevelCodeError::BadLevel},
      {"a level missing its bay", codeOf("{\"title\":\"a\",\"hint\":\"b\",\"start\":{\"position\":[0,0]},\"timeLimitSeconds\":9}"),
       LevelCodeError::BadLevel},
      {"a start on an obstacle", codeOf(std::string(validJson).insert(validJson.rfind(']'), ",{\"kind\":\"barrier\",\"position\":[-0.75,-3.8]}")),
       LevelCodeError::BadLevel},
      {"a start far off", codeOf(farStart), LevelCodeError::BadLevel},
      {"too many obstacles", codeOf(manyCones), LevelCodeError::BadLevel},
      {"a long title", codeOf(longTitle), LevelCodeError::BadLevel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LevelCodeResult r = LevelCode::decode(c.pasted);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(static_cast<int>(r.error), static_cast<int>(c.error)) << r.detail;
    EXPECT_FALSE(r.detail.empty());
    EXPECT_FALSE(LevelCode::message(r.error).empty());
  }
  // The fixtures themselves are sound: the same texts with a right code are accepted.
  EXPECT_TRUE(LevelCode::decode(codeOf(validJson)).ok());
}

TEST(LevelCode, MangledCodesNeverGetThroughOrCrash) {
  // Random damage to real codes: each is refused cleanly, or is a level that passes every check.
  std::mt19937 rng(25);
  const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string code = LevelCode::encode(level(round % LevelContent::kLevelCount));
    // The seed is fixed and the draws use plain % on mt19937, so each run makes the same damage.
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      // Positions start at 5 to spare "SPOT-", so the text still looks like a code.
      const size_t at = 5 + rng() % (code.size() - 5);
      switch (rng() % 3) {
        // May draw the character that is already there, so a code can come out unchanged and be
        // accepted: a single edit (1 in 4) of this kind (1 in 3) with the same character (1 in 64)
        // is 1 in 768, about 4 of the 3000 rounds. The limit on accepted is therefore above 0.
        case 0: code[at] = a[rng() % 64]; break;
        case 1: code.erase(at, 1 + rng() % 8); break;
        default: code.insert(at, 1, a[rng() % 64]); break;
      }
    }
    const LevelCodeResult r = LevelCode::decode(code);
    if (r.ok()) {
      ++accepted;
      EXPECT_TRUE(LevelCode::withinBounds(*r.layout, nullptr));
    }
  }
  EXPECT_LT(accepted, 30) << "the checksum lets hardly any damage through";
}

TEST(LevelCode, ACustomLevelThatCannotBeBuiltLeavesTheLevelsAsTheyWere) {
  LevelLibrary::reset();
  const std::string before = levelLayoutJson(level(0));
  LevelLayout blocked = level(0);
  FeatureSpec wall;
  wall.kind = ObstacleKind::Barrier;
  wall.from = {0, 0};  // on the bay
  blocked.features.push_back(wall);
  std::string why;
  EXPECT_FALSE(LevelLibrary::setCustom(0, blocked, &why));
  EXPECT_NE(why.find("bay"), std::string::npos) << why;
  EXPECT_EQ(LevelLibrary::customIndex(), -1);
  EXPECT_EQ(levelLayoutJson(level(0)), before);

  LevelLayout other = level(7);
  ASSERT_TRUE(LevelLibrary::setCustom(0, other, &why)) << why;
  EXPECT_EQ(levelLayoutJson(level(0)), levelLayoutJson(other));
  EXPECT_EQ(levelLayoutJson(level(1)), levelLayoutJson(LevelLibrary::content().levels[1]));
  // Puts the game's own level back, which also matters to later tests, as they read the same
  // library.
  LevelLibrary::clearCustom();
  EXPECT_EQ(levelLayoutJson(level(0)), before);
}

}  // namespace

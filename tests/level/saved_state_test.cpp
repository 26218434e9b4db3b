// The saved keys' rules (first run, advance, unlock, best time, statistics, damaged indices)
// and the game's number formats.
#include <gtest/gtest.h>

#include "platform/prefs/player_prefs.h"
#include "state/GameFormat.h"
#include "state/GameState.h"
#include "state/PrefKeys.h"
#include "support/engine_fixture.h"

namespace {

using testing_support::EngineTest;

// Adds nothing to EngineTest. The tests count on starting with an empty store: the short first run
// below expects no Tcoins key, although the test before it writes one.
class SavedStateTest : public EngineTest {};

TEST_F(SavedStateTest, TheFirstRunWritesTheDefaultsOnce) {
  // The argument lands under Coins, while Tcoins gets its own fixed 200, so the two amounts must
  // not be mixed up.
  EXPECT_TRUE(GameState::RunFirstRun(350));
  EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::FirstRun), 3);
  EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Tcoins), 200);
  EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::LevelNum), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::LevelNumTM), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Controll), 1);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(PrefKeys::SoundVol), 1.0f);
  EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Quality), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("Car0"), 3);
  EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Coins), 350);
  EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::Mode)) << "no mode until a mode button is pressed";

  // 9 differs from the default 200, so a second run that wrote the defaults again would show. Both
  // first-run functions must return false once FirstRun holds 3, whichever of them set it up.
  PlayerPrefs::SetInt(PrefKeys::Tcoins, 9);
  EXPECT_FALSE(GameState::RunFirstRun());
  EXPECT_FALSE(GameState::RunCarouselFirstRun());
  EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Tcoins), 9);
}

// The short run opens Car0 and leaves the same marker, 3, but must not touch the wallet: Tcoins
// stays absent, not zero.
TEST_F(SavedStateTest, TheCarouselsShortFirstRun) {
  EXPECT_TRUE(GameState::RunCarouselFirstRun());
  EXPECT_EQ(PlayerPrefs::GetInt("Car0"), 3);
  EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::FirstRun), 3);
  EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::Tcoins));
}

// Keys are matched as exact strings, so a padded "Level07" would be a different key and a player's
// saved stars would seem lost.
TEST_F(SavedStateTest, RunTimeKeysHaveNoPadding) {
  EXPECT_EQ(PrefKeys::LevelStars(7), "Level7");
  EXPECT_EQ(PrefKeys::CarMinutes(29), "CarMinutes29");
  EXPECT_EQ(PrefKeys::CarSeconds(0), "CarSeconds0");
  EXPECT_EQ(PrefKeys::CarUnlocked(4), "Car4");
  EXPECT_EQ(PrefKeys::CarBought(4), "Car4_Bought");
}

TEST_F(SavedStateTest, LevelAdvanceWrapsAfterTheLastLevel) {
  EXPECT_EQ(GameState::NextLevelIndex(0), 1);
  EXPECT_EQ(GameState::NextLevelIndex(28), 29);
  EXPECT_EQ(GameState::NextLevelIndex(29), 0);
  // The two modes keep separate positions: 29 wraps to 0 under LevelID and 12 becomes 13 under
  // LevelIDTIME. The FreeDriving call must move neither; a step of the career key would leave 1
  // there.
  PlayerPrefs::SetInt(PrefKeys::LevelID, 29);
  PlayerPrefs::SetInt(PrefKeys::LevelIDTIME, 12);
  GameState::AdvanceLevel(PlayMode::Career);
  GameState::AdvanceLevel(PlayMode::TimeChallenge);
  GameState::AdvanceLevel(PlayMode::FreeDriving);
  EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::LevelID), 0);
  EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::LevelIDTIME), 13);
}

// The stored number counts open levels while the level argument is an index from 0, so with 6 open
// the highest is index 5, and finishing it gives 7. Index 3 with 5 open changes nothing, and index
// 29 with 30 open stays at 30.
TEST_F(SavedStateTest, UnlockRaisesOnlyFromTheHighestOpenLevelAndStopsAtThirty) {
  struct Case {
    PlayMode mode;
    int level, before, after;
  } cases[] = {{PlayMode::Career, 0, 1, 2},        {PlayMode::Career, 3, 5, 5},       {PlayMode::Career, 29, 30, 30},
               {PlayMode::TimeChallenge, 28, 29, 30}, {PlayMode::TimeChallenge, 5, 6, 7}, {PlayMode::FreeDriving, 0, 1, 1}};
  for (const Case& c : cases) {
    PlayerPrefs::SetInt(PrefKeys::LevelNum, c.before);
    PlayerPrefs::SetInt(PrefKeys::LevelNumTM, c.before);
    int raised = GameState::Unlock(c.mode, c.level);
    std::string_view key = c.mode == PlayMode::TimeChallenge ? PrefKeys::LevelNumTM : PrefKeys::LevelNum;
    EXPECT_EQ(PlayerPrefs::GetInt(key), c.after) << "level " << c.level << " with " << c.before << " open";
    // The return value is the new count, or 0 when nothing was opened.
    EXPECT_EQ(raised, c.after != c.before ? c.after : 0);
  }
}

// Minutes decide before seconds: against 1:10, a run of 0:50 wins although 50 is more than 10, and
// 2:00 loses although 0 is less.
TEST_F(SavedStateTest, TheBestTimeKeepsTheLowestMinutesFirst) {
  struct Case {
    float minutes, seconds;
    float bestMinutes, bestSeconds;
  } cases[] = {{0, 50, 0, 50}, {1, 5, 1, 5}, {1, 20, 1, 10}, {1, 10, 1, 10}, {2, 0, 1, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minutes << ":" << c.seconds);
    // Put back to 1:10 in each round, so no case depends on the record left by the one before.
    PlayerPrefs::SetFloat(PrefKeys::CarMinutes(3), 1);
    PlayerPrefs::SetFloat(PrefKeys::CarSeconds(3), 10);
    GameState::RecordBestTime(3, c.minutes, c.seconds);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(PrefKeys::CarMinutes(3)), c.bestMinutes);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(PrefKeys::CarSeconds(3)), c.bestSeconds);
  }
  // Index 8 has no record yet. Were the missing keys taken as a time of 0:00, no run could ever
  // beat it.
  GameState::RecordBestTime(8, 2, 41.5f);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(PrefKeys::CarMinutes(8)), 2) << "the first time is kept whatever it is";
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(PrefKeys::CarSeconds(8)), 41.5f);
}

// Metres are cut per run, before adding: 123 + 0 = 123, where cutting the sum 124.4 would give
// 124. Seconds keep their fraction: 61.25 + 0.5 = 61.75.
TEST_F(SavedStateTest, LifetimeStatisticsAddTruncatedMetresAndFloatSeconds) {
  GameState::AccountRun(123.9f, 61.25f);
  GameState::AccountRun(0.5f, 0.5f);
  EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::TravelledDistance), 123);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(PrefKeys::TimeSpend), 61.75f);
}

TEST_F(SavedStateTest, DamagedIndicesReadAsZeroWithAWarning) {
  struct Case {
    int stored, read;
  } cases[] = {{0, 0}, {29, 29}, {30, 0}, {-1, 0}, {1000000, 0}};
  for (const Case& c : cases) {
    PlayerPrefs::SetInt(PrefKeys::LevelID, c.stored);
    EXPECT_EQ(GameState::LevelIndex(PlayMode::Career), c.read) << c.stored;
  }
  EXPECT_TRUE(logged("saved \"LevelID\" = 30 is outside 0..29 (a damaged save?); using 0"));
  EXPECT_TRUE(logged("saved \"LevelID\" = -1"));
  // The vehicle limit comes from the caller: a stored 6 is out of range with 6 vehicles and valid
  // with 7.
  PlayerPrefs::SetInt(PrefKeys::CarID, 6);
  EXPECT_EQ(GameState::VehicleIndex(6), 0);
  EXPECT_EQ(GameState::VehicleIndex(7), 6);
  EXPECT_EQ(GameState::LevelIndex(PlayMode::FreeDriving), 0);
}

// F0 rounds halves away from zero, so 2.5 gives 3 where printf's usual rounding to even gives 2,
// and -0.4 must not show as "-0".
TEST(GameFormat, TheFormatsTheGameShows) {
  struct F0Case {
    double v;
    const char* text;
  } f0[] = {{0, "0"}, {2.5, "3"}, {-2.5, "-3"}, {1.49, "1"}, {0.4, "0"}, {-0.4, "0"}, {59.6, "60"}, {1234567, "1234567"}};
  for (const auto& c : f0) EXPECT_EQ(GameFormat::F0(c.v), c.text) << c.v;

  struct FloatCase {
    float v;
    const char* text;
  } floats[] = {{1, "1"}, {0.5f, "0.5"}, {0.1f, "0.1"}, {12.34f, "12.34"}, {-3, "-3"}, {0, "0"}, {1e20f, "1E+20"}};
  for (const auto& c : floats) EXPECT_EQ(GameFormat::FloatText(c.v), c.text) << c.v;

  // The padding counts digits and not the sign, so -5 becomes "-05"; longer numbers are not cut.
  EXPECT_EQ(GameFormat::TwoDigits(7), "07");
  EXPECT_EQ(GameFormat::TwoDigits(0), "00");
  EXPECT_EQ(GameFormat::TwoDigits(59), "59");
  EXPECT_EQ(GameFormat::TwoDigits(123), "123");
  EXPECT_EQ(GameFormat::TwoDigits(-5), "-05");
  // Seconds are cut, not rounded, so 59.99 shows as 59 and never as 60. A full 60 is held at 59
  // instead of carrying into the minutes, and a timer slightly below zero shows 00:00.
  struct ClockCase {
    float minutes, seconds;
    const char* text;
  } clocks[] = {{1, 0, "01:00"},  {12, 10, "12:10"}, {0, 7.9f, "00:07"}, {0, 59.99f, "00:59"},
                {0, -0.02f, "00:00"}, {0, 0, "00:00"}, {2, 60, "02:59"}};
  for (const auto& c : clocks) EXPECT_EQ(GameFormat::Clock(c.minutes, c.seconds), c.text) << c.minutes << ":" << c.seconds;
  EXPECT_EQ(GameFormat::Cash(5070), "5070");
  EXPECT_EQ(GameFormat::Cash(-400), "-400");
}

}  // namespace

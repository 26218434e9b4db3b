#pragma once
// The rules that sit on top of the saved keys (PrefKeys.h): the first-run defaults, which key
// holds the current level of a mode, level advance, unlocking, the best time and the lifetime
// statistics. Plain functions over the preference store; there is no in-memory game state.
//
// Damaged saves. The level scenes index their tables (start points, level groups, vehicles)
// with saved indices. A value outside a table (a hand-edited or damaged save) is read as 0 by
// ReadIndex, with a warning, instead of being trusted.
#include <cstdint>
#include <string_view>

// "Mode": what the player chose on the mode page.
enum class PlayMode : int32_t { None = 0, Career = 1, TimeChallenge = 2, FreeDriving = 3 };

class GameState {
 public:
  GameState() = delete;

  static constexpr int kLevelCount = 30;     // per mode: level indices 0..29
  static constexpr int kFirstRunDone = 3;    // "FirstRun" once the defaults are written
  static constexpr int kDefaultStartingScore = 200;
  static constexpr int kCarUnlocked = 3;     // "Car" + i once the carousel shows it unlocked

  // The first-run block the main menu runs on creation: when "FirstRun" is not 3, writes in
  // this order "FirstRun" 3, "LevelNum" 1, "LevelNumTM" 1, "controll" 1, "Car0" 3, "Tcoins" 200,
  // "SoundVol" 1.0, "Quality" 2, "Coins" = startingScore. Returns true when it wrote them.
  static bool RunFirstRun(int startingScore = kDefaultStartingScore);
  // The vehicle carousel's shorter form: when "FirstRun" is not 3, "Car0" 3 and "FirstRun" 3.
  static bool RunCarouselFirstRun();

  static PlayMode Mode();
  // "LevelID" for career, "LevelIDTIME" for time challenge; empty for the other modes.
  static std::string_view LevelKey(PlayMode mode);
  // "LevelNum" for career, "LevelNumTM" for time challenge; empty for the other modes.
  static std::string_view UnlockKey(PlayMode mode);

  // A saved index checked against a table of `count` entries: the stored value when it is in
  // 0..count-1, else 0 with a warning naming the key and the value.
  static int ReadIndex(std::string_view key, int count);
  // The current level index of a mode ("LevelID" / "LevelIDTIME"), checked against 0..29;
  // 0 for the other modes.
  static int LevelIndex(PlayMode mode);
  // "CarID", checked against the vehicles a scene provides.
  static int VehicleIndex(int vehicleCount);

  // Level advance: +1, and from 29 (or a damaged value beyond it) back to 0.
  static int NextLevelIndex(int levelIndex);
  // Writes the advanced level index of the mode (career and time challenge only).
  static void AdvanceLevel(PlayMode mode);

  // Unlocking after finishing (or skipping) `levelIndex` of the mode: the unlock count is raised
  // by 1 when it equals levelIndex + 1, never above 30. Returns the new count when it was raised,
  // else 0.
  static int Unlock(PlayMode mode, int levelIndex);

  // The best time of career level `levelIndex` ("CarMinutes" + L, "CarSeconds" + L): written
  // when absent; otherwise replaced when it is beaten, minutes compared first, then seconds.
  static void RecordBestTime(int levelIndex, float minutes, float seconds);

  // Lifetime statistics when a level is left: "TravelledDistance" grows by the metres driven,
  // truncated, and "TimeSpend" by the seconds of scaled game time spent.
  static void AccountRun(float distanceMetres, float secondsSpent);
};

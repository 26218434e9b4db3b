/*
 * Keeps the player's progress in the saved preferences; the only state held here is the record of
 * warnings already logged. Methods that take a mode first turn it into a preference key, and an
 * empty key makes them do nothing or return 0. Level and vehicle indices go through ReadIndex,
 * which replaces a value out of range with 0.
 */
#include "state/GameState.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "platform/core/world.h"
#include "platform/core/log.h"
#include "platform/prefs/player_prefs.h"
#include "state/PrefKeys.h"

bool GameState::RunFirstRun(int startingScore) {
  // RunCarouselFirstRun tests and sets this same flag, so whichever of the two runs first makes
  // the other return false without writing anything.
  if (PlayerPrefs::GetInt(PrefKeys::FirstRun) == kFirstRunDone) return false;
  PlayerPrefs::SetInt(PrefKeys::FirstRun, kFirstRunDone);
  PlayerPrefs::SetInt(PrefKeys::LevelNum, 1);
  PlayerPrefs::SetInt(PrefKeys::LevelNumTM, 1);
  PlayerPrefs::SetInt(PrefKeys::Controll, 1);
  PlayerPrefs::SetInt(PrefKeys::CarUnlocked(0), kCarUnlocked);
  PlayerPrefs::SetInt(PrefKeys::Tcoins, 200);
  PlayerPrefs::SetFloat(PrefKeys::SoundVol, 1.0f);
  PlayerPrefs::SetInt(PrefKeys::Quality, 2);
  PlayerPrefs::SetInt(PrefKeys::Coins, startingScore);
  return true;
}

bool GameState::RunCarouselFirstRun() {
  if (PlayerPrefs::GetInt(PrefKeys::FirstRun) == kFirstRunDone) return false;
  PlayerPrefs::SetInt(PrefKeys::CarUnlocked(0), kCarUnlocked);
  PlayerPrefs::SetInt(PrefKeys::FirstRun, kFirstRunDone);
  return true;
}

// The saved number is cast unchecked; one that matches neither mode below reaches the default
// branches and gets an empty key.
PlayMode GameState::Mode() { return static_cast<PlayMode>(PlayerPrefs::GetInt(PrefKeys::Mode)); }

std::string_view GameState::LevelKey(PlayMode mode) {
  switch (mode) {
    case PlayMode::Career: return PrefKeys::LevelID;
    case PlayMode::TimeChallenge: return PrefKeys::LevelIDTIME;
    default: return {};
  }
}

std::string_view GameState::UnlockKey(PlayMode mode) {
  switch (mode) {
    case PlayMode::Career: return PrefKeys::LevelNum;
    case PlayMode::TimeChallenge: return PrefKeys::LevelNumTM;
    default: return {};
  }
}

// The saved value itself is left as it is: with a count of 5, a stored 7 reads as 0 and stays 7.
int GameState::ReadIndex(std::string_view key, int count) {
  int value = PlayerPrefs::GetInt(key);
  if (value >= 0 && value < count) return value;
  // Several components read the same key as a level starts: say it once per key and frame.
  static std::set<std::pair<std::string, int>> warned;
  static std::pair<const engine::Engine*, uint64_t> warnedFrame{nullptr, 0};
  const engine::Engine* e = engine::world::currentOrNull();
  std::pair<const engine::Engine*, uint64_t> now{e, e ? engine::world::time().frameCount : 0};
  // The engine is part of the comparison, so a new engine whose frame count happens to match still
  // starts with a clean record.
  if (now != warnedFrame) {
    warned.clear();
    warnedFrame = now;
  }
  if (warned.emplace(std::string(key), value).second)
    engine::Log::warning("saved \"" + std::string(key) + "\" = " + std::to_string(value) +
                       " is outside 0.." + std::to_string(count - 1) + " (a damaged save?); using 0");
  return 0;
}

int GameState::LevelIndex(PlayMode mode) {
  std::string_view key = LevelKey(mode);
  return key.empty() ? 0 : ReadIndex(key, kLevelCount);
}

// A count of at least 1 keeps the range valid when there are no vehicles, so 0 can be returned
// even for an empty list.
int GameState::VehicleIndex(int vehicleCount) { return ReadIndex(PrefKeys::CarID, std::max(vehicleCount, 1)); }

int GameState::NextLevelIndex(int levelIndex) {
  // The last level wraps round to the first.
  if (levelIndex >= kLevelCount - 1 || levelIndex < 0) return 0;
  return levelIndex + 1;
}

void GameState::AdvanceLevel(PlayMode mode) {
  std::string_view key = LevelKey(mode);
  if (key.empty()) return;
  PlayerPrefs::SetInt(key, NextLevelIndex(LevelIndex(mode)));
}

int GameState::Unlock(PlayMode mode, int levelIndex) {
  std::string_view key = UnlockKey(mode);
  if (key.empty()) return 0;
  int count = PlayerPrefs::GetInt(key);
  // The count is one more than the highest open index, so only finishing the newest open level
  // unlocks another: with 5 open, index 4 raises the count to 6, while replaying index 2 returns
  // 0.
  if (count != levelIndex + 1 || count >= kLevelCount) return 0;
  PlayerPrefs::SetInt(key, count + 1);
  return count + 1;
}

void GameState::RecordBestTime(int levelIndex, float minutes, float seconds) {
  const std::string minutesKey = PrefKeys::CarMinutes(levelIndex);
  const std::string secondsKey = PrefKeys::CarSeconds(levelIndex);
  if (!PlayerPrefs::HasKey(minutesKey)) PlayerPrefs::SetFloat(minutesKey, minutes);
  if (!PlayerPrefs::HasKey(secondsKey)) {
    PlayerPrefs::SetFloat(secondsKey, seconds);
    return;
  }
  // Minutes first: the same minute with fewer seconds, or fewer minutes whatever the seconds.
  if (PlayerPrefs::GetFloat(minutesKey) == minutes && PlayerPrefs::GetFloat(secondsKey) > seconds)
    PlayerPrefs::SetFloat(secondsKey, seconds);
  // Both parts are replaced together: against a best of 2:10, a run of 1:50 stores 50 seconds
  // although 50 is more than 10.
  if (PlayerPrefs::GetFloat(minutesKey) > minutes) {
    PlayerPrefs::SetFloat(minutesKey, minutes);
    PlayerPrefs::SetFloat(secondsKey, seconds);
  }
}

void GameState::AccountRun(float distanceMetres, float secondsSpent) {
  // The cast drops the fraction on each run, so 12.9 metres adds 12; the time below keeps its
  // fraction.
  PlayerPrefs::SetInt(PrefKeys::TravelledDistance,
                      PlayerPrefs::GetInt(PrefKeys::TravelledDistance) + static_cast<int>(distanceMetres));
  PlayerPrefs::SetFloat(PrefKeys::TimeSpend, PlayerPrefs::GetFloat(PrefKeys::TimeSpend) + secondsSpent);
}

#pragma once
// The preference store as game code calls it, under the names the game's code has always
// used: PlayerPrefs::GetInt("Tcoins"), PlayerPrefs::SetFloat("SoundVol", 1.0f), ...
// Every call goes to the current engine's PrefsSystem; the contract (defaults, one type per
// key, last writer wins, frame-end flush, Save() syncs at once) is the one in prefs_store.h.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
 public:
  PlayerPrefs() = delete;

  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetInt(std::string_view key, int32_t value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void Save();
  // A scratch session of the store (see PrefsStore::beginScratch): nothing written until
  // EndScratch reaches the save, but for the keys `writesThrough` names.
  static void BeginScratch(std::function<bool(std::string_view key)> writesThrough = {});
  static void EndScratch();
  static bool InScratch();
};

}  // namespace engine

// The game's classes live in the global namespace and name the store unqualified.
using engine::PlayerPrefs;

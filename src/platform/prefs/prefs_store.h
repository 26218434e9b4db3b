#pragma once
// The preference store: every value the game keeps between runs, as typed keys (32-bit signed
// integers, 32-bit floats and strings), plus the ids of unlocked achievements.
//
// Contract (game code relies on every line of it):
// - A get of an absent key returns the default: 0, 0.0f or "" when none is passed.
// - Each key holds one type. A set with another type than the stored one replaces the key's
//   type: the last writer wins. A get with another type than the stored one returns the
//   default, exactly as if the key were absent (hasKey still answers true).
// - Nothing deletes a key.
// - Values live in memory; reads never touch the disk. Changes are written by flush(), which
//   the engine calls at the end of every frame, in one transaction. save() writes at once and
//   waits for the disk (a full sync), for the values the game must not lose to a power cut.
//   A kill of the process never corrupts the file and never loses a completed save().
//
// On disk the store is one SQLite database in WAL mode, `prefs.db` in the data folder, with
// two tables: prefs(key TEXT PRIMARY KEY, type TEXT, value) and achievements(id, unlocked_at).
// One game process owns a data folder at a time (an exclusive flock on `spoton.lock`); a second
// one is refused with a message the app prints. A file that is not a valid store (not a
// database, a failed integrity check, a foreign schema) is moved aside as
// `prefs.db.corrupt-<YYYYMMDD-HHMMSS>` and a fresh store starts; the error is logged, and the
// old bytes stay there for whoever wants to look at them.
//
// Main thread only; nothing is locked.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PrefType { Int, Float, String };

// "int", "float", "string": the names the database and the automation interface use.
const char* prefTypeName(PrefType type);
std::optional<PrefType> parsePrefType(std::string_view name);

// The variant's index follows PrefType.
using PrefValue = std::variant<int32_t, float, std::string>;

struct PrefEntry {
  std::string key;
  PrefValue value;
  PrefType type() const { return static_cast<PrefType>(value.index()); }
};

class PrefsStore;

// What open() gives back: a store, or the reason there is none (a text meant for the player
// or operator, printed as it is).
struct PrefsOpenResult {
  std::unique_ptr<PrefsStore> store;
  std::string error;
  explicit operator bool() const { return store != nullptr; }
};

class PrefsStore {
 public:
  static constexpr const char* kDatabaseFileName = "prefs.db";
  static constexpr const char* kLockFileName = "spoton.lock";

  // Opens (or creates) the store in `dataDir`, which must exist. Fails when another process
  // holds the folder's lock or the database cannot be opened or created at all; a damaged file
  // is not a failure (it is moved aside, see above).
  static PrefsOpenResult open(const std::filesystem::path& dataDir);
  // A store with no file behind it: flush() and save() only forget what is pending.
  static std::unique_ptr<PrefsStore> inMemory();

  // Writes what is still pending (with a full sync) and closes the database.
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int32_t getInt(std::string_view key, int32_t def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, std::string_view def = {}) const;
  void setInt(std::string_view key, int32_t value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  bool hasKey(std::string_view key) const;
  std::optional<PrefType> typeOf(std::string_view key) const;

  // Writes the changed keys in one transaction. Returns false when the disk refused it (the
  // error is logged once per run of failures); the changes stay pending and are tried again.
  bool flush();
  // flush() with a full sync: when this returns true the values survive a power cut.
  bool save();
  // Forgets every change not yet written, so that closing the store writes nothing more (the
  // save is about to be deleted).
  void discardPending();

  // A scratch session: from beginScratch() on, writes (achievements too) go to a layer of their
  // own that reads see first and that is never written to disk; endScratch() forgets it, and
  // the store reads as it did before. For runs that must change nothing in the save (a level
  // from a shared code, the solver's demonstration). Calls do not nest.
  //
  // `writesThrough` names the keys that are the player's settings rather than the run's
  // results: those are written to the store as ever, during the session too (a sound switched
  // off during such a run stays off), and read back as written.
  using KeyFilter = std::function<bool(std::string_view key)>;
  void beginScratch(KeyFilter writesThrough = {});
  void endScratch();
  bool inScratch() const { return scratch_.has_value(); }

  // Keys changed since the last successful flush.
  size_t pendingCount() const { return dirtyKeys_.size() + dirtyAchievements_.size(); }
  bool inMemoryOnly() const { return db_ == nullptr; }
  const std::filesystem::path& databasePath() const { return dbPath_; }

  // Every key, sorted by name.
  std::vector<PrefEntry> entries() const;
  // {"Tcoins": {"type": "int", "value": 200}, ...}; floats in their shortest exact text.
  nlohmann::json toJson() const;

  // ---- achievements (written with the preferences, in the same transactions) --------------
  // Returns true when the id was not unlocked before.
  bool unlockAchievement(std::string_view id);
  bool isAchievementUnlocked(std::string_view id) const;
  std::vector<std::string> unlockedAchievements() const;

 private:
  struct Slot {
    PrefValue value;
    bool dirty = false;
  };
  enum class OpenStatus { Ok, Damaged, Failed };

  PrefsStore() = default;
  OpenStatus openDatabase(std::string* why);
  // Ok with `fresh` set for a database with no tables yet.
  OpenStatus checkSchema(bool* fresh, std::string* why);
  OpenStatus loadRows(std::string* why);
  void closeDatabase();
  void set(std::string_view key, PrefValue value);
  bool commit(bool fullSync);
  bool exec(const char* sql, std::string* why = nullptr);

  using Values = std::map<std::string, Slot, std::less<>>;
  Values values_;
  std::optional<std::map<std::string, PrefValue, std::less<>>> scratch_;
  std::set<std::string, std::less<>> scratchAchievements_;
  KeyFilter scratchWritesThrough_;
  const PrefValue* find(std::string_view key) const;
  // Entries of values_ changed since the last flush; map nodes never move and nothing deletes.
  std::vector<Values::value_type*> dirtyKeys_;
  std::set<std::string, std::less<>> achievements_;
  std::vector<std::string> dirtyAchievements_;

  std::filesystem::path dbPath_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsertPref_ = nullptr;
  sqlite3_stmt* insertAchievement_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  int lockFd_ = -1;
  // Commits made without a full sync since the last one with it.
  bool unsynced_ = false;
  // Set while writes fail, so that a full disk logs one error and not one a frame.
  bool failing_ = false;
};

}  // namespace engine

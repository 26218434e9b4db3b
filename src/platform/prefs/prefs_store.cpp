/*
 * Keeps typed preferences and achievement ids in memory and carries the changes over to one SQLite
 * file, which a lock file reserves for this process. Opening takes the lock, checks the database
 * and loads its rows into values_ and achievements_; gets then look only at memory. Sets change
 * the map and list the entry in dirtyKeys_, and commit(), behind both flush() and save(), writes
 * what is listed in one transaction and empties the lists once that succeeds. A scratch layer can
 * lie over the map and take writes the file must not see.
 */
#include "platform/prefs/prefs_store.h"

#ifdef __EMSCRIPTEN__
#include "platform/prefs/web_storage.h"
#endif

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/compat.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Extended result codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB (267) masks
// to 11, SQLITE_CORRUPT, and so counts as damage too. A true here lets open() move the file away,
// so codes for a busy or unwritable database must stay out.
bool isDamageCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool sameValue(const PrefValue& a, const PrefValue& b) {
  // The type is part of the value: int 1 over float 1.0 is a change and gets written. Past this
  // check b is known to hold the same alternative as a, so std::get<float>(b) below cannot throw.
  if (a.index() != b.index()) return false;
  // Bitwise for floats so that -0.0 over 0.0 (or a NaN) is still written as given.
  if (const float* fa = std::get_if<float>(&a))
    return compat::bit_cast<uint32_t>(*fa) == compat::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

// Local time to the second, without colons or spaces, for use in a file name. Two calls within one
// second give the same text, which moveAside() has to allow for.
std::string localStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Renames the damaged database (and the WAL and journal files SQLite keeps beside it, which
// belong to it and must not be replayed into the fresh store) to `<name>.corrupt-<stamp>`.
// Returns the new path of the database, or an empty path when the rename failed.
fs::path moveAside(const fs::path& db, std::string* why) {
  std::string base = db.string() + ".corrupt-" + localStamp();
  fs::path target = base;
  // A POSIX rename silently replaces an existing target, so an older damaged copy would be lost
  // without this search. The first clash gives the suffix "-2", the next "-3".
  for (int n = 2; fs::exists(target); ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  // The database goes first: if this rename fails, its side files have not been touched and still
  // lie beside it.
  fs::rename(db, target, ec);
  if (ec) {
    *why = "cannot rename " + db.string() + " to " + target.string() + ": " + ec.message();
    return {};
  }
  // The suffix is added after the new name, so the WAL still matches its database when someone
  // opens the moved copy.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::path side = db.string() + suffix;
    if (fs::exists(side)) fs::rename(side, target.string() + suffix, ec);
  }
  return target;
}

// The lock file holds the owner's process id, so that a refusal can say who owns the folder.
std::string lockOwner(int fd) {
  char buf[32] = {};
  // One byte less than the buffer is read, and an empty or unreadable file gives an empty string,
  // which open() turns into a message without a pid.
  ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return {};
  std::string s(buf, static_cast<size_t>(n));
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// Shared by refusedAccess(), which finds the cause through access(), and by openDatabase(), which
// falls back on it when SQLite reports read-only but access() finds nothing to blame.
std::string readOnlyText(const fs::path& db) {
  return "the file is read-only, so no progress could be kept in it. The game does not start rather than lose "
         "progress; make the file writable (for example chmod u+w " +
         db.string() + ") or start with a different --data-dir";
}

// What the store's folder or file refuses this process, in words; empty when neither refuses
// anything. SQLite itself only says "unable to open database file" or "attempt to write a
// readonly database", whichever of the two it is.
std::string refusedAccess(const fs::path& db) {
  // A bare file name has an empty parent path, and access("") fails, which would blame the folder
  // wrongly; "." stands for the current folder instead.
  const fs::path dir = db.parent_path().empty() ? fs::path(".") : db.parent_path();
  const std::string tail = " The game does not start rather than lose progress; ";
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return "the data folder " + dir.string() +
           " is read-only for this user (the store keeps its journal and WAL files beside prefs.db, so the folder "
           "must be writable, not only the file)." + tail + "make the folder writable (for example chmod u+wx " +
           dir.string() + ") or start with a different --data-dir";
  std::error_code ec;
  // A missing database is no refusal, since SQLite can create it in a writable folder. The
  // error_code overload keeps a failing lookup from throwing.
  if (fs::exists(db, ec)) {
    if (::access(db.c_str(), R_OK) != 0)
      return "the file may not be read by this user (no read permission), so the saved progress cannot be loaded." +
             tail + "give this user read and write permission (for example chmod u+rw " + db.string() +
             ") or start with a different --data-dir";
    if (::access(db.c_str(), W_OK) != 0) return readOnlyText(db);
  }
  return {};
}

// "Tcoins, LevelNum and 3 more": the changes a failed last write leaves unsaved, by name.
std::string keyList(const std::vector<std::string>& names) {
  // With 15 names the first 12 are listed and the text ends in " and 3 more"; with exactly 12
  // nothing is added.
  constexpr size_t kShown = 12;
  std::string out;
  for (size_t i = 0; i < names.size() && i < kShown; ++i) out += (i ? ", " : "") + names[i];
  if (names.size() > kShown) out += " and " + std::to_string(names.size() - kShown) + " more";
  return out;
}

// The column names and their order must match the lists in checkSchema(), or a store created here
// is judged foreign at the next start. `value` has no declared type, so SQLite keeps each value in
// the storage class it was bound with, and loadRows() checks that class.
const char* const kSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
    "CREATE TABLE achievements(id TEXT PRIMARY KEY NOT NULL, unlocked_at INTEGER NOT NULL);"
    "PRAGMA user_version=1;";

}  // namespace

// These words are stored in the type column. Changing one makes existing rows fail
// parsePrefType(), and loadRows() then skips them.
const char* prefTypeName(PrefType type) {
  switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
  }
  return "int";
}

// The match is exact and case-sensitive; "Int" gives nullopt.
std::optional<PrefType> parsePrefType(std::string_view name) {
  if (name == "int") return PrefType::Int;
  if (name == "float") return PrefType::Float;
  if (name == "string") return PrefType::String;
  return std::nullopt;
}

// ---- opening --------------------------------------------------------------------------------

std::unique_ptr<PrefsStore> PrefsStore::inMemory() { return std::unique_ptr<PrefsStore>(new PrefsStore()); }

// Takes the folder lock first and touches the database only once it is held. Failures come back as
// text in result.error with a null store.
PrefsOpenResult PrefsStore::open(const fs::path& dataDir) {
  PrefsOpenResult result;
  const fs::path lockPath = dataDir / kLockFileName;
  // O_CLOEXEC matters for the lock: a program started from this process would otherwise inherit
  // the descriptor and hold the folder after the game has quit.
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    // Copied at once, because the string building and the access() calls below can overwrite
    // errno.
    const int err = errno;
    result.error = "Cannot open the lock file " + lockPath.string() + ": " + std::strerror(err);
    if (err == EACCES || err == EROFS || err == EPERM)
      if (std::string refused = refusedAccess(dataDir / kDatabaseFileName); !refused.empty()) result.error += "; " + refused;
    return result;
  }
  // flock belongs to the open file description: a second open of the same file conflicts
  // even inside one process, and the kernel drops the lock when the owner dies.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (err == EWOULDBLOCK) {
      std::string owner = lockOwner(fd);
      result.error = "Another Spot On Parking process" + (owner.empty() ? std::string() : " (pid " + owner + ")") +
                     " is already using the data folder " + dataDir.string() +
                     ". Close it first, or start this one with a different --data-dir.";
    } else {
      result.error = "Cannot lock " + lockPath.string() + ": " + std::strerror(err);
    }
    ::close(fd);
    // No store exists yet to own the descriptor, so it is closed by hand on this path.
    return result;
  }
  // Written only once the lock is held, so a refused process leaves the owner's pid readable.
  // Truncating first matters: "99\n" over "12345\n" would otherwise leave "99\n45\n". A failed
  // write is ignored, as the pid only serves the refusal message.
  std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, pid.data(), pid.size(), 0);

  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<PrefsStore> store(new PrefsStore());
  store->lockFd_ = fd;  // released by the store's destructor from here on
  store->dbPath_ = dataDir / kDatabaseFileName;

  std::string why;
  OpenStatus status = store->openDatabase(&why);
  if (status == OpenStatus::Damaged) {
    // The connection has to be gone before the rename, or SQLite would go on working with the file
    // under its new name.
    store->closeDatabase();
    std::string moveWhy;
    fs::path movedTo = moveAside(store->dbPath_, &moveWhy);
    if (movedTo.empty()) {
      result.error = "The preference store " + store->dbPath_.string() + " is damaged (" + why +
                     ") and could not be moved aside: " + moveWhy;
      return result;
    }
    Log::error("The preference store " + store->dbPath_.string() + " is corrupt (" + why + "); moved it to " +
               movedTo.string() + " and starting with a fresh store");
    // loadRows() may have stored some rows before it met the damage. Left here, they would read as
    // present but not dirty, so the fresh file would not receive them.
    store->values_.clear();
    store->achievements_.clear();
    // There is no second move: any status but Ok, Damaged included, ends in the error below.
    status = store->openDatabase(&why);
  }
  if (status != OpenStatus::Ok) {
    result.error = "Cannot open the preference store " + store->dbPath_.string() + ": " + why;
    return result;
  }
  result.store = std::move(store);
  return result;
}

// sqlite3_exec allocates the message, so it is copied into `why` and then released with
// sqlite3_free, which accepts null. Callers that pass no `why` drop the text on purpose.
bool PrefsStore::exec(const char* sql, std::string* why) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    if (why) *why = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

// The steps run from reading to writing: locking mode, integrity check, schema check, then WAL,
// tables, sync mode, statements and rows. Before a second call on the same store closeDatabase()
// must have run, since db_ is overwritten here. Failures after the connection is open leave it to
// the caller or the destructor to close.
PrefsStore::OpenStatus PrefsStore::openDatabase(std::string* why) {
  int rc = sqlite3_open_v2(dbPath_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    *why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    if (std::string refused = refusedAccess(dbPath_); !refused.empty()) *why = refused;
    // SQLite usually hands out a connection even when opening fails, and it must be closed. The
    // message is copied above because it belongs to that connection.
    closeDatabase();
    return isDamageCode(rc) ? OpenStatus::Damaged : OpenStatus::Failed;
  }
  // From here on results can be extended codes, so comparisons with a primary code need the low
  // byte, as `failed` and isDamageCode() take it.
  sqlite3_extended_result_codes(db_, 1);
  // SQLite opens a file it may not write read-only without a word, and the first read then
  // fails as "disk I/O error" (it cannot make the WAL files): say what is really wrong.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    *why = refusedAccess(dbPath_);
    if (why->empty()) *why = readOnlyText(dbPath_);
    return OpenStatus::Failed;
  }
  // `code` is the failing call's result when there is one; the connection's last error else.
  auto failed = [&](const std::string& what, int code = SQLITE_OK) {
    // ROW and DONE are not errors, so they cannot explain a failure; the connection's last error
    // is used in their place.
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) code = sqlite3_extended_errcode(db_);
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
      *why = "another process has it open: a second copy of the game whose " + std::string(kLockFileName) +
             " was deleted, or a tool such as sqlite3. The game does not start, so that neither overwrites the "
             "other's progress; close the other process, or start this one with a different --data-dir";
      return OpenStatus::Failed;
    }
    // These codes are vague about the cause, so the permissions are looked at first. CANTOPEN and
    // PERM with nothing refused fall through to SQLite's own text.
    if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM) {
      *why = refusedAccess(dbPath_);
      if (!why->empty()) return OpenStatus::Failed;
    }
    if (primary == SQLITE_READONLY) {
      *why = readOnlyText(dbPath_);
      return OpenStatus::Failed;
    }
    *why = what + ": " + (code == sqlite3_extended_errcode(db_) ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
    return isDamageCode(code) ? OpenStatus::Damaged : OpenStatus::Failed;
  };

  // Exclusive locking before WAL: the flock already makes us the only user, and this way
  // SQLite keeps its WAL index in memory instead of a shared-memory file.
  if (!exec("PRAGMA locking_mode=EXCLUSIVE")) return failed("cannot set the locking mode");

  // Judge the file before anything writes to it, so that a damaged one is moved aside with
  // the bytes it had. The integrity check is the first read: a file that is no database
  // fails here.
  sqlite3_stmt* st = nullptr;
  // Preparing can already read the file, so both this call and the step below go through `failed`.
  // The argument 1 stops the check at the first problem, which is enough for a verdict.
  if ((rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(1)", -1, &st, nullptr)) != SQLITE_OK)
    return failed("integrity check failed", rc);
  rc = sqlite3_step(st);
  // Copied into a string because the column text dies with sqlite3_finalize.
  std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) return failed("integrity check failed", rc);
  if (verdict != "ok") {
    *why = "integrity check: " + verdict;
    return OpenStatus::Damaged;
  }
  bool fresh = false;
  if (OpenStatus s = checkSchema(&fresh, why); s != OpenStatus::Ok) return s;

  if ((rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr)) != SQLITE_OK)
    return failed("cannot switch to WAL", rc);
  rc = sqlite3_step(st);
  std::string mode = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) return failed("cannot switch to WAL", rc);
  if (mode != "wal") {
    *why = "the database refused WAL mode (" + mode + ")";
    return OpenStatus::Failed;
  }
  // Both tables and the version appear in one transaction. A crash between them could otherwise
  // leave a lone prefs table, which checkSchema() would call damaged at the next start.
  if (fresh && !exec((std::string("BEGIN;") + kSchema + "COMMIT;").c_str(), why)) {
    // Passes no `why`, so the message of the first failure survives for the line below.
    exec("ROLLBACK");
    *why = "cannot create the tables: " + *why;
    return OpenStatus::Failed;
  }

  // NORMAL in WAL mode: a commit is safe against a crash of the process, and only a power cut
  // can lose the last ones; save() raises it to FULL for its own commit.
  if (!exec("PRAGMA synchronous=NORMAL")) return failed("cannot set the sync mode");

  // `excluded` is the row that could not be inserted. Type and value are replaced together, so an
  // int key set to a string leaves no mismatched pair behind.
  const char* upsert =
      "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
      "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
  // Preparing needs the tables, so this follows their creation. OR IGNORE keeps the first unlock
  // time when an id is already stored.
  if (sqlite3_prepare_v3(db_, upsert, -1, SQLITE_PREPARE_PERSISTENT, &upsertPref_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_, "INSERT OR IGNORE INTO achievements(id, unlocked_at) VALUES(?1, ?2)", -1,
                         SQLITE_PREPARE_PERSISTENT, &insertAchievement_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_, "BEGIN", -1, SQLITE_PREPARE_PERSISTENT, &begin_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit_, nullptr) != SQLITE_OK)
    return failed("cannot prepare statements");

  return loadRows(why);
}

// Returns Ok for an empty database or for one holding both expected tables, and Damaged for a
// foreign layout. It only reads, so a rejected file keeps its bytes.
PrefsStore::OpenStatus PrefsStore::checkSchema(bool* fresh, std::string* why) {
  // Column names per table, in declaration order.
  std::map<std::string, std::vector<std::string>> tables;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) tables[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))];
    sqlite3_finalize(st);
  }
  // Only a listing that ran to its end leaves SQLITE_DONE; a failed prepare and a failed step both
  // arrive here with their own code.
  if (rc != SQLITE_DONE) {
    *why = std::string("cannot read the schema: ") + sqlite3_errstr(rc);
    return isDamageCode(rc) ? OpenStatus::Damaged : OpenStatus::Failed;
  }

  if (tables.empty()) {
    *fresh = true;
    return OpenStatus::Ok;
  }

  for (auto& [name, columns] : tables) {
    std::string sql = "PRAGMA table_info(\"" + name + "\")";
    // A table that cannot be inspected keeps an empty column list. If it is one of the two
    // required tables, the comparison below then rejects the file.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
    while (sqlite3_step(st) == SQLITE_ROW) columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
  }
  const std::vector<std::string> prefsColumns{"key", "type", "value"};
  const std::vector<std::string> achievementColumns{"id", "unlocked_at"};
  auto prefs = tables.find("prefs");
  auto achievements = tables.find("achievements");
  // Names and order must match exactly, while declared types are not compared and additional
  // tables are tolerated.
  if (prefs == tables.end() || prefs->second != prefsColumns || achievements == tables.end() ||
      achievements->second != achievementColumns) {
    *why = "not a Spot On Parking preference store (unexpected tables)";
    return OpenStatus::Damaged;
  }
  return OpenStatus::Ok;
}

// Fills values_ directly rather than through set(), which would mark the whole store dirty and
// rewrite it at the next flush.
PrefsStore::OpenStatus PrefsStore::loadRows(std::string* why) {
  auto readFailed = [&](const char* what, int code) {
    *why = std::string(what) + ": " + sqlite3_errstr(code);
    return isDamageCode(code) ? OpenStatus::Damaged : OpenStatus::Failed;
  };
  sqlite3_stmt* st = nullptr;
  int rc;
  if ((rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr)) != SQLITE_OK)
    return readFailed("cannot read the preferences", rc);
  // A bad row costs only its own key. The row stays in the file, and a later set of that key
  // overwrites it.
  int skipped = 0;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const char* typeText = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    std::optional<PrefType> type = typeText ? parsePrefType(typeText) : std::nullopt;
    if (!keyText || !type) {
      ++skipped;
      continue;
    }
    // The explicit length keeps a key with an embedded NUL whole, matching the sized bind in
    // commit().
    std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    // Read before any text conversion of this column, after which SQLite no longer defines the
    // reported type.
    int valueType = sqlite3_column_type(st, 2);
    PrefValue value;
    switch (*type) {
      case PrefType::Int: {
        sqlite3_int64 v = sqlite3_column_int64(st, 2);
        // A stored 2147483648 is one past the int32 maximum; it is skipped instead of wrapping to
        // a negative number.
        if (valueType != SQLITE_INTEGER || v < std::numeric_limits<int32_t>::min() ||
            v > std::numeric_limits<int32_t>::max()) {
          ++skipped;
          // Inside the switch `continue` still belongs to the while loop, so the row is left
          // without reaching the assignment to values_.
          continue;
        }
        value = static_cast<int32_t>(v);
        break;
      }
      case PrefType::Float:
        // SQLite stores a NaN as NULL; that is the only way a float row reads back as NULL.
        if (valueType == SQLITE_NULL) value = std::numeric_limits<float>::quiet_NaN();
        else if (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER) value = static_cast<float>(sqlite3_column_double(st, 2));
        else {
          ++skipped;
          continue;
        }
        break;
      case PrefType::String: {
        // The text is fetched before its byte count is asked for, since sqlite3_column_bytes then
        // measures the converted text.
        const unsigned char* text = sqlite3_column_text(st, 2);
        value = std::string(text ? reinterpret_cast<const char*>(text) : "", static_cast<size_t>(sqlite3_column_bytes(st, 2)));
        break;
      }
    }
    values_[std::move(key)] = Slot{std::move(value), false};
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return readFailed("cannot read the preferences", rc);
  if (skipped > 0)
    Log::warning("The preference store " + dbPath_.string() + " has " + std::to_string(skipped) +
                 " unreadable row(s); those keys read as absent");

  if ((rc = sqlite3_prepare_v2(db_, "SELECT id FROM achievements", -1, &st, nullptr)) != SQLITE_OK)
    return readFailed("cannot read the achievements", rc);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    if (const unsigned char* id = sqlite3_column_text(st, 0)) achievements_.emplace(reinterpret_cast<const char*>(id));
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return readFailed("cannot read the achievements", rc);
  return OpenStatus::Ok;
}

// Statements go first because sqlite3_close refuses a connection that still has some. The pointers
// are reset, so calling this again, as the destructor does after a failed open, does nothing.
void PrefsStore::closeDatabase() {
  for (sqlite3_stmt** st : {&upsertPref_, &insertAchievement_, &begin_, &commit_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

PrefsStore::~PrefsStore() {
  if (db_ && pendingCount() > 0) {
    std::vector<std::string> names;
    for (const Values::value_type* entry : dirtyKeys_) names.push_back(entry->first);
    for (const std::string& id : dirtyAchievements_) names.push_back("achievement " + id);
    // The last chance to write: a failure here is said plainly, since nothing will retry it.
    if (!commit(true))
      Log::error("Quitting without saving: " + std::to_string(names.size()) + " change(s) could not be written to " +
                 dbPath_.string() + " and are lost: " + keyList(names) +
                 ". Check that the disk has room and that the file and its folder are writable.");
  } else if (db_) {
    // Nothing is pending, but earlier flushes may not have been synced yet; commit(true) does that
    // when unsynced_ is set.
    commit(true);
  }
  closeDatabase();
  // Closing the descriptor releases the folder lock. It comes last, so another process cannot get
  // in while this one still has the database open.
  if (lockFd_ >= 0) ::close(lockFd_);
}

// ---- values -------------------------------------------------------------------------------

const PrefValue* PrefsStore::find(std::string_view key) const {
  // A scratch entry hides the stored one even when its type differs: a float in scratch over a
  // stored int makes getInt() return the default, not the stored number.
  if (scratch_) {
    auto it = scratch_->find(key);
    if (it != scratch_->end()) return &it->second;
  }
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second.value;
}

// No conversion takes place: a key holding 3.0f yields `def` here, as does an absent key.
int32_t PrefsStore::getInt(std::string_view key, int32_t def) const {
  const PrefValue* v = find(key);
  const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
  return i ? *i : def;
}

float PrefsStore::getFloat(std::string_view key, float def) const {
  const PrefValue* v = find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : def;
}

std::string PrefsStore::getString(std::string_view key, std::string_view def) const {
  const PrefValue* v = find(key);
  if (const std::string* t = v ? std::get_if<std::string>(v) : nullptr) return *t;
  return std::string(def);
}

void PrefsStore::setInt(std::string_view key, int32_t value) { set(key, value); }
void PrefsStore::setFloat(std::string_view key, float value) { set(key, value); }
// The copy gives the store its own string, since the caller's view may not outlive the call.
void PrefsStore::setString(std::string_view key, std::string_view value) { set(key, std::string(value)); }

void PrefsStore::set(std::string_view key, PrefValue value) {
  if (scratch_) {
    // Without a filter the whole session stays in the scratch layer; with one, keys it answers
    // true for go on to the store below.
    if (!scratchWritesThrough_ || !scratchWritesThrough_(key)) {
      scratch_->insert_or_assign(std::string(key), std::move(value));
      return;
    }
    // A setting: to the store itself, and the session's own copy (if any) gives way.
    if (auto it = scratch_->find(key); it != scratch_->end()) scratch_->erase(it);
  }
  auto it = values_.find(key);
  // A new key skips the comparison, because its blank Slot already holds int 0: setting a new key
  // to 0 must still be recorded and written.
  if (it == values_.end()) it = values_.emplace(std::string(key), Slot{}).first;
  else if (sameValue(it->second.value, value)) return;
  it->second.value = std::move(value);
  // The flag keeps an entry from being listed twice. Three sets of one key in a frame give one row
  // write, with the last value.
  if (!it->second.dirty) {
    it->second.dirty = true;
    dirtyKeys_.push_back(&*it);
  }
}

bool PrefsStore::hasKey(std::string_view key) const { return find(key) != nullptr; }

std::optional<PrefType> PrefsStore::typeOf(std::string_view key) const {
  const PrefValue* v = find(key);
  if (!v) return std::nullopt;
  // Relies on PrefType and the alternatives of PrefValue having the same order; reordering one
  // without the other mislabels values.
  return static_cast<PrefType>(v->index());
}

void PrefsStore::beginScratch(KeyFilter writesThrough) {
  if (!scratch_) scratch_.emplace();
  scratchAchievements_.clear();
  scratchWritesThrough_ = std::move(writesThrough);
}

// values_ is left alone, so hidden keys show their stored values again and settings written
// through during the session remain.
void PrefsStore::endScratch() {
  scratch_.reset();
  scratchAchievements_.clear();
  scratchWritesThrough_ = nullptr;
}

std::vector<PrefEntry> PrefsStore::entries() const {
  std::vector<PrefEntry> out;
  out.reserve(values_.size());
  for (const auto& [key, slot] : values_)
    if (!scratch_ || !scratch_->count(key)) out.push_back({key, slot.value});
  if (scratch_) {
    for (const auto& [key, value] : *scratch_) out.push_back({key, value});
    // Two sorted runs were appended, so the order must be restored. With A and C stored and B and
    // C in scratch, the result is A, B, C, and C carries the scratch value.
    std::sort(out.begin(), out.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
  }
  return out;
}

nlohmann::json PrefsStore::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  for (const PrefEntry& e : entries()) {
    nlohmann::json value;
    // JSON has no NaN or infinity, so such a float becomes null while its type still reads
    // "float".
    if (const int32_t* i = std::get_if<int32_t>(&e.value)) value = *i;
    else if (const float* f = std::get_if<float>(&e.value)) value = std::isfinite(*f) ? engine::toJson(*f) : nlohmann::json();
    else value = std::get<std::string>(e.value);
    out[e.key] = {{"type", prefTypeName(e.type())}, {"value", std::move(value)}};
  }
  return out;
}

// ---- achievements -------------------------------------------------------------------------

bool PrefsStore::unlockAchievement(std::string_view id) {
  // During a session an id counts as new only if neither the store nor the session has it, and it
  // is not queued for writing.
  if (scratch_) return !achievements_.count(id) && scratchAchievements_.emplace(id).second;
  // The set rejects repeats, so an id is queued at most once and callers see true only the first
  // time.
  if (!achievements_.emplace(id).second) return false;
  dirtyAchievements_.emplace_back(id);
  return true;
}

bool PrefsStore::isAchievementUnlocked(std::string_view id) const {
  // Outside a session the scratch set is empty, so asking both needs no check of scratch_.
  return achievements_.find(id) != achievements_.end() || scratchAchievements_.find(id) != scratchAchievements_.end();
}

std::vector<std::string> PrefsStore::unlockedAchievements() const { return {achievements_.begin(), achievements_.end()}; }

// ---- writing ------------------------------------------------------------------------------

void PrefsStore::discardPending() {
  // The flags must fall together with the list: an entry still marked dirty would not be listed
  // again by set(), and its later changes would go unwritten. The values themselves stay readable.
  for (Values::value_type* entry : dirtyKeys_) entry->second.dirty = false;
  dirtyKeys_.clear();
  dirtyAchievements_.clear();
}

bool PrefsStore::flush() { return commit(false); }
bool PrefsStore::save() { return commit(true); }

// Returns true when nothing is left to write or the transaction went through. On failure the dirty
// lists are kept whole, so the next call repeats the full batch.
bool PrefsStore::commit(bool fullSync) {
  if (!db_) {
    for (Values::value_type* entry : dirtyKeys_) entry->second.dirty = false;
    dirtyKeys_.clear();
    dirtyAchievements_.clear();
    return true;
  }
  std::string why;
  if (dirtyKeys_.empty() && dirtyAchievements_.empty()) {
    // An idle frame ends here without touching the disk, and so does a save() when the last commit
    // was already synced.
    if (!fullSync || !unsynced_) return true;
    // Nothing new to write, but earlier commits went out without a sync: a checkpoint under
    // FULL syncs the WAL and then the database file.
    bool ok = exec("PRAGMA synchronous=FULL", &why) && exec("PRAGMA wal_checkpoint(PASSIVE)", &why);
    // Restored whether or not the checkpoint worked, or later frame-end commits would each wait
    // for the disk.
    exec("PRAGMA synchronous=NORMAL");
    if (ok) unsynced_ = false;
    else Log::error("The preference store could not sync " + dbPath_.string() + ": " + why);
    return ok;
  }

  // Set before BEGIN, because SQLite does not change the sync level inside a transaction.
  if (fullSync && !exec("PRAGMA synchronous=FULL", &why)) {
    Log::error("The preference store could not sync " + dbPath_.string() + ": " + why);
    return false;
  }
  // Resetting makes the statement ready for its next run. Only the first error is kept in `why`,
  // as that one names the cause.
  auto stepOnce = [&](sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && why.empty()) why = sqlite3_errmsg(db_);
    return rc == SQLITE_DONE;
  };
  bool ok = stepOnce(begin_);
  for (size_t i = 0; ok && i < dirtyKeys_.size(); ++i) {
    const std::string& key = dirtyKeys_[i]->first;
    const PrefValue& value = dirtyKeys_[i]->second.value;
    // SQLITE_STATIC makes SQLite read the bytes in place without copying. That holds because the
    // map entry does not change before the step below.
    sqlite3_bind_text(upsertPref_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsertPref_, 2, prefTypeName(static_cast<PrefType>(value.index())), -1, SQLITE_STATIC);
    if (const int32_t* v = std::get_if<int32_t>(&value)) sqlite3_bind_int(upsertPref_, 3, *v);
    else if (const float* f = std::get_if<float>(&value)) sqlite3_bind_double(upsertPref_, 3, *f);
    else {
      const std::string& s = std::get<std::string>(value);
      sqlite3_bind_text(upsertPref_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    ok = stepOnce(upsertPref_);
  }
  // One timestamp serves the whole batch, so achievements first written by the same commit share
  // it.
  const sqlite3_int64 now = static_cast<sqlite3_int64>(std::time(nullptr));
  for (size_t i = 0; ok && i < dirtyAchievements_.size(); ++i) {
    const std::string& id = dirtyAchievements_[i];
    sqlite3_bind_text(insertAchievement_, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insertAchievement_, 2, now);
    ok = stepOnce(insertAchievement_);
  }
  // The bindings still point into values_ and dirtyAchievements_, whose strings may change or go
  // away after this call.
  sqlite3_clear_bindings(upsertPref_);
  sqlite3_clear_bindings(insertAchievement_);
  if (ok) ok = stepOnce(commit_);
  // Some errors, such as a full disk, can make SQLite roll back by itself. Autocommit is off only
  // while a transaction is open, so ROLLBACK is sent just when there is one to end.
  if (!ok && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  if (fullSync) exec("PRAGMA synchronous=NORMAL");

  if (!ok) {
    if (!failing_)
      Log::error("The preference store could not write " + dbPath_.string() + " (" + why +
                 "); changes are kept in memory and tried again");
    failing_ = true;
    return false;
  }
  if (failing_) Log::info("The preference store writes again to " + dbPath_.string());
  failing_ = false;
  // A FULL commit syncs the WAL file, which also holds the earlier NORMAL commits, so nothing
  // remains to sync after it.
  unsynced_ = !fullSync;
  // Reached only after a successful COMMIT; clearing the flags any earlier would lose changes when
  // the write fails.
  for (Values::value_type* entry : dirtyKeys_) entry->second.dirty = false;
  dirtyKeys_.clear();
  dirtyAchievements_.clear();
#ifdef __EMSCRIPTEN__
  // In a browser the file lives in memory until it is mirrored to IndexedDB.
  web::requestSync();
#endif
  return true;
}

}  // namespace engine

// The preference store's contract: typed keys with defaults, one type per key, what reaches
// the disk and when, the one-process lock and what happens to a damaged file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "prefs/temp_dir.h"

namespace {

using engine::PrefsStore;
using engine::PrefType;
using prefs_test::TempDir;

// Each test gets its own folder and an empty captured log, so files moved aside and error counts
// belong to that test alone.
class PrefsStoreTest : public ::testing::Test {
 protected:
  PrefsStoreTest() {
    engine::Log::setStderrEnabled(false);
    engine::Log::clearCaptured();
  }
  ~PrefsStoreTest() override { engine::Log::setStderrEnabled(true); }

  // Hands ownership to the caller. A failed open is recorded as a test failure but does not stop
  // the test, so the pointer may then be null.
  std::unique_ptr<PrefsStore> open() {
    engine::PrefsOpenResult r = PrefsStore::open(dir.path());
    EXPECT_TRUE(r) << r.error;
    return std::move(r.store);
  }
  static int errorCount() {
    // The comparison adds 1 for an error and 0 for any other level.
    int n = 0;
    for (const auto& l : engine::Log::captured()) n += l.level == engine::LogLevel::Error;
    return n;
  }

  TempDir dir;
};

// ---- typed get and set ----------------------------------------------------------------------

// What each getter reads for the key after `write`, without a default and with the defaults
// 7, 2.5f and "d".
struct ContractCase {
  const char* name;
  std::function<void(PrefsStore&)> write;
  // Kept apart from the values because a stored 0 or "" reads, without a default, exactly like a
  // missing key.
  bool has;
  // The first of each pair is the read without a default, the second the read with one. They
  // differ when the key is absent or holds another type: after setFloat, i is 0 and iDef is 7.
  int32_t i, iDef;
  float f, fDef;
  std::string s, sDef;
};

// A key holds one type at a time, and reading it as another type behaves as if it were absent,
// with no conversion: the string "3155378975999999999" gives 0 as an int. The last write decides
// the type.
const std::vector<ContractCase>& contractCases() {
  // Built once and shared by the in-memory and the reopening test, so both are held to the same
  // table.
  static const std::vector<ContractCase> cases{
      {"absent key reads as the defaults", [](PrefsStore&) {}, false, 0, 7, 0.0f, 2.5f, "", "d"},
      {"int", [](PrefsStore& s) { s.setInt("k", 200); }, true, 200, 200, 0.0f, 2.5f, "", "d"},
      {"int extremes", [](PrefsStore& s) { s.setInt("k", std::numeric_limits<int32_t>::min()); }, true,
       std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(), 0.0f, 2.5f, "", "d"},
      {"int zero is a value, not absence", [](PrefsStore& s) { s.setInt("k", 0); }, true, 0, 0, 0.0f, 2.5f, "", "d"},
      {"float", [](PrefsStore& s) { s.setFloat("k", 0.1f); }, true, 0, 7, 0.1f, 0.1f, "", "d"},
      {"string", [](PrefsStore& s) { s.setString("k", "3155378975999999999"); }, true, 0, 7, 0.0f, 2.5f,
       "3155378975999999999", "3155378975999999999"},
      {"empty string is a value, not absence", [](PrefsStore& s) { s.setString("k", ""); }, true, 0, 7, 0.0f, 2.5f,
       "", ""},
      {"non-ASCII string", [](PrefsStore& s) { s.setString("k", "停车 ✓"); }, true, 0, 7, 0.0f, 2.5f, "停车 ✓",
       "停车 ✓"},
      {"overwrite keeps the last value", [](PrefsStore& s) { s.setInt("k", 1), s.setInt("k", 2); }, true, 2, 2, 0.0f,
       2.5f, "", "d"},
      {"int then float: the float wins", [](PrefsStore& s) { s.setInt("k", 5), s.setFloat("k", 1.5f); }, true, 0, 7,
       1.5f, 1.5f, "", "d"},
      {"float then string: the string wins", [](PrefsStore& s) { s.setFloat("k", 1.5f), s.setString("k", "x"); },
       true, 0, 7, 0.0f, 2.5f, "x", "x"},
      {"string then int: the int wins", [](PrefsStore& s) { s.setString("k", "x"), s.setInt("k", 9); }, true, 9, 9,
       0.0f, 2.5f, "", "d"},
  };
  return cases;
}

void expectReads(const PrefsStore& s, const ContractCase& c) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(s.hasKey("k"), c.has);
  EXPECT_EQ(s.getInt("k"), c.i);
  EXPECT_EQ(s.getInt("k", 7), c.iDef);
  // Compared exactly, without a tolerance, since a float has to come back unchanged.
  EXPECT_EQ(s.getFloat("k"), c.f);
  EXPECT_EQ(s.getFloat("k", 2.5f), c.fDef);
  EXPECT_EQ(s.getString("k"), c.s);
  EXPECT_EQ(s.getString("k", "d"), c.sDef);
}

TEST_F(PrefsStoreTest, TypedReadsFollowTheContractInMemory) {
  for (const ContractCase& c : contractCases()) {
    // A new store for each case, because they all write the same key "k" and an earlier value
    // would spoil the absent case.
    auto s = PrefsStore::inMemory();
    c.write(*s);
    expectReads(*s, c);
  }
}

TEST_F(PrefsStoreTest, TypedReadsAreTheSameAfterReopening) {
  for (const ContractCase& c : contractCases()) {
    TempDir caseDir;
    {
      // The inner scope closes this store before the folder is opened again. Still open, it would
      // make the second open fail.
      auto r = PrefsStore::open(caseDir.path());
      ASSERT_TRUE(r) << r.error;
      c.write(*r.store);
      ASSERT_TRUE(r.store->flush());
    }
    auto r = PrefsStore::open(caseDir.path());
    ASSERT_TRUE(r) << r.error;
    expectReads(*r.store, c);
  }
}

TEST_F(PrefsStoreTest, FloatBitsSurviveTheDatabase) {
  // SQLite turns a NaN into NULL and keeps only doubles; every float must still come back.
  const std::vector<float> values{-0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::denorm_min(), 16777217.0f, 1.0f / 3.0f};
  {
    auto s = open();
    // Stores plain zero first so that -0.0f then replaces it. The two compare equal with ==, so a
    // store that detected changes that way would skip the write and lose the sign.
    s->setFloat("zero", 0.0f);
    ASSERT_TRUE(s->flush());
    for (size_t i = 0; i < values.size(); ++i) s->setFloat(i == 0 ? "zero" : "f" + std::to_string(i), values[i]);
  }
  auto s = open();
  for (size_t i = 0; i < values.size(); ++i) {
    // The default 99 is not among the values, so a lost or unreadable entry shows up as a
    // mismatch.
    float got = s->getFloat(i == 0 ? "zero" : "f" + std::to_string(i), 99.0f);
    // Compares bits because a NaN is not equal to itself, while -0.0f equals 0.0f. An ordinary
    // comparison would fail on the first and miss an error on the second.
    EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(values[i])) << "value " << i;
  }
}

TEST_F(PrefsStoreTest, EntriesListEveryKeyWithItsTypeAsJson) {
  auto s = PrefsStore::inMemory();
  s->setInt("Tcoins", 200);
  s->setFloat("SoundVol", 0.1f);
  s->setString("InfiFuelStartTime", "42");
  auto entries = s->entries();
  // The entries come back sorted by key, not in the order they were set: InfiFuelStartTime was
  // written last and is listed first.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "InfiFuelStartTime");
  EXPECT_EQ(entries[0].type(), PrefType::String);
  EXPECT_EQ(entries[2].type(), PrefType::Int);
  // The float prints as 0.1. Simply widening 0.1f to a double would print 0.10000000149011612. The
  // string "42" keeps its quotes and its type.
  EXPECT_EQ(s->toJson().dump(),
            R"({"InfiFuelStartTime":{"type":"string","value":"42"},"SoundVol":{"type":"float","value":0.1},)"
            R"("Tcoins":{"type":"int","value":200}})");
}

// ---- when values reach the disk -------------------------------------------------------------

// Runs `body` in a child process that ends with _exit (no clean-up of statics, as a crash), and
// waits for it.
void inCrashingChild(const std::function<int()>& body) {
  // A failed expectation inside the child would not reach the parent's results, so the body
  // returns 0 for success and another number for the step that failed.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(body());
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The message prints the raw wait status, which on Linux holds the exit code times 256: a body
  // that returned 3 shows as 768.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child failed with " << status;
}

TEST_F(PrefsStoreTest, OnlyFlushedChangesOutliveAProcessThatDies) {
  const auto path = dir.path();
  inCrashingChild([&] {
    auto r = PrefsStore::open(path);
    if (!r) return 1;
    r.store->setInt("flushed", 1);
    r.store->setString("flushed too", "yes");
    // Both values have to be on disk before the next changes, otherwise the test could not tell
    // flushed from pending.
    if (!r.store->flush() || r.store->pendingCount() != 0) return 2;
    r.store->setInt("pending", 2);
    r.store->setInt("flushed", 3);
    // Dies with the store open: no destructor, no last flush.
    PrefsStore* dying = r.store.release();
    // Two are pending: the new key and the changed value of "flushed".
    return dying->pendingCount() == 2 ? 0 : 3;
  });
  auto s = open();
  // The flushed 1 survives, and the later 3 died with the process. That the folder opens at all
  // shows that the dead process no longer holds its lock.
  EXPECT_EQ(s->getInt("flushed"), 1);
  EXPECT_EQ(s->getString("flushed too"), "yes");
  EXPECT_FALSE(s->hasKey("pending"));
}

TEST_F(PrefsStoreTest, SettingTheSameValueAgainWritesNothing) {
  auto s = open();
  s->setInt("a", 1);
  ASSERT_TRUE(s->flush());
  // Compared with the current value, so an identical write is not queued.
  s->setInt("a", 1);
  EXPECT_EQ(s->pendingCount(), 0u);
  s->setFloat("a", 1.0f);  // same number, another type: a change
  EXPECT_EQ(s->pendingCount(), 1u);
  ASSERT_TRUE(s->flush());
  // Nothing pending, but the flush went out without a sync: save() still has work to do.
  EXPECT_TRUE(s->save());
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(PrefsStoreTest, ClosingWritesWhatIsPending) {
  // The temporary store is destroyed at the end of the statement, which writes the value and frees
  // the folder for the next line to open it again.
  open()->setInt("a", 5);
  EXPECT_EQ(open()->getInt("a"), 5);
}

TEST_F(PrefsStoreTest, AchievementsAreKeptInTheSameDatabase) {
  {
    auto s = open();
    EXPECT_TRUE(s->unlockAchievement("distance_1km"));
    // The return value tells a new unlock from a repeated one, and the repeat must not add a
    // second entry to the list below.
    EXPECT_FALSE(s->unlockAchievement("distance_1km"));
    ASSERT_TRUE(s->save());
  }
  auto s = open();
  EXPECT_TRUE(s->isAchievementUnlocked("distance_1km"));
  EXPECT_FALSE(s->isAchievementUnlocked("other"));
  EXPECT_EQ(s->unlockedAchievements(), std::vector<std::string>{"distance_1km"});
  // Although they share the database, achievements do not show up among the preferences.
  EXPECT_TRUE(s->entries().empty());
}

// ---- one process per data folder ------------------------------------------------------------

TEST_F(PrefsStoreTest, ASecondOpenOfTheFolderIsRefusedUntilTheFirstCloses) {
  auto first = open();
  first->setInt("a", 1);
  // Both opens are in one process, so the lock has to refuse a second store there too, not just
  // one from another process.
  engine::PrefsOpenResult second = PrefsStore::open(dir.path());
  ASSERT_FALSE(second);
  EXPECT_NE(second.error.find("already using the data folder " + dir.path().string()), std::string::npos)
      << second.error;
  // The message names the holder's pid, which here is the test's own.
  EXPECT_NE(second.error.find("pid " + std::to_string(getpid())), std::string::npos) << second.error;
  EXPECT_EQ(first->getInt("a"), 1);  // the refused open touched nothing
  // Closing releases the lock and also writes the value, which was never flushed explicitly.
  first.reset();
  EXPECT_EQ(open()->getInt("a"), 1);
}

TEST_F(PrefsStoreTest, AnotherProcessIsRefusedToo) {
  auto first = open();
  const auto path = dir.path();
  // The child inherits a copy of the first store but ends with _exit, so it never closes that
  // copy. The parent's store stays open throughout.
  inCrashingChild([&] {
    auto r = PrefsStore::open(path);
    return !r && r.error.find("already using") != std::string::npos ? 0 : 1;
  });
}

TEST_F(PrefsStoreTest, AMissingFolderIsAnErrorNotACrash) {
  // The folder is never created, so open() has to report it by name instead of returning a store.
  engine::PrefsOpenResult r = PrefsStore::open(dir / "missing");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("missing"), std::string::npos) << r.error;
}

// ---- damaged files --------------------------------------------------------------------------

void makeForeignDatabase(const std::filesystem::path& p) {
  // A perfectly valid SQLite file with someone else's table: SQLite itself opens it without
  // complaint, so the store has to look at the contents to turn it down.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

struct DamageCase {
  const char* name;
  // Leaves a damaged prefs.db in the folder.
  std::function<void(const TempDir&)> damage;
};

TEST_F(PrefsStoreTest, ADamagedFileIsMovedAsideAndAFreshStoreStarts) {
  const std::vector<DamageCase> cases{
      {"garbage bytes",
       [](const TempDir& d) {
         std::string junk(10000, '\0');
         // A fixed formula instead of random numbers, so each run gets the same bytes: 13 at index
         // 0, 151 at index 1.
         for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919 + 13) % 251);
         prefs_test::writeFile(d / "prefs.db", junk);
       }},
      {"a database of another program", [](const TempDir& d) { makeForeignDatabase(d / "prefs.db"); }},
      {"a torn page inside a real store",
       [](const TempDir& d) {
         {
           auto r = PrefsStore::open(d.path());
           // The values alone take 400 × 40 = 16,000 bytes, which is more than the 3 × 4096 =
           // 12,288 that the next steps need. Closing the store at the end of this scope writes
           // them.
           for (int i = 0; i < 400; ++i) r.store->setString("key" + std::to_string(i), std::string(40, 'v'));
         }
         std::string bytes = prefs_test::readFile(d / "prefs.db");
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // Overwrites bytes 4104 to 12287. The first 4096 bytes, with the SQLite header, stay
         // intact, so the file still looks like a real database and the damage has to be found
         // further in.
         for (size_t i = 4096 + 8; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(i * 31);
         prefs_test::writeFile(d / "prefs.db", bytes);
       }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    // Needed in each round, because the error count below must cover this case alone.
    engine::Log::clearCaptured();
    c.damage(caseDir);
    // Taken after the damage and before the open, as the reference for what the moved file must
    // still contain.
    const std::string damagedBytes = prefs_test::readFile(caseDir / "prefs.db");

    auto r = PrefsStore::open(caseDir.path());
    ASSERT_TRUE(r) << r.error;
    EXPECT_TRUE(r.store->entries().empty());
    auto moved = caseDir.filesStartingWith("prefs.db.corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    // Going through EXPECT_TRUE keeps thousands of raw bytes out of the failure message.
    EXPECT_TRUE(prefs_test::readFile(moved[0]) == damagedBytes);  // kept as it was, for a look later
    // prefs.db.corrupt-YYYYMMDD-HHMMSS
    EXPECT_EQ(moved[0].filename().string().size(), std::string("prefs.db.corrupt-").size() + 15);
    EXPECT_EQ(errorCount(), 1);
    EXPECT_TRUE(engine::Log::contains("corrupt")) << c.name;
    EXPECT_TRUE(engine::Log::contains(moved[0].string()));

    // The fresh store is a good one: it keeps values and is not moved aside again.
    r.store->setInt("Tcoins", 200);
    // The store has to be closed first, both to write the value and to release the folder for the
    // next open.
    r.store.reset();
    auto again = PrefsStore::open(caseDir.path());
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(again.store->getInt("Tcoins"), 200);
    // Still the one file from the first open, so the second open found nothing wrong.
    EXPECT_EQ(caseDir.filesStartingWith("prefs.db.corrupt-").size(), 1u);
  }
}

TEST_F(PrefsStoreTest, AnEmptyFileIsAFreshStoreNotADamagedOne) {
  // What a process killed while creating the store leaves behind.
  prefs_test::writeFile(dir / "prefs.db", "");
  // A file of zero bytes holds no data to rescue, so it is used as a new store and nothing is
  // logged as an error.
  auto s = open();
  EXPECT_TRUE(dir.filesStartingWith("prefs.db.corrupt-").empty());
  EXPECT_EQ(errorCount(), 0);
}

}  // namespace

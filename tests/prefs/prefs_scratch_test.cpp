// A scratch session of the store: what is written during it is read back at once and never
// reaches the file; when it ends, the store reads as before it began.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "prefs/temp_dir.h"

namespace {

using engine::PrefsStore;

TEST(PrefsScratch, WritesDuringASessionAreSeenThenForgottenAndNeverReachTheFile) {
  prefs_test::TempDir dir;
  {
    auto r = PrefsStore::open(dir.path());
    ASSERT_TRUE(r) << r.error;
    PrefsStore& s = *r.store;
    s.setInt("Tcoins", 200);
    s.setString("Name", "ada");
    ASSERT_TRUE(s.save());

    s.beginScratch();
    EXPECT_TRUE(s.inScratch());
    s.setInt("Tcoins", 5200);
    s.setFloat("Name", 1.5f);  // another type, as the last writer may
    s.setInt("Level0", 3);
    EXPECT_TRUE(s.unlockAchievement("licensed"));
    EXPECT_EQ(s.getInt("Tcoins"), 5200);
    EXPECT_EQ(s.getString("Name", "none"), "none");
    EXPECT_FLOAT_EQ(s.getFloat("Name"), 1.5f);
    EXPECT_TRUE(s.hasKey("Level0"));
    EXPECT_TRUE(s.isAchievementUnlocked("licensed"));
    EXPECT_EQ(s.entries().size(), 3u);
    EXPECT_EQ(s.pendingCount(), 0u) << "nothing is waiting to be written";
    ASSERT_TRUE(s.save());

    s.endScratch();
    EXPECT_FALSE(s.inScratch());
    EXPECT_EQ(s.getInt("Tcoins"), 200);
    EXPECT_EQ(s.getString("Name"), "ada");
    EXPECT_FALSE(s.hasKey("Level0"));
    EXPECT_FALSE(s.isAchievementUnlocked("licensed"));
    // Writing goes on as ever afterwards.
    s.setInt("Tcoins", 300);
    EXPECT_EQ(s.pendingCount(), 1u);
  }
  // The file never saw the session: reopened, it holds what was saved around it.
  auto again = PrefsStore::open(dir.path());
  ASSERT_TRUE(again) << again.error;
  EXPECT_EQ(again.store->getInt("Tcoins"), 300);
  EXPECT_FALSE(again.store->hasKey("Level0"));
  EXPECT_TRUE(again.store->unlockedAchievements().empty());
}

TEST(PrefsScratch, KeysTheSessionLetsThroughAreWrittenAsEverAndOutliveIt) {
  prefs_test::TempDir dir;
  {
    auto r = PrefsStore::open(dir.path());
    ASSERT_TRUE(r) << r.error;
    PrefsStore& s = *r.store;
    s.setInt("Tcoins", 200);
    s.setInt("GMusic", 0);
    ASSERT_TRUE(s.save());

    s.beginScratch([](std::string_view key) { return key == "GMusic"; });
    s.setInt("Tcoins", 900);
    s.setInt("GMusic", 1);
    EXPECT_EQ(s.getInt("GMusic"), 1);
    EXPECT_EQ(s.pendingCount(), 1u) << "the setting waits to be written, the coins do not";
    s.endScratch();
    EXPECT_EQ(s.getInt("GMusic"), 1);
    EXPECT_EQ(s.getInt("Tcoins"), 200);

    // The next session lets nothing through unless told.
    s.beginScratch();
    s.setInt("GMusic", 0);
    s.endScratch();
    EXPECT_EQ(s.getInt("GMusic"), 1);
  }
  auto again = PrefsStore::open(dir.path());
  ASSERT_TRUE(again) << again.error;
  EXPECT_EQ(again.store->getInt("GMusic"), 1);
  EXPECT_EQ(again.store->getInt("Tcoins"), 200);
}

}  // namespace

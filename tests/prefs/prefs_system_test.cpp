// The store as the game reaches it: PlayerPrefs and Achievements through the engine's
// PrefsSystem, flushed at the end of each frame.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "platform/prefs/achievements.h"
#include "platform/prefs/data_dir.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/prefs_system.h"
#include "prefs/temp_dir.h"

namespace {

using engine::Achievements;
using engine::PrefsStore;
using engine::PrefsSystem;
using prefs_test::TempDir;

// Each test gets its own engine from the base fixture and its own folder. The store stays in
// memory until a test calls open() with that folder, so tests without that call never write to it.
class PrefsSystemTest : public testing_support::EngineTest {
 protected:
  // Looks the system up in the running engine on each call, so it must not be used after
  // eng.reset(). From there on the tests read the folder through PrefsStore directly.
  PrefsSystem& prefs() { return engine::world::system<PrefsSystem>(); }
  TempDir dir;
};

TEST_F(PrefsSystemTest, StartsInMemoryAndAnswersTheGamesCalls) {
  EXPECT_TRUE(prefs().store().inMemoryOnly());
  EXPECT_FALSE(PlayerPrefs::HasKey("FirstRun"));
  EXPECT_EQ(PlayerPrefs::GetInt("FirstRun"), 0);
  PlayerPrefs::SetInt("Tcoins", 200);
  PlayerPrefs::SetFloat("SoundVol", 1.0f);
  PlayerPrefs::SetString("InfiFuelStartTime", "638000000000000000");
  PlayerPrefs::Save();
  EXPECT_EQ(PlayerPrefs::GetInt("Tcoins"), 200);
  EXPECT_EQ(PlayerPrefs::GetFloat("SoundVol"), 1.0f);
  // FuelSave was never set, so the caller's default of 100 comes back. Without a default, GetInt
  // above answers 0 for a missing key.
  EXPECT_EQ(PlayerPrefs::GetFloat("FuelSave", 100.0f), 100.0f);
  EXPECT_EQ(PlayerPrefs::GetString("InfiFuelStartTime", "0"), "638000000000000000");
}

TEST_F(PrefsSystemTest, ChangesOfAFrameAreWrittenAtItsEnd) {
  ASSERT_TRUE(prefs().open(dir.path()));
  PlayerPrefs::SetInt("Tcoins", 350);
  PlayerPrefs::SetInt("LevelNum", 2);
  EXPECT_EQ(prefs().store().pendingCount(), 2u);
  // No Save() is called here: the two pending keys must reach the disk through the frame's end
  // alone.
  steps(1);
  EXPECT_EQ(prefs().store().pendingCount(), 0u);

  // The engine has to go first, because its store holds the folder and a second open of a folder
  // in use is refused.
  eng.reset();
  auto reopened = PrefsStore::open(dir.path());
  ASSERT_TRUE(reopened) << reopened.error;
  EXPECT_EQ(reopened.store->getInt("Tcoins"), 350);
  EXPECT_EQ(reopened.store->getInt("LevelNum"), 2);
}

TEST_F(PrefsSystemTest, AFailedOpenKeepsTheCurrentStoreAndSaysWhy) {
  auto other = PrefsStore::open(dir.path());  // as if a second game had the folder
  ASSERT_TRUE(other);
  // Set in the in-memory store before the failing open, so reading 1 afterwards shows that the
  // store was not replaced or emptied.
  PlayerPrefs::SetInt("a", 1);
  std::string error;
  EXPECT_FALSE(prefs().open(dir.path(), &error));
  EXPECT_NE(error.find("already using"), std::string::npos) << error;
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PrefsSystemTest, AchievementsUnlockAtAHundredPercentAndStayUnlocked) {
  ASSERT_TRUE(prefs().open(dir.path()));
  EXPECT_TRUE(Achievements::isAuthenticated());
  std::vector<bool> results;
  // The callback writes to a local by reference. No frame runs before results is compared, so each
  // report must call it before returning.
  auto record = [&](bool ok) { results.push_back(ok); };
  Achievements::reportProgress("drive_10km", 50.0, record);
  EXPECT_FALSE(Achievements::isUnlocked("drive_10km"));
  Achievements::reportProgress("drive_10km", 100.0, record);
  EXPECT_TRUE(Achievements::isUnlocked("drive_10km"));
  Achievements::reportProgress("drive_10km", 20.0, record);  // never locks again
  Achievements::reportProgress("", 100.0, record);
  // Success means the report was accepted, not that it unlocked anything: 50 and the later 20 both
  // give true, and only the empty id gives false.
  EXPECT_EQ(results, (std::vector<bool>{true, true, true, false}));
  EXPECT_TRUE(logged("Achievement unlocked: drive_10km"));

  // Kept at once, without waiting for the frame's end.
  EXPECT_EQ(prefs().store().pendingCount(), 0u);
  eng.reset();
  auto reopened = PrefsStore::open(dir.path());
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened.store->unlockedAchievements(), std::vector<std::string>{"drive_10km"});
}

TEST(DataDir, FollowsXdgAndCreatesTheFolder) {
  TempDir dir;
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(engine::defaultDataDir(), dir / "spoton");
  setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored
  EXPECT_NE(engine::defaultDataDir(), std::filesystem::path("relative/path/spoton"));
  // A variable that was unset or empty before ends up unset, so later tests don't see this test's
  // folder.
  if (old.empty()) unsetenv("XDG_DATA_HOME");
  else setenv("XDG_DATA_HOME", old.c_str(), 1);

  std::string error;
  // Neither a nor b exists yet, so the missing parent has to be created too.
  auto made = engine::prepareDataDir(dir / "a/b", &error);
  EXPECT_EQ(made, dir / "a/b");
  EXPECT_TRUE(std::filesystem::is_directory(made)) << error;

  prefs_test::writeFile(dir / "file", "x");
  // A plain file stands where the folder should be. The failure is reported as an empty path, with
  // the reason in error.
  EXPECT_TRUE(engine::prepareDataDir(dir / "file", &error).empty());
  EXPECT_NE(error.find("file"), std::string::npos);
}

}  // namespace

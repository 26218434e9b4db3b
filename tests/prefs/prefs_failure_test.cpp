// The store when the disk says no: a last write at quit that fails, a file the game may not
// write, and a database another process holds. Each says what is wrong and touches no data.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "prefs/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefsStore;
using prefs_test::TempDir;

// Searches the captured lines of this process, whatever their level. A forked child has its own
// copy of them, so the child must do its own checks before it exits.
bool logged(const std::string& part) {
  for (const auto& l : engine::Log::captured())
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

bool anythingMovedAside(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
  return false;
}

class PrefsFailureTest : public ::testing::Test {
 protected:
  PrefsFailureTest() {
    engine::Log::setStderrEnabled(false);
    engine::Log::clearCaptured();
  }
  // The destructor's body runs before the members are destroyed, so the immutable flag is gone by
  // the time dir is cleaned up; a file that still had it could not be deleted. The flags are read
  // first so that only this one bit changes.
  ~PrefsFailureTest() override {
    if (immutable_ >= 0) {
      long flags = 0;
      ioctl(immutable_, FS_IOC_GETFLAGS, &flags);
      flags &= ~static_cast<long>(FS_IMMUTABLE_FL);
      ioctl(immutable_, FS_IOC_SETFLAGS, &flags);
      ::close(immutable_);
    }
    engine::Log::setStderrEnabled(true);
  }
  // Makes `file` unwritable even for root (the immutable flag where the file system has it);
  // false when this machine cannot.
  bool makeReadOnly(const fs::path& file) {
    // These permissions are enough to stop an ordinary user. Root ignores them, which is why the
    // flag is added below.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (geteuid() == 0) {
      // The descriptor is kept in the member before the flag is set, so the destructor can undo
      // the flag and close the file on every return path. Read access is enough for these ioctl
      // calls.
      immutable_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      long flags = 0;
      if (immutable_ < 0 || ioctl(immutable_, FS_IOC_GETFLAGS, &flags) != 0) return false;
      flags |= FS_IMMUTABLE_FL;
      if (ioctl(immutable_, FS_IOC_SETFLAGS, &flags) != 0) return false;
    }
    // Tests the result by really trying to open the file for writing. Without O_TRUNC this leaves
    // the content alone even if it succeeds.
    int probe = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe >= 0) ::close(probe);
    return probe < 0;
  }

  TempDir dir;
  // -1 means no descriptor is held, and the destructor then has no flag to clear.
  int immutable_ = -1;
};

TEST_F(PrefsFailureTest, AFailedLastWriteAtQuitSaysWhichChangesAreLostAndWhere) {
  const fs::path path = dir.path();
  // The child takes the size limit and the ignored signal, so neither touches the test process. It
  // reports through its exit code and leaves with _exit, which skips the destructors of its copy
  // of the fixture.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto r = PrefsStore::open(path);
    if (!r) _exit(1);
    r.store->setInt("Tcoins", 100);
    if (!r.store->flush()) _exit(2);
    // From here no file may grow: the disk is full as far as this process can tell.
    signal(SIGXFSZ, SIG_IGN);
    // A write past the first byte of a file now fails with EFBIG. SIGXFSZ has to be ignored first,
    // because its default action would kill the process before the store could report anything.
    rlimit none{1, 1};
    if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(3);
    // Three different keys change after the flush, which gives the count of 3 expected below.
    // Tcoins counts although an older value, 100, is already stored.
    r.store->setInt("Tcoins", 5000);
    r.store->setInt("LevelNum", 7);
    r.store->setString("Note", std::string(64 * 1024, 'x'));
    // Destroying the store triggers the last write and its message, so this has to come before the
    // log is searched.
    r.store.reset();  // quitting
    const std::string where = (path / "prefs.db").string();
    bool said = logged("Quitting without saving: 3 change(s) could not be written to " + where) &&
                logged("Tcoins, LevelNum, Note");
    _exit(said ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1-3: set-up failed; 4: the quit said nothing about the lost changes";
}

TEST_F(PrefsFailureTest, AReadOnlyStoreIsNamedAsSuchAndLeftWhereItIs) {
  {
    // The inner block closes the store, so the later open meets a file at rest and not one that is
    // still held.
    auto r = PrefsStore::open(dir.path());
    ASSERT_TRUE(r) << r.error;
    r.store->setInt("Tcoins", 4321);
  }
  // Leaves the database file alone in the folder, so its own permissions decide the outcome.
  // Removing a side file that does not exist is not an error.
  for (const char* side : {"prefs.db-wal", "prefs.db-shm"}) fs::remove(dir / side);
  // Skips when the flag is not supported or may not be set, since there would be nothing to test.
  if (!makeReadOnly(dir / "prefs.db")) GTEST_SKIP() << "this machine cannot make a file read-only for this user";

  engine::PrefsOpenResult r = PrefsStore::open(dir.path());
  ASSERT_FALSE(r);
  EXPECT_NE(r.error.find("is read-only"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("does not start"), std::string::npos) << r.error;
  // A file that cannot be written is not a damaged one: the message must not speak of integrity,
  // and the store must not be renamed as corrupt.
  EXPECT_EQ(r.error.find("integrity"), std::string::npos) << r.error;
  EXPECT_FALSE(anythingMovedAside(dir.path()));
}

// The refusal names what is refused: the folder (the file itself writable) or the file's read
// permission. Run as an ordinary user, so that root's rights do not hide the permissions.
TEST_F(PrefsFailureTest, AFolderOrFileThePlayerMayNotUseIsNamedWithTheRightItLacks) {
  struct Case {
    const char* what;
    fs::perms folder, file;
    const char* says;
    const char* notSays;
  } cases[] = {
      {"a read-only folder", fs::perms::owner_read | fs::perms::owner_exec, fs::perms::owner_read | fs::perms::owner_write,
       "the data folder", "the file is read-only"},
      {"a store at mode 000", fs::perms::owner_all, fs::perms::none, "may not be read by this user",
       "unable to open database file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own folder, because the child changes its owner and permissions.
    TempDir d;
    {
      auto r = PrefsStore::open(d.path());
      ASSERT_TRUE(r) << r.error;
      r.store->setInt("Tcoins", 4321);
    }
    for (const char* side : {"prefs.db-wal", "prefs.db-shm"}) fs::remove(d / side);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Only the child gives up root, as this cannot be undone. The files are handed over while it
      // still has the right to do so, and the group is changed before the user, because after
      // setuid it could no longer change its group.
      if (geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        for (const auto& e : fs::recursive_directory_iterator(d.path()))
          if (chown(e.path().c_str(), kNobody, kNobody) != 0) _exit(10);
        if (chown(d.path().c_str(), kNobody, kNobody) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(10);
      }
      fs::permissions(d / "prefs.db", c.file);
      fs::permissions(d.path(), c.folder);
      engine::PrefsOpenResult r = PrefsStore::open(d.path());
      // The rights come back right after the open, before any check can leave the child, so the
      // folder can be searched below and removed later. The folder goes first, since the file is
      // reached through it.
      fs::permissions(d.path(), fs::perms::owner_all);
      fs::permissions(d / "prefs.db", fs::perms::owner_read | fs::perms::owner_write);
      if (r) _exit(1);
      if (r.error.find(c.says) == std::string::npos) _exit(2);
      if (r.error.find(c.notSays) != std::string::npos) _exit(3);
      if (anythingMovedAside(d.path())) _exit(4);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened; 2: the right that is missing is not named; 3: the wrong "
                                         "thing is named; 4: the store was moved aside; 10: could not drop root";
  }
}

TEST_F(PrefsFailureTest, AStoreHeldByAProcessWhoseLockFileWasDeletedIsNamedAsSuch) {
  engine::PrefsOpenResult first = PrefsStore::open(dir.path());
  ASSERT_TRUE(first) << first.error;
  first.store->setInt("Tcoins", 4321);
  ASSERT_TRUE(first.store->save());
  // With the lock file gone from the folder, the second open has to notice the holder by the
  // database itself. Both stores live in this one process, yet the message expected is the one
  // about another process.
  fs::remove(dir / PrefsStore::kLockFileName);

  engine::PrefsOpenResult second = PrefsStore::open(dir.path());
  ASSERT_FALSE(second);
  EXPECT_NE(second.error.find("another process has it open"), std::string::npos) << second.error;
  EXPECT_NE(second.error.find("does not start"), std::string::npos) << second.error;
  EXPECT_EQ(second.error.find("integrity"), std::string::npos) << second.error;
  EXPECT_FALSE(anythingMovedAside(dir.path()));
  // The refused open must not disturb the store that was there first, which still answers with its
  // value.
  EXPECT_EQ(first.store->getInt("Tcoins"), 4321);
}

}  // namespace

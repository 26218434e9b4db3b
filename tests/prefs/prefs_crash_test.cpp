// kill -9 of a process in the middle of saving: every save it acknowledged is still there,
// and the file always opens as a good store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "prefs/temp_dir.h"

namespace {

using engine::PrefsStore;

// Opens the store and saves k = n, n+1, ... for ever, writing each n to `ackFd` once save()
// has returned.
[[noreturn]] void writerLoop(const std::filesystem::path& dir, int ackFd) {
  auto r = PrefsStore::open(dir);
  if (!r) _exit(2);
  int32_t n = r.store->getInt("k");
  for (;;) {
    ++n;
    r.store->setInt("k", n);
    r.store->setString("text", std::string(static_cast<size_t>(n % 300), 'x'));  // rows that change size
    if (!r.store->save()) _exit(3);
    if (write(ackFd, &n, sizeof n) != sizeof n) _exit(4);
  }
}

TEST(PrefsCrash, KillingAWriterLosesNoAcknowledgedSaveAndNeverCorrupts) {
  engine::Log::setStderrEnabled(false);
  engine::Log::clearCaptured();
  prefs_test::TempDir dir;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> killAfterMicros(0, 15000);

  int32_t lastAck = 0;
  int totalAcks = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writerLoop(dir.path(), fds[1]);
    }
    close(fds[1]);
    // Every fourth kill is timed from the fork, so that it may land while the writer is still
    // opening (and recovering) the store; the others from its first acknowledged save, so
    // that a slow disk cannot turn the whole test into kills before anything was saved.
    int32_t n = 0;
    if (round % 4 != 0 && read(fds[0], &n, sizeof n) == sizeof n) {
      lastAck = n;
      ++totalAcks;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself: " << status;

    while (read(fds[0], &n, sizeof n) == sizeof n) {
      lastAck = n;
      ++totalAcks;
    }
    close(fds[0]);

    auto r = PrefsStore::open(dir.path());
    ASSERT_TRUE(r) << r.error;
    EXPECT_GE(r.store->getInt("k"), lastAck);
    lastAck = r.store->getInt("k");
    EXPECT_TRUE(dir.filesStartingWith("prefs.db.corrupt-").empty());
    ASSERT_FALSE(engine::Log::contains("corrupt"));
  }
  // Without saves to kill in the middle of, this would prove nothing.
  EXPECT_GE(totalAcks, 15);
  engine::Log::setStderrEnabled(true);
}

}  // namespace

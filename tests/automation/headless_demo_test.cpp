// The program without a display plays career level 1 by itself and parks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

// Runs the built program through the shell and judges it by what it prints and by its exit status.
// One test lets a full demo run finish in a fresh data folder, the other passes demo lengths that
// must be turned down.
TEST(HeadlessDemo, DrivesIntoTheFirstBayAndLeavesNamedDataAlone) {
  char tmpl[] = "/tmp/spoton-demo-XXXXXX";
  // mkdtemp replaces the X's in place, so the template is a writable array and is copied into dir
  // only after the call.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string cmd = std::string(SPOTON_BINARY) + " --headless --data-dir " + dir + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0);
  EXPECT_NE(out.find("Parked: level complete"), std::string::npos) << out;
  EXPECT_NE(out.find("levels open 2"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(dir + "/prefs.db")) << "a named data folder keeps the demo's progress";
  std::filesystem::remove_all(dir);
}

TEST(HeadlessDemo, RefusesADemoLengthThatIsNotANumberOfSeconds) {
  for (const char* bad : {"nan", "0", "-5", "inf", "5x"}) {
    const std::string cmd = std::string(SPOTON_BINARY) + " --headless --demo-seconds " + bad + " >/dev/null 2>&1";
    // system() gives a wait status, not the exit code, so WIFEXITED has to hold before WEXITSTATUS
    // means anything.
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << bad;
    EXPECT_EQ(WEXITSTATUS(status), 2) << bad << " is refused as a bad option";
  }
  // The message names the range the check applies: 0 itself is outside it.
  FILE* p = popen((std::string(SPOTON_BINARY) + " --headless --demo-seconds 0 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // The status is dropped here because the loop has already checked the exit code for "0".
  pclose(p);
  EXPECT_NE(out.find("above 0 and at most 3600"), std::string::npos) << out;
}

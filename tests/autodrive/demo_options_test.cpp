// The headless demo runs the solver on the level and vehicle it is given, and refuses a level
// or vehicle that does not exist with a message saying what it takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace {

struct ProgramRun {
  // Stays -1 when the pipe can't be opened or a signal ends the program, so a crash matches
  // neither the 0 nor the 2 the tests expect.
  int exitCode = -1;
  std::string out;
};

ProgramRun spoton(const std::string& args) {
  // The shell splits args into words and folds stderr into the pipe, so a message is found
  // whichever stream it was printed on.
  const std::string cmd = std::string(SPOTON_BINARY) + " --headless " + args + " 2>&1";
  ProgramRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  // Reading to end of file first keeps the child from blocking on a full pipe; pclose then waits
  // for it and returns a wait status, which has to be decoded.
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(SolverDemo, DrivesTheChosenLevelAndVehicle) {
  const ProgramRun r = spoton("--demo-level 20 --demo-vehicle bus");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("career level 20 with the bus"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Parked: level complete"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0 collisions"), std::string::npos) << r.out;
}

TEST(SolverDemo, RefusesLevelsAndVehiclesThatDoNotExist) {
  // Each message is a fragment sought anywhere in the output. In the bare "--demo-level" case the
  // shell removes the redirection, so no word follows the option.
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"--demo-level 30", "--demo-level needs a level number from 0 to 29, not \"30\""},
      {"--demo-level -1", "--demo-level needs a level number from 0 to 29"},
      {"--demo-level 2x", "not \"2x\""},
      {"--demo-level", "--demo-level needs a value"},
      {"--demo-vehicle plane", "--demo-vehicle needs car, bus, truck or a vehicle number, not \"plane\""},
      {"--demo-vehicle 97", "there is no vehicle \"97\""},
  };
  for (const Case& c : cases) {
    const ProgramRun r = spoton(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
}

}  // namespace

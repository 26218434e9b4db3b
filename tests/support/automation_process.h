#pragma once
// Runs the real game binary in automation mode and talks to it line by line.
#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

class AutomationProcess {
 public:
  // Starts `binary --automation --headless --data-dir DIR extraArgs...`; without `dataDir` a
  // fresh temporary folder is made and removed again afterwards. With `headless` false the game
  // renders (offscreen unless SDL_VIDEODRIVER says otherwise), so `screenshot` answers.
  explicit AutomationProcess(const std::string& binary, std::vector<std::string> extraArgs = {},
                             std::string dataDir = {}, bool headless = true);
  ~AutomationProcess();
  AutomationProcess(const AutomationProcess&) = delete;
  AutomationProcess& operator=(const AutomationProcess&) = delete;

  // Sends one command and waits for its answer line (throws on timeout or a dead process).
  nlohmann::json call(const nlohmann::json& command, int timeoutMs = 20000);
  // Sends a raw line (for malformed-input tests).
  nlohmann::json callRaw(const std::string& line, int timeoutMs = 20000);
  // Closes stdin and waits for the exit code.
  int finish(int timeoutMs = 10000);
  const std::string& dataDir() const { return dataDir_; }

 private:
  std::string readLine(int timeoutMs);
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string buffer_;
  std::string dataDir_;
  bool ownsDataDir_ = false;
};

}  // namespace testing_support

/*
 * Starts a program as a child with its stdin and stdout on two pipes and trades one JSON line per
 * command with it. call() goes through callRaw(), which writes the line and lets readLine()
 * collect the answer under a deadline. finish() and the destructor both close the child's stdin
 * and poll for its exit, and share pid_, where -1 means there is nothing left to reap.
 */
#include "automation_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

AutomationProcess::AutomationProcess(const std::string& binary, std::vector<std::string> extraArgs,
                                     std::string dataDir, bool headless)
    : dataDir_(std::move(dataDir)) {
  if (dataDir_.empty()) {
    char tmpl[] = "/tmp/spoton-auto-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    dataDir_ = tmpl;
    ownsDataDir_ = true;
  }
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    std::vector<std::string> args = {binary, "--automation", "--data-dir", dataDir_};
    if (headless) args.insert(args.begin() + 2, "--headless");
    else setenv("SDL_VIDEODRIVER", "offscreen", 0);
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // argv points into the strings of args, so args must not change from here on; execv needs the
    // closing null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execv(binary.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  close(in[0]);
  // While the parent held this write end, read() would see no end of file after the child exits.
  close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
  // A write to a dead child now fails with an error callRaw() can throw on, and does not end the
  // test process.
  signal(SIGPIPE, SIG_IGN);
}

AutomationProcess::~AutomationProcess() {
  if (toChild_ >= 0) close(toChild_);
  if (pid_ > 0) {
    int status = 0;
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      usleep(20000);
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (fromChild_ >= 0) close(fromChild_);
  std::error_code ec;
  if (ownsDataDir_) std::filesystem::remove_all(dataDir_, ec);
}

std::string AutomationProcess::readLine(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    size_t nl = buffer_.find('\n');
    // One read may bring several lines; the rest wait in buffer_ for the next call.
    if (nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) throw std::runtime_error("no answer from the game in time");
    pollfd p{fromChild_, POLLIN, 0};
    // A timeout or an interrupting signal goes back to the top, where the deadline check decides.
    if (poll(&p, 1, left) <= 0) continue;
    char buf[65536];
    ssize_t n = read(fromChild_, buf, sizeof buf);
    if (n <= 0) throw std::runtime_error("the game closed its output");
    buffer_.append(buf, static_cast<size_t>(n));
  }
}

nlohmann::json AutomationProcess::callRaw(const std::string& line, int timeoutMs) {
  std::string l = line + "\n";
  if (write(toChild_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) throw std::runtime_error("write to the game failed");
  return nlohmann::json::parse(readLine(timeoutMs));
}

nlohmann::json AutomationProcess::call(const nlohmann::json& command, int timeoutMs) {
  return callRaw(command.dump(), timeoutMs);
}

int AutomationProcess::finish(int timeoutMs) {
  close(toChild_);
  toChild_ = -1;
  int status = 0;
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    usleep(20000);
  }
  // pid_ stays set, so the destructor still waits for the child and kills it if need be.
  return -2;
}

}  // namespace testing_support

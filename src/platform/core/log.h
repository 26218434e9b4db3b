#pragma once
// The engine's log facade. Lines go to every installed sink: standard error by default, the
// log file in the data folder once the app opens it, and the automation capture buffer.
// Never pass a secret to the log; the web layer redacts query strings before logging.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void info(std::string_view text);
  static void warning(std::string_view text);
  static void error(std::string_view text);
  static void write(LogLevel level, std::string_view text);

  // Returns a token to remove the sink again.
  static int addSink(Sink sink);
  static void removeSink(int token);
  // Writes to standard error on/off (tests turn it off to keep output quiet).
  static void setStderrEnabled(bool on);
  // Appends every line to this file (created if needed); empty path closes it.
  static bool openFile(const std::string& path);
  // The file openFile() opened, or "" when none is open.
  static std::string filePath();

  // Lines kept in memory since the last clear (automation `log`, tests).
  static std::vector<LogLine> captured();
  static void clearCaptured();
  static bool contains(std::string_view fragment);
};

}  // namespace engine

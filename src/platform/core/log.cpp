/*
 * Sends each log line to standard error, an optional file, a bounded memory buffer and then the
 * installed sinks, in that order. The level helpers all funnel into write(), and the settings,
 * sinks and buffer live in one shared state object.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

namespace engine {
namespace {

struct LogState {
  std::map<int, Log::Sink> sinks;
  int nextToken = 1;
  bool toStderr = true;
  std::unique_ptr<std::ofstream> file;
  std::string filePath;
  std::vector<LogLine> captured;
};

LogState& state() {
  // Built on first use, so logging from another static's initialiser works whatever the
  // initialisation order.
  static LogState s;
  return s;
}

// The capture buffer is for automation and tests; keep it from growing without bound in a
// long session.
constexpr size_t kMaxCaptured = 20000;

}  // namespace

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
  LogState& s = state();
  if (s.toStderr) {
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(text.size()), text.data());
  }
  if (s.file && s.file->good()) {
    *s.file << '[' << logLevelName(level) << "] " << text << '\n';
    // Flushing after each line keeps earlier lines in the file if the process later crashes.
    s.file->flush();
  }
  // At 20000 lines the oldest 10000 go at once, leaving 10001 after the append. Dropping one at a
  // time would shift the whole vector on every line.
  if (s.captured.size() >= kMaxCaptured) s.captured.erase(s.captured.begin(), s.captured.begin() + kMaxCaptured / 2);
  s.captured.push_back({level, std::string(text)});
  // A copy: a sink may add or remove sinks while it runs.
  auto sinks = s.sinks;
  // Runs in token order; a sink removed by an earlier one still receives this line.
  for (auto& [token, sink] : sinks) sink(level, text);
}

int Log::addSink(Sink sink) {
  LogState& s = state();
  int token = s.nextToken++;
  s.sinks[token] = std::move(sink);
  return token;
}

void Log::removeSink(int token) { state().sinks.erase(token); }
void Log::setStderrEnabled(bool on) { state().toStderr = on; }

bool Log::openFile(const std::string& path) {
  LogState& s = state();
  // The old file is closed first, so a failed open leaves no file and an empty path.
  s.file.reset();
  s.filePath.clear();
  if (path.empty()) return true;
  auto f = std::make_unique<std::ofstream>(path, std::ios::app);
  if (!f->good()) return false;
  s.file = std::move(f);
  s.filePath = path;
  return true;
}

std::string Log::filePath() { return state().filePath; }

std::vector<LogLine> Log::captured() { return state().captured; }
void Log::clearCaptured() { state().captured.clear(); }

bool Log::contains(std::string_view fragment) {
  for (const LogLine& l : state().captured)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace engine

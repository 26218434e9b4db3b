#pragma once
// The command-line tools for level writers: `--check-level FILE` proves a level (a JSON file of
// one level, or a shared level code) with every vehicle; `--level-code FILE` prints the
// shareable code of a level file.
#include <string>

namespace engine {
class Engine;
}

// Exit codes: 0 every vehicle parks, 1 a vehicle cannot (or another problem is printed), 2 the
// file cannot be read or is not a level.
int runCheckLevelTool(engine::Engine& engine, const std::string& path);
int runLevelCodeTool(const std::string& path);
// `--daily-level YYYY-MM-DD`: the daily level of that date, its figures and its code.
int runDailyLevelTool(const std::string& date);

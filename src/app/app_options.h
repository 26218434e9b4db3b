#pragma once
// Command-line options of the game program.
#include <optional>
#include <string>

struct AppOptions {
  bool headless = false;
  bool automation = false;
  bool fullscreen = false;
  bool testScene = false;         // start in the protocol test scene instead of the menu
  std::string dataDir;            // empty: the default data folder
  std::string configFile;         // empty: the default configuration file
  std::optional<unsigned> seed;   // fixes every random choice
  std::string extractChinese;     // run the character extractor on this file and exit
  double demoSeconds = 10;        // length of the headless demo, in game seconds
  bool showHelp = false;
  bool showVersion = false;
};

// Parses argv; on a bad option returns nothing and fills `error` with a sentence.
std::optional<AppOptions> parseAppOptions(int argc, char** argv, std::string& error);
const char* appUsage();

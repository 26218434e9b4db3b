#pragma once
// Command-line options of the game program.
#include <optional>
#include <string>

struct AppOptions {
  bool headless = false;
  bool automation = false;
  bool fullscreen = false;
  // --window-size WxH: the window keeps this size (in points) whatever the game asks for, so a
  // phone's shape (2340x1080) can be tried on the desktop or offscreen. 0: the game sizes it.
  int windowWidth = 0, windowHeight = 0;
  bool testScene = false;         // start in the protocol test scene instead of the menu
  std::string dataDir;            // empty: the default data folder
  std::string configFile;         // empty: the default configuration file
  std::optional<unsigned> seed;   // fixes every random choice
  std::string extractChinese;     // run the character extractor on this file and exit
  std::string checkLevel;         // prove this level file (or code) with every vehicle and exit
  std::string levelCode;          // print the shareable code of this level file and exit
  int iconSize = 0;               // write the game's icon, this many pixels square, ...
  std::string iconFile;           // ... to this PNG file and exit
  std::string dailyLevel;         // print the daily level of this date (YYYY-MM-DD) and exit
  double demoSeconds = 120;       // the headless demo stops after this many game seconds at most
  int demoLevel = 0;              // the level index (0..29) the headless demo solves
  std::string demoVehicle = "car";  // its vehicle: "car", "bus", "truck" or a vehicle index
  bool showHelp = false;
  bool showVersion = false;
};

// Parses argv; on a bad option returns nothing and fills `error` with a sentence.
std::optional<AppOptions> parseAppOptions(int argc, char** argv, std::string& error);
const char* appUsage();

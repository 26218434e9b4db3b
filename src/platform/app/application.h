#pragma once
// The running program: its version, where its saves live, and quitting.
#include <string>

namespace engine {

class Application {
 public:
  // The build's version string (the project version, e.g. "0.1.0").
  static std::string version();
  // Asks the current engine to stop after this frame (the main loop exits; nothing is torn
  // down mid-frame). Safe to call without an engine (logged and ignored).
  static void quit();
  static bool isQuitting();

  // Folder for saves and the log file: set by main() (--data-dir), else
  // $XDG_DATA_HOME/spoton, else ~/.local/share/spoton. Not created here.
  static std::string dataPath();
  static void setDataPath(std::string path);
};

}  // namespace engine

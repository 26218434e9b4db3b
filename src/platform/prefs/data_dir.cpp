/*
 * Works out the folder for the game's files from the environment and creates it on request. Only
 * prepareDataDir touches the disk; the other two functions just compute a path.
 */
#include "platform/prefs/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

fs::path xdgBaseDir(const char* envVar, const char* homeRelative) {
  // A relative value such as "data" is passed over here, and the search goes on with HOME.
  if (const char* v = std::getenv(envVar); v && *v && fs::path(v).is_absolute()) return v;
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
  }
  if (home && *home) return fs::path(home) / homeRelative;
  return fs::path(homeRelative);
}

fs::path defaultDataDir() { return xdgBaseDir("XDG_DATA_HOME", ".local/share") / "spoton"; }

fs::path prepareDataDir(const fs::path& overrideDir, std::string* error) {
  fs::path dir = overrideDir.empty() ? defaultDataDir() : overrideDir;
  std::error_code ec;
  fs::create_directories(dir, ec);
  // ec is tested first, so the folder check runs only when creation reported no error.
  if (ec || !fs::is_directory(dir)) {
    if (error)
      *error = "Cannot use the data folder " + dir.string() + ": " + (ec ? ec.message() : std::string("not a folder"));
    return {};
  }
  return dir;
}

}  // namespace engine

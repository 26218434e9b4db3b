#pragma once
// Where the game keeps its files on desktop, after the XDG base-directory rules:
// saves and the log in `$XDG_DATA_HOME/spoton/` (default `~/.local/share/spoton/`), settings in
// `$XDG_CONFIG_HOME/spoton/` (default `~/.config/spoton/`). An XDG variable that is empty or
// not an absolute path is ignored, as the rules say.
#include <filesystem>
#include <string>

namespace engine {

// `$<envVar>` when it is absolute, else `$HOME/<homeRelative>` (the password database's home
// when HOME is unset), else `homeRelative` under the working folder.
std::filesystem::path xdgBaseDir(const char* envVar, const char* homeRelative);

// `$XDG_DATA_HOME/spoton`, not created.
std::filesystem::path defaultDataDir();

// The data folder to use: `overrideDir` (the app's --data-dir) when not empty, else the
// default; created with its parents when missing. Returns an empty path and sets `error` when
// it cannot be created or is not a folder.
std::filesystem::path prepareDataDir(const std::filesystem::path& overrideDir, std::string* error = nullptr);

}  // namespace engine

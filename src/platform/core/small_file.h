#pragma once
// Reading a small text file a player or operator hands the game (key maps, settings): only a
// regular file is read, and only up to a size such a file can have. A FIFO would block the
// game forever on opening it, a link to /dev/zero would fill the memory, a folder reads as
// empty; each is refused with a reason instead.
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

struct SmallFileRead {
  bool ok = false;
  bool missing = false;  // no such file (not an error for optional files)
  std::string text;
  std::string error;  // why it was not read, naming the file: "... is a FIFO, not a regular file"
};

// Reads all of `path` when it is a regular file (a symbolic link to one counts) of at most
// `maxBytes`. Never blocks on a FIFO or device.
SmallFileRead readSmallFile(const std::filesystem::path& path, size_t maxBytes);

}  // namespace engine

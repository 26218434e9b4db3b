#include "platform/core/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

std::string sizeText(size_t bytes) {
  return bytes % 1024 == 0 ? std::to_string(bytes / 1024) + " KiB" : std::to_string(bytes) + " bytes";
}

}  // namespace

SmallFileRead readSmallFile(const std::filesystem::path& path, size_t maxBytes) {
  SmallFileRead r;
  const std::string name = path.string();
  // Non-blocking, so that opening a FIFO with no writer returns at once; the file kind is then
  // judged on what was opened, not on an earlier look that a swap could outdate.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    r.missing = err == ENOENT;
    r.error = name + " cannot be opened: " + std::strerror(err);
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.error = name + " cannot be examined: " + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    r.error = name + " is " + kindOf(st.st_mode) + ", not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    r.error = name + " is " + std::to_string(st.st_size) + " bytes, more than such a file can need (" + sizeText(maxBytes) + ")";
  } else {
    // Read to the limit and one byte past it: a file that grows while it is read is refused too.
    std::string text(maxBytes + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        r.error = name + " cannot be read: " + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    if (r.error.empty() && got > maxBytes) r.error = name + " grew past " + sizeText(maxBytes) + " while it was read";
    if (r.error.empty()) {
      text.resize(got);
      r.text = std::move(text);
      r.ok = true;
    }
  }
  ::close(fd);
  return r;
}

}  // namespace engine

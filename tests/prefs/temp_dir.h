/*
 * Gives file tests a private place on disk and whole-file access to raw bytes. A test builds paths
 * from its TempDir, and the folder goes when that object does, so the object must outlive whatever
 * still uses those paths.
 */
#pragma once
// A fresh folder under $TMPDIR (or /tmp) for one test, removed with everything in it after.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace prefs_test {

class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/spoton-prefs-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
    // buffer.
    buf.push_back('\0');
    if (mkdtemp(buf.data())) path_ = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which matters in a destructor. An
    // empty path means that no folder was made.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Names in the folder that start with `prefix`.
  std::vector<std::filesystem::path> filesStartingWith(const std::string& prefix) const {
    std::vector<std::filesystem::path> out;
    // Looks at direct entries only, in no guaranteed order.
    for (const auto& e : std::filesystem::directory_iterator(path_))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
  }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that can't be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace prefs_test

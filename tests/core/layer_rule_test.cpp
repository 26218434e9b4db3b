// The layer rule, checked on what the compiler resolved.
//
// The include roots keep most of it at compile time (cmake/IncludeRoots.cmake): game code has no
// include root where the engine's internal headers are, and the engine none where the game's
// are. What a root cannot stop (a path relative to the including file, a backend header in a
// system folder, one that an engine header brings along), this test finds in the dependencies the
// compiler wrote for each object, which ninja keeps (`ninja -t deps`):
//   - every folder of src/ is the engine (platform/), the program (app/) or one of CMake's
//     SPOTON_GAME_FOLDERS, and each of those has objects to check;
//   - game code reaches no engine-internal header, no header of the program and no library
//     header but the standard and C libraries, GLM (the engine's maths vocabulary) and
//     nlohmann/json (the game's own record format);
//   - the engine reaches no header of the game, the program or the tests;
//   - a game header includes neither the engine's class (platform/core/engine.h) nor the
//     engine's umbrella header (platform/engine.h), but the engine headers it uses: game code
//     reaches the running engine through world.h, and a game object that depends on the engine's
//     class includes it itself, so a change to that class rebuilds only the few game files that
//     set an engine up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What a layer check needs to know of a tree.
struct Tree {
  fs::path src;                      // the source tree's src/
  fs::path tests;                    // its tests/
  fs::path build;                    // the build folder (generated files)
  std::set<std::string> gameFolders;  // the folders of src/ that are the game's
};

// Every object's dependencies, absolute; the first is the file that was compiled.
using Deps = std::map<std::string, std::vector<fs::path>>;

std::set<std::string> splitList(const std::string& list) {
  std::set<std::string> out;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.insert(item);
  return out;
}

// Paths as the compiler wrote them (relative to the build folder or absolute), made absolute
// and free of "..": the same file always compares equal.
class PathMaker {
 public:
  explicit PathMaker(fs::path base) : base_(std::move(base)) {}
  fs::path operator()(const std::string& written) {
    auto [it, fresh] = cache_.try_emplace(written);
    if (fresh) it->second = fs::weakly_canonical(fs::path(written).is_absolute() ? fs::path(written) : base_ / written);
    return it->second;
  }

 private:
  fs::path base_;
  std::unordered_map<std::string, fs::path> cache_;
};

// ninja's record of the depfiles: "<object>: #deps N, ..." and then one indented path a line.
Deps readNinjaDeps(const fs::path& buildDir, const std::string& ninja, std::string& error) {
  Deps deps;
  const std::string command = "\"" + ninja + "\" -C \"" + buildDir.string() + "\" -t deps 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    error = "could not run " + command;
    return deps;
  }
  PathMaker absolute(buildDir);
  std::string line, object;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe)) {
    line += buffer;
    if (line.empty() || line.back() != '\n') continue;
    line.pop_back();
    if (!line.empty() && line[0] != ' ') {
      const size_t colon = line.find(": #deps");
      object = colon == std::string::npos ? std::string() : line.substr(0, colon);
    } else if (!object.empty()) {
      const size_t start = line.find_first_not_of(' ');
      if (start != std::string::npos) deps[object].push_back(absolute(line.substr(start)));
    }
    line.clear();
  }
  if (pclose(pipe) != 0) error = "`" + command + "` failed";
  return deps;
}

// A path below `root`, as a relative path, or empty.
fs::path below(const fs::path& p, const fs::path& root) {
  auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  if (r != root.end()) return {};
  fs::path out;
  for (; q != p.end(); ++q) out /= *q;
  return out;
}

std::string firstPart(const fs::path& rel) { return rel.empty() ? std::string() : rel.begin()->string(); }

// A header of a library the game may not use: everything outside the standard and C libraries,
// GLM and nlohmann/json. Library folders are recognised by name, the few libraries that put a
// header straight into the system folder by its name.
std::string libraryHeader(const fs::path& p) {
  const std::string s = p.generic_string();
  if (s.find("/c++/") != std::string::npos || s.find("/lib/gcc/") != std::string::npos ||
      s.find("/lib/clang/") != std::string::npos)
    return {};
  const size_t at = s.rfind("/include/");
  if (at == std::string::npos) return s;
  fs::path rel = s.substr(at + 9);
  if (firstPart(rel).find("-linux-gnu") != std::string::npos) rel = below(rel, *rel.begin());
  static const std::set<std::string> kSystemFolders = {"bits", "sys",   "gnu",     "linux",   "asm",
                                                       "asm-generic", "arpa", "netinet", "nlohmann", "glm"};
  if (std::distance(rel.begin(), rel.end()) > 1) return kSystemFolders.count(firstPart(rel)) ? std::string() : s;
  static const char* const kLibraryFiles[] = {"sqlite3", "png", "zlib", "zconf", "ft2build", "pcre2", "pugi",
                                              "SDL",     "curl", "epoxy", "jpeglib", "expat"};
  for (const char* name : kLibraryFiles)
    if (rel.string().rfind(name, 0) == 0) return s;
  return {};
}

// The breaches of one object's dependencies, as sentences.
std::vector<std::string> objectBreaches(const Tree& tree, const std::vector<fs::path>& deps) {
  std::vector<std::string> out;
  if (deps.empty()) return out;
  const fs::path source = below(deps.front(), tree.src);
  const std::string part = firstPart(source);
  const bool engine = part == "platform";
  if (!engine && !tree.gameFolders.count(part)) return out;  // the program, tests, generated files
  const std::string who = source.generic_string();
  for (const fs::path& d : deps) {
    const fs::path inSrc = below(d, tree.src);
    const std::string where = firstPart(inSrc);
    if (!inSrc.empty()) {
      if (engine && where != "platform")
        out.push_back(who + " reaches " + inSrc.generic_string() + " (the engine depends on nothing above it)");
      if (!engine && where == "app")
        out.push_back(who + " reaches " + inSrc.generic_string() + " (a header of the program)");
      if (!engine && where == "platform" && inSrc.generic_string().find("/internal/") != std::string::npos)
        out.push_back(who + " reaches " + inSrc.generic_string() + " (an engine-internal header)");
    } else if (!below(d, tree.tests).empty()) {
      if (engine) out.push_back(who + " reaches " + d.generic_string() + " (a test header)");
    } else if (!engine && below(d, tree.src.parent_path()).empty() && below(d, tree.build).empty()) {
      const std::string lib = libraryHeader(d);
      if (!lib.empty()) out.push_back(who + " reaches " + lib + " (a library header: only the engine uses it)");
    }
  }
  return out;
}

// The quoted or angled targets a file includes, in order.
std::vector<std::pair<std::string, bool>> includesOf(const fs::path& file) {
  std::vector<std::pair<std::string, bool>> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') continue;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) continue;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) continue;
    const bool angled = line[i] == '<';
    const size_t end = line.find(angled ? '>' : '"', i + 1);
    if (end != std::string::npos) out.emplace_back(line.substr(i + 1, end - i - 1), angled);
  }
  return out;
}

// Where the compiler finds an include of `file`: beside it first for quotes, then in the include
// roots, which mirror src/.
fs::path resolve(const Tree& tree, const fs::path& file, const std::string& target, bool angled) {
  std::error_code ec;
  if (!angled && fs::exists(file.parent_path() / target, ec)) return fs::weakly_canonical(file.parent_path() / target);
  if (fs::exists(tree.src / target, ec)) return fs::weakly_canonical(tree.src / target);
  return {};
}

bool includesItself(const Tree& tree, const fs::path& file, const fs::path& header) {
  for (const auto& [target, angled] : includesOf(file))
    if (resolve(tree, file, target, angled) == header) return true;
  return false;
}

// Game headers that include the engine's class or its umbrella header, and game objects that
// depend on the engine's class without including it themselves (a header of theirs brings it).
std::vector<std::string> engineClassBreaches(const Tree& tree, const Deps& deps) {
  std::vector<std::string> out;
  const fs::path engineClass = fs::weakly_canonical(tree.src / "platform/core/engine.h");
  const fs::path umbrella = fs::weakly_canonical(tree.src / "platform/engine.h");
  for (const std::string& folder : tree.gameFolders) {
    if (!fs::exists(tree.src / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(tree.src / folder)) {
      if (entry.path().extension() != ".h") continue;
      for (const auto& [target, angled] : includesOf(entry.path())) {
        const fs::path to = resolve(tree, entry.path(), target, angled);
        const std::string who = below(entry.path(), tree.src).generic_string() + " includes " + target;
        if (to == engineClass) out.push_back(who + " (the engine's class in a game header)");
        if (to == umbrella) out.push_back(who + " (the umbrella header in a game header: include what it uses)");
      }
    }
  }
  for (const auto& [object, list] : deps) {
    if (list.empty() || !tree.gameFolders.count(firstPart(below(list.front(), tree.src)))) continue;
    if (std::find(list.begin(), list.end(), engineClass) != list.end() && !includesItself(tree, list.front(), engineClass))
      out.push_back(below(list.front(), tree.src).generic_string() +
                    " depends on platform/core/engine.h through one of its headers");
  }
  return out;
}

std::string lines(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += "\n  " + x;
  return s;
}

Tree realTree() {
  const fs::path root = SPOTON_SOURCE_DIR;
  return {fs::weakly_canonical(root / "src"), fs::weakly_canonical(root / "tests"),
          fs::weakly_canonical(SPOTON_BINARY_DIR), splitList(SPOTON_GAME_FOLDERS)};
}

class LayerRule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    deps_ = readNinjaDeps(fs::path(SPOTON_BINARY_DIR), SPOTON_NINJA, error);
    error_ = error;
  }
  static Deps deps_;
  static std::string error_;
};
Deps LayerRule::deps_;
std::string LayerRule::error_;

TEST_F(LayerRule, EveryFolderOfSrcIsTheEngineTheProgramOrAGameFolderWithObjects) {
  const Tree tree = realTree();
  ASSERT_TRUE(error_.empty()) << error_;
  std::map<std::string, int> objects;
  for (const auto& [object, list] : deps_)
    if (!list.empty()) ++objects[firstPart(below(list.front(), tree.src))];
  for (const auto& entry : fs::directory_iterator(tree.src)) {
    if (!entry.is_directory()) continue;
    const std::string name = entry.path().filename().string();
    if (name == "platform" || name == "app") continue;
    EXPECT_TRUE(tree.gameFolders.count(name)) << "src/" << name
                                              << " is not in SPOTON_GAME_FOLDERS (CMakeLists.txt): its code is built "
                                                 "into no library and no layer is checked on it";
  }
  for (const std::string& folder : tree.gameFolders)
    EXPECT_GT(objects[folder], 0) << "no compiled object of src/" << folder << " is known to ninja";
  EXPECT_GT(objects["platform"], 0);
}

TEST_F(LayerRule, GameAndEngineReachOnlyWhatTheirLayerMay) {
  const Tree tree = realTree();
  ASSERT_TRUE(error_.empty()) << error_;
  std::set<std::string> found;  // the same object may be built for several programs
  for (const auto& [object, list] : deps_)
    for (const std::string& b : objectBreaches(tree, list)) found.insert(b);
  EXPECT_TRUE(found.empty()) << "code reaches past its layer:" << lines({found.begin(), found.end()});
}

TEST_F(LayerRule, NoGameHeaderBringsTheEngineClassOrTheUmbrellaHeader) {
  const Tree tree = realTree();
  ASSERT_TRUE(error_.empty()) << error_;
  auto found = engineClassBreaches(tree, deps_);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  EXPECT_TRUE(found.empty()) << lines(found);
}

// The checks on a throwaway tree, one file per kind of breach and some that are fine.
TEST(LayerRuleCheck, SeesEachKindOfBreach) {
  const fs::path root =
      fs::temp_directory_path() / ("spoton_layer_rule_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(root);
  for (const char* d : {"src/level", "src/menu", "src/app", "src/platform/core", "src/platform/render/internal", "tests"})
    fs::create_directories(root / d);
  const auto put = [&](const char* rel, const std::string& text) { std::ofstream(root / rel) << text; };
  put("src/platform/core/engine.h", "");
  put("src/platform/engine.h", "");
  put("src/platform/core/world.h", "");
  put("src/platform/render/internal/gl_util.h", "");
  put("src/app/app_options.h", "");
  put("src/level/a.h", "#include \"../platform/core/engine.h\"\n");  // relative spelling
  put("src/level/b.h", "#include \"platform/core/world.h\"\n");       // fine
  put("src/level/a.cpp", "#include \"level/a.h\"\n");
  put("src/menu/m.h", "#  include <platform/engine.h>\n");
  put("src/menu/m.cpp", "#include \"platform/core/engine.h\"\n#include \"m.h\"\n");  // names it itself: fine
  put("src/platform/core/engine.cpp", "");
  const Tree tree{fs::weakly_canonical(root / "src"), fs::weakly_canonical(root / "tests"),
                  fs::weakly_canonical(root / "build"), {"level", "menu"}};
  const fs::path s = tree.src;
  const Deps deps = {
      {"level_a", {s / "level/a.cpp", s / "level/a.h", s / "platform/core/engine.h", "/usr/include/c++/12/vector",
                   "/usr/include/stdio.h", "/usr/include/x86_64-linux-gnu/bits/types.h", "/usr/include/glm/glm.hpp",
                   "/usr/include/nlohmann/json.hpp", "/usr/include/SDL2/SDL.h", "/usr/include/sqlite3.h",
                   "/usr/include/x86_64-linux-gnu/curl/curl.h", "/usr/include/bullet/btBulletDynamicsCommon.h"}},
      {"menu_m", {s / "menu/m.cpp", s / "platform/core/engine.h", s / "menu/m.h", s / "platform/render/internal/gl_util.h",
                  s / "app/app_options.h"}},
      {"engine", {s / "platform/core/engine.cpp", s / "platform/core/world.h", s / "level/b.h", tree.tests / "x.h"}},
  };
  std::vector<std::string> found;
  for (const auto& [object, list] : deps)
    for (const std::string& b : objectBreaches(tree, list)) found.push_back(b);
  for (const std::string& b : engineClassBreaches(tree, deps)) found.push_back(b);
  fs::remove_all(root);
  std::sort(found.begin(), found.end());
  const std::vector<std::string> expected = {
      "level/a.cpp depends on platform/core/engine.h through one of its headers",
      "level/a.cpp reaches /usr/include/SDL2/SDL.h (a library header: only the engine uses it)",
      "level/a.cpp reaches /usr/include/bullet/btBulletDynamicsCommon.h (a library header: only the engine uses it)",
      "level/a.cpp reaches /usr/include/sqlite3.h (a library header: only the engine uses it)",
      "level/a.cpp reaches /usr/include/x86_64-linux-gnu/curl/curl.h (a library header: only the engine uses it)",
      "level/a.h includes ../platform/core/engine.h (the engine's class in a game header)",
      "menu/m.cpp reaches app/app_options.h (a header of the program)",
      "menu/m.cpp reaches platform/render/internal/gl_util.h (an engine-internal header)",
      "menu/m.h includes platform/engine.h (the umbrella header in a game header: include what it uses)",
      "platform/core/engine.cpp reaches " + (tree.tests / "x.h").generic_string() + " (a test header)",
      "platform/core/engine.cpp reaches level/b.h (the engine depends on nothing above it)",
  };
  EXPECT_EQ(found, expected);
}

}  // namespace

// The layer rule, checked on the sources themselves: game code (everything under src/ except
// the engine and the program's main) includes engine headers and the standard library, never a
// backend library's header and never a header that is the engine's own business. Game headers
// do not include the engine's class either (core/engine.h): they name it with `class Engine;`
// and their code reaches the engine through world.h, so a change to the engine's class rebuilds
// only the few game files that set an engine up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kGameFolders[] = {"state",        "level",  "menu",   "economy",   "ads",    "pages",
                                    "localization", "gameui", "scenes", "autodrive", "assists"};

// Backend libraries that only src/platform/ may touch. GLM is the engine's maths vocabulary and
// nlohmann/json the game's own record format, so both are allowed.
const char* const kBackendPrefixes[] = {"SDL", "GL/", "GLES", "epoxy/", "EGL/", "btBullet", "bullet/", "Bullet",
                                        "BulletCollision/", "BulletDynamics/", "LinearMath/", "sqlite3", "curl/",
                                        "ft2build", "freetype/", "fontconfig/", "pcre2", "pugixml", "toml++/", "png.h",
                                        "zlib.h", "emscripten"};

// Engine headers that are the engine's own business (backends, render passes and shaders, GL
// helpers, the Bullet bridge, the vehicle body and wheel raycaster, the SDL mixer) live in an
// `internal/` folder of their part.

struct Include {
  fs::path file;
  int line;
  std::string target;
  bool angled;
};

// `#include <x>` or `#include "x"`, with any spaces around the `#`: the target and its bracket.
bool parseInclude(const std::string& line, std::string& target, bool& angled) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return false;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) return false;
  angled = line[i] == '<';
  const size_t end = line.find(angled ? '>' : '"', i + 1);
  if (end == std::string::npos) return false;
  target = line.substr(i + 1, end - i - 1);
  return true;
}

std::vector<Include> includesUnder(const fs::path& root) {
  std::vector<Include> out;
  if (!fs::exists(root)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const auto ext = entry.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
      std::string target;
      bool angled = false;
      if (parseInclude(text, target, angled)) out.push_back({entry.path(), n, target, angled});
    }
  }
  return out;
}

std::string forbiddenReason(const Include& inc) {
  if (inc.angled) {
    for (const char* p : kBackendPrefixes)
      if (inc.target.rfind(p, 0) == 0) return "a backend library header";
    return {};
  }
  if (inc.target.rfind("platform/", 0) != 0) return {};
  if (inc.target.find("/internal/") != std::string::npos) return "an engine-internal header";
  if (inc.target == "platform/core/engine.h" && inc.file.extension() == ".h") return "the engine's class in a game header";
  return {};
}

std::vector<std::string> violations(const fs::path& srcRoot) {
  std::vector<std::string> found;
  for (const char* folder : kGameFolders)
    for (const Include& inc : includesUnder(srcRoot / folder)) {
      const std::string why = forbiddenReason(inc);
      if (!why.empty())
        found.push_back(fs::relative(inc.file, srcRoot).string() + ":" + std::to_string(inc.line) + " includes " +
                        inc.target + " (" + why + ")");
    }
  return found;
}

TEST(LayerRule, GameCodeIncludesNoBackendOrEngineInternalHeader) {
  const fs::path src = fs::path(SPOTON_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::exists(src / "level")) << "source tree not found at " << src;
  const auto found = violations(src);
  std::string list;
  for (const auto& v : found) list += "\n  " + v;
  EXPECT_TRUE(found.empty()) << "game code reaches past the engine's boundary:" << list;
}

TEST(LayerRule, TheCheckSeesEachKindOfViolation) {
  // A throwaway tree with one file per kind of fault, and one that is fine.
  const fs::path root = fs::temp_directory_path() / ("spoton_layer_rule_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(root);
  fs::create_directories(root / "level");
  fs::create_directories(root / "menu");
  std::ofstream(root / "level" / "a.cpp") << "#include <SDL.h>\n#include \"platform/core/log.h\"\n";
  std::ofstream(root / "level" / "b.h") << "  #  include \"platform/render/internal/pass.h\"\n";
  std::ofstream(root / "menu" / "c.cpp") << "#include \"platform/physics/internal/bullet_access.h\"\n#include <sqlite3.h>\n";
  std::ofstream(root / "menu" / "d.h") << "#include \"platform/core/world.h\"\n#include \"platform/core/engine.h\"\n";
  std::ofstream(root / "menu" / "ok.cpp") << "#include <vector>\n#include <glm/glm.hpp>\n#include \"platform/ui/text.h\"\n"
                                          << "#include \"platform/core/engine.h\"\n";
  auto found = violations(root);
  fs::remove_all(root);
  ASSERT_EQ(found.size(), 5u);
  std::sort(found.begin(), found.end());
  EXPECT_NE(found[0].find("level/a.cpp:1 includes SDL.h (a backend library header)"), std::string::npos) << found[0];
  EXPECT_NE(found[1].find("level/b.h:1 includes platform/render/internal/pass.h"), std::string::npos) << found[1];
  EXPECT_NE(found[2].find("menu/c.cpp:1 includes platform/physics/internal/bullet_access.h"), std::string::npos) << found[2];
  EXPECT_NE(found[3].find("menu/c.cpp:2 includes sqlite3.h"), std::string::npos) << found[3];
  EXPECT_NE(found[4].find("menu/d.h:2 includes platform/core/engine.h (the engine's class in a game header)"), std::string::npos)
      << found[4];
}

}  // namespace

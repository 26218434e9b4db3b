// A screenshot path the file system cannot take as written is refused, not cut short.
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/automation/automation_server.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/prefs_system.h"
#include "platform/render/screenshot.h"
#include "render_fixture.h"

namespace render_test {
namespace {

namespace fs = std::filesystem;

// Sends screenshot commands to an AutomationServer as JSON lines, then checks both the answer and
// what is on disk. Both tests step a frame and register the command before sending anything. Their
// folders carry the process id, so test programs running side by side do not share files.
class ScreenshotPathTest : public WindowTest {};

TEST_F(ScreenshotPathTest, APathWithANulIsRefusedAndNothingIsWritten) {
  steps(1);
  engine::AutomationServer server(*eng);
  engine::registerScreenshotCommand(server);
  const fs::path dir = fs::temp_directory_path() / ("spoton_nul_shot_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string cut = (dir / "x").string();
  const auto answer = engine::Json::parse(server.handleLine(R"({"cmd":"screenshot","path":")" + cut + R"(\u0000y.png"})"));
  EXPECT_FALSE(answer["ok"].get<bool>()) << answer.dump();
  EXPECT_NE(answer.value("error", "").find("NUL"), std::string::npos) << answer.dump();
  EXPECT_FALSE(fs::exists(cut)) << "the path was cut at the NUL";
  fs::remove_all(dir);
}

// The game's own files in the data folder are never written over, whatever the path looks
// like: the store (which a truncation would lose), its side files, the lock and the log.
TEST_F(ScreenshotPathTest, ThePathsOfTheGamesOwnFilesAreRefused) {
  const fs::path dir = fs::temp_directory_path() / ("spoton_guarded_shot_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  auto& prefs = eng->system<engine::PrefsSystem>();
  std::string error;
  ASSERT_TRUE(prefs.open(dir, &error)) << error;
  prefs.store().setInt("Tcoins", 4321);
  ASSERT_TRUE(prefs.store().save());
  // The log file is shared by the whole process, so its earlier path is kept and put back before
  // the folder is removed.
  const std::string oldLog = engine::Log::filePath();
  ASSERT_TRUE(engine::Log::openFile((dir / "spoton.log").string()));
  fs::create_symlink(dir / "prefs.db", dir / "link.png");
  std::error_code ec;
  // A hard link has a name of its own and no target to resolve, so comparing paths cannot reveal
  // it. Where the file system refuses to make one, ec is set and the case is left out.
  fs::create_hard_link(dir / "prefs.db", dir / "hard.png", ec);
  const auto sizeBefore = fs::file_size(dir / "prefs.db");
  steps(1);
  engine::AutomationServer server(*eng);
  engine::registerScreenshotCommand(server);
  auto shoot = [&](const fs::path& p) {
    return engine::Json::parse(server.handleLine(engine::Json{{"cmd", "screenshot"}, {"path", p.string()}}.dump()));
  };
  // The "sub/.." spelling needs the sub folder made above. The -wal, -shm and -journal names are
  // SQLite's side files; they need not all exist at once, yet each must be refused.
  std::vector<fs::path> guarded = {dir / "prefs.db",      dir / "sub" / ".." / "prefs.db", dir / "." / "prefs.db-wal",
                                   dir / "prefs.db-shm",  dir / "prefs.db-journal",        dir / "spoton.lock",
                                   dir / "spoton.log",    dir / "link.png"};
  if (!ec) guarded.push_back(dir / "hard.png");
  for (const fs::path& p : guarded) {
    SCOPED_TRACE(p.string());
    const auto answer = shoot(p);
    EXPECT_FALSE(answer["ok"].get<bool>()) << answer.dump();
    EXPECT_NE(answer.value("error", "").find("the game's own file"), std::string::npos) << answer.dump();
  }
  EXPECT_EQ(fs::file_size(dir / "prefs.db"), sizeBefore);
  EXPECT_EQ(prefs.store().getInt("Tcoins", 0), 4321);
  // Shows that the refusals above were about those paths and not a command that fails for the
  // whole folder.
  EXPECT_TRUE(shoot(dir / "shot.png")["ok"].get<bool>()) << "a picture beside them is fine";
  engine::Log::openFile(oldLog);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace render_test

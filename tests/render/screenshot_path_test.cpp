// A screenshot path the file system cannot take as written is refused, not cut short.
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/automation/automation_server.h"
#include "platform/render/screenshot.h"
#include "render_fixture.h"

namespace render_test {
namespace {

namespace fs = std::filesystem;

class ScreenshotPathTest : public WindowTest {};

TEST_F(ScreenshotPathTest, APathWithANulIsRefusedAndNothingIsWritten) {
  steps(1);
  engine::AutomationServer server(*eng);
  engine::registerScreenshotCommand(server);
  // The process id keeps parallel runs apart. The directory has to exist, or a cut path would fail
  // to write for that reason alone.
  const fs::path dir = fs::temp_directory_path() / ("spoton_nul_shot_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string cut = (dir / "x").string();
  const auto answer = engine::Json::parse(server.handleLine(R"({"cmd":"screenshot","path":")" + cut + R"(\u0000y.png"})"));
  EXPECT_FALSE(answer["ok"].get<bool>()) << answer.dump();
  EXPECT_NE(answer.value("error", "").find("NUL"), std::string::npos) << answer.dump();
  EXPECT_FALSE(fs::exists(cut)) << "the path was cut at the NUL";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace render_test

// The game program: a window, the headless demo, or the automation protocol.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "app_options.h"
#include "platform/render/app_icon.h"
#include "game_startup.h"
#include "assists/KeyBindings.h"
#include "headless_demo.h"
#include "level_tool.h"
#include "platform/automation/automation_server.h"
#include "platform/config/config.h"
#include "platform/app/random.h"
#include "platform/core/engine.h"
#include "platform/engine.h"
#include "platform/host/host_bridge.h"
#include "platform/prefs/data_dir.h"
#include "platform/render/render_system.h"
#include "platform/render/screenshot.h"
#include "platform/vehicle/vehicle_automation.h"
#include "platform/window/desktop_runtime.h"
#include "platform/prefs/prefs_system.h"
#include "localization/ChineseCharcterExtractor.h"
#include "scenes/game_registry.h"

namespace {

int runAutomation(engine::Engine& eng) {
  // Answers own the real standard output; anything else printed goes to standard error, so the
  // protocol stream stays clean whatever a library writes.
  int protocolFd = dup(STDOUT_FILENO);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  FILE* protocol = fdopen(protocolFd, "w");
  if (!protocol) return 1;
  engine::AutomationServer server(eng);
  engine::registerServiceCommands(server);
  engine::registerUiCommands(server);
  engine::registerVehicleCommands(server);
  engine::registerScreenshotCommand(server);
  std::string line;
  while (!server.quitRequested() && !eng.quitRequested() && std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string answer = server.handleLine(line);
    std::fputs(answer.c_str(), protocol);
    std::fputc('\n', protocol);
    std::fflush(protocol);
  }
  std::fclose(protocol);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto parsed = parseAppOptions(argc, argv, error);
  if (!parsed) {
    std::fprintf(stderr, "spoton: %s\n%s", error.c_str(), appUsage());
    return 2;
  }
  AppOptions opt = *parsed;
  if (opt.showHelp) {
    std::printf("%s", appUsage());
    return 0;
  }
  if (opt.showVersion) {
    std::printf("Spot On Parking %s\n", SPOTON_VERSION);
    return 0;
  }

  if (!opt.extractChinese.empty()) return runChineseExtractorTool(opt.extractChinese, std::cout);
  if (!opt.iconFile.empty()) {
    std::string iconError;
    if (engine::writeAppIcon(opt.iconSize, opt.iconFile, &iconError)) return 0;
    std::fprintf(stderr, "spoton: %s\n", iconError.c_str());
    return 1;
  }
  if (!opt.levelCode.empty()) return runLevelCodeTool(opt.levelCode);
  if (!opt.dailyLevel.empty()) return runDailyLevelTool(opt.dailyLevel);
  // Checking a level plays it headless, on progress kept in memory, as the demo does.
  const bool checking = !opt.checkLevel.empty();
  if (checking) {
    opt.headless = true;
    opt.automation = false;
  }

  std::string dirError;
  auto dataDir = engine::prepareDataDir(opt.dataDir, &dirError);
  if (dataDir.empty()) {
    std::fprintf(stderr, "spoton: %s\n", dirError.c_str());
    return 1;
  }
  engine::Log::openFile((dataDir / "spoton.log").string());

  // Loading logs its own errors, once each.
  engine::Config config = engine::Config::load(opt.configFile);
  // The key bindings live beside the configuration file that is in use.
  if (!opt.configFile.empty())
    KeyBindings::setCurrentPath(std::filesystem::path(opt.configFile).parent_path() / "controls.txt");

  engine::Engine eng;

  const std::string hostMode = configureServices(eng, config, opt.automation);

  bool windowed = false;
  if (!opt.headless) {
    engine::DesktopOptions desktop;
    desktop.fullscreen = opt.fullscreen;
    if (opt.windowWidth > 0) {
      desktop.width = opt.windowWidth;
      desktop.height = opt.windowHeight;
      desktop.fixedSize = true;
    }
    desktop.screenshotDir = (dataDir / "screenshots").string();
    desktop.playerInput = !opt.automation;  // a script drives the game, not the mouse
    std::string windowError;
    windowed = engine::DesktopRuntime::open(eng, desktop, &windowError);
    if (!windowed) engine::Log::warning("no window (" + windowError + "); running headless");
    if (auto* renderer = eng.findSystem<engine::RenderSystem>()) configureRenderer(*renderer, config);
  }

  // The headless demo plays by itself; unless a data folder was named it keeps its progress in
  // memory, so it never touches the player's own save.
  const bool demo = !opt.automation && !windowed;
  // Without a window the desktop host's overlays can be neither seen nor closed, and a launch
  // advert would lie over the demo's buttons: the demo runs with no host.
  if (demo && hostMode == "desktop") {
    engine::Log::info("headless demo: no window for adverts and pages, so no host is used");
    eng.system<engine::HostBridge>().setMode("absent");
  }
  if (demo && (opt.dataDir.empty() || checking)) {
    engine::Log::info("headless demo: progress is kept in memory only");
  } else {
    std::string prefsError;
    if (!eng.system<engine::PrefsSystem>().open(dataDir, &prefsError)) {
      std::fprintf(stderr, "spoton: %s\n", prefsError.c_str());
      return 1;
    }
  }

  if (opt.seed) engine::Random::initState(*opt.seed);
  configureGame(eng, config);
  int first = 0;
  if (opt.testScene) {
    registerTestScene(eng);
    first = kTestSceneIndex;
  }
  eng.start(first);

  if (checking) return runCheckLevelTool(eng, opt.checkLevel);
  if (opt.automation) return runAutomation(eng);
  if (windowed) {
    engine::DesktopRuntime::runWindowLoop(eng);
    return 0;
  }
  return runHeadlessDemo(eng, DemoChoice{opt.demoLevel, opt.demoVehicle, opt.demoSeconds});
}

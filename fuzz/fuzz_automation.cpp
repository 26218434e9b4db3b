// The automation protocol's line handler, with the whole game behind it (menu and level scenes,
// the scripted host, canned web answers, an in-memory store): every line gets exactly one JSON
// answer line with "ok", and nothing crashes, whatever the line holds. An input is up to 16
// lines, handled in order against one running game, which is made anew now and then so that
// state piled up by earlier inputs cannot hide a fault for good.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/automation/automation_server.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/host/host_bridge.h"
#include "platform/render/screenshot.h"
#include "platform/vehicle/vehicle_automation.h"
#include "platform/web/web_client.h"
#include "scenes/game_registry.h"
#include "scenes/game_statics.h"

namespace {

constexpr int kInputsPerGame = 400;
constexpr int kMaxLinesPerInput = 16;
// A fuzzer's "step 1e9 frames" would only measure patience: the frames of an input's steps are
// capped (a level scene takes a frame or two to load), the line is otherwise handled as written.
constexpr int kMaxFramesPerInput = 6;

struct Game {
  engine::Engine eng;
  std::unique_ptr<engine::AutomationServer> server;
  Game() {
    eng.system<engine::WebClient>().setMode(engine::WebMode::Canned);
    eng.system<engine::HostBridge>().setMode("scripted");
    registerGame(eng);
    eng.start(0);
    server = std::make_unique<engine::AutomationServer>(eng);
    engine::registerServiceCommands(*server);
    engine::registerUiCommands(*server);
    engine::registerVehicleCommands(*server);
    engine::registerScreenshotCommand(*server);
  }
};

std::unique_ptr<Game>& game() {
  static std::unique_ptr<Game> g;
  return g;
}

std::string capped(const std::string& line, int& framesLeft) {
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object() || j.value("cmd", nlohmann::json()) != "step" || !j.contains("frames") || !j["frames"].is_number())
    return line;
  const double asked = j["frames"].get<double>();
  if (!(asked >= 1)) return line;  // refused by the command itself
  const int allowed = std::max(1, std::min(framesLeft, asked > 1e6 ? 1000000 : static_cast<int>(asked)));
  framesLeft = std::max(0, framesLeft - allowed);
  if (asked > allowed) j["frames"] = allowed;
  return j.dump();
}

}  // namespace

// fontconfig keeps its configuration in allocations it never frees; they are the library's, not
// the game's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::setStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int inputs = 0;
  if (!game() || ++inputs % kInputsPerGame == 0) {
    game().reset();
    resetGameStatics();
    game() = std::make_unique<Game>();
  }
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int framesLeft = kMaxFramesPerInput;
  for (int n = 0; n < kMaxLinesPerInput && !text.empty(); ++n) {
    const size_t end = text.find('\n');
    const std::string line(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::string answer = game()->server->handleLine(capped(line, framesLeft));
    // One line of JSON, an object with "ok", for every request.
    if (answer.find('\n') != std::string::npos) std::abort();
    const nlohmann::json a = nlohmann::json::parse(answer, nullptr, false);
    if (!a.is_object() || !a.contains("ok") || !a["ok"].is_boolean()) std::abort();
    if (!a["ok"].get<bool>() && !(a.contains("error") && a["error"].is_string())) std::abort();
  }
  return 0;
}

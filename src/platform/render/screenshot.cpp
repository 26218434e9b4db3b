#include "platform/render/screenshot.h"

#include <filesystem>
#include <system_error>

#include "platform/automation/automation_server.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect_json.h"
#include "platform/render/png_io.h"
#include "platform/render/render_system.h"

namespace engine {

bool captureScreenshot(Engine& engine, const std::string& path, std::string* error) {
  // The file system would stop at the NUL and write some other file than the one named.
  if (path.find('\0') != std::string::npos) {
    if (error) *error = "the screenshot path contains a NUL character";
    return false;
  }
  RenderSystem* renderer = engine.findSystem<RenderSystem>();
  if (!renderer) {
    if (error) *error = "screenshots need a window; the game is running headless";
    return false;
  }
  if (path.empty()) {
    if (error) *error = "the screenshot needs a file path";
    return false;
  }
  if (!renderer->hasFrame()) renderer->renderNow();
  RgbaImage image;
  if (!renderer->readFrame(image, error)) return false;
  const std::filesystem::path p(path);
  if (p.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
  }
  if (!writePng(path, image, error)) return false;
  Log::info("screenshot saved to " + path);
  return true;
}

void registerScreenshotCommand(AutomationServer& server) {
  server.addCommand("screenshot", [&server](const Json& request) {
    const std::string path = requireString(request, "path");
    std::string error;
    if (!captureScreenshot(server.engine(), path, &error)) throw AutomationError(error);
    const RenderStats& s = server.engine().findSystem<RenderSystem>()->stats();
    return Json{{"path", path}, {"width", s.width}, {"height", s.height}};
  });
  // The `stats` command's renderer figures: the scene scale now and the last frame's cost as
  // the dynamic scale saw it (GPU time included where a timer query gives it).
  server.addStatsSource([&server](Json& answer) {
    const RenderSystem* renderer = server.engine().findSystem<RenderSystem>();
    if (!renderer) return;
    const RenderStats& s = renderer->stats();
    answer["scale"] = toJson(s.sceneScale);
    answer["frame_cost_ms"] = toJson(s.frameCostMs);
    answer["gpu_ms"] = s.gpuTimer ? toJson(s.gpuMs) : Json(nullptr);
  });
}

}  // namespace engine

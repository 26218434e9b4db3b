#include "platform/render/screenshot.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/automation/automation_server.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect_json.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/prefs_system.h"
#include "platform/render/png_io.h"
#include "platform/render/render_system.h"

namespace engine {

namespace {

// The files the game keeps its progress and log in: the store with its WAL, shared-memory and
// journal files, the data folder's lock, the log. A screenshot written over one of them would
// truncate the save (and a later start would move it aside as damaged).
std::vector<std::filesystem::path> guardedFiles(Engine& engine) {
  std::vector<std::filesystem::path> out;
  if (PrefsSystem* prefs = engine.findSystem<PrefsSystem>()) {
    const std::filesystem::path db = prefs->store().databasePath();
    if (!db.empty()) {
      out.push_back(db);
      for (const char* suffix : {"-wal", "-shm", "-journal"}) out.emplace_back(db.string() + suffix);
      out.push_back(db.parent_path() / PrefsStore::kLockFileName);
    }
  }
  if (const std::string log = Log::filePath(); !log.empty()) out.emplace_back(log);
  return out;
}

// The path once links and "." / ".." are resolved as far as the parts exist.
std::filesystem::path resolved(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::path r = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
  return ec ? p.lexically_normal() : r;
}

// Why `path` may not be written, or empty: it names (through links, or as another hard link
// of the same file) one of the game's own files.
std::string refusedTarget(Engine& engine, const std::string& path) {
  const std::filesystem::path target = resolved(path);
  for (const std::filesystem::path& f : guardedFiles(engine)) {
    std::error_code ec;
    if (target == resolved(f) || std::filesystem::equivalent(path, f, ec))
      return "the screenshot path " + path + " is the game's own file " + f.string() +
             " (its saved progress, lock or log); choose another path";
  }
  return {};
}

}  // namespace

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
  if (std::string refused = refusedTarget(engine, path); !refused.empty()) {
    if (error) *error = refused;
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

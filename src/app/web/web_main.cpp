// The game in a browser: the page's canvas, WebGL 2, touch, mouse and keyboard, saves in the
// browser's lasting storage, the browser's animation frames as the loop.
//
// main() only mounts the data folder on IndexedDB; the game starts once what an earlier visit
// saved has been read back (startGame). The page tells us when it is hidden
// (spoton_web_page_hidden) so the last changes are written out while the browser still lets us.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "../game_startup.h"
#include "platform/app/random.h"
#include "platform/automation/automation_server.h"
#include "platform/config/config.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect_json.h"
#include "platform/engine.h"
#include "platform/host/host_bridge.h"
#include "platform/prefs/prefs_system.h"
#include "platform/prefs/web_storage.h"
#include "platform/render/render_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/vehicle_automation.h"
#include "platform/web/web_client.h"
#include "platform/window/desktop_runtime.h"

namespace {

constexpr const char* kDataFolder = "/data";

engine::Engine* gEngine = nullptr;
std::unique_ptr<engine::AutomationServer> gQueries;
std::string gAnswer;
bool gStarted = false;
// The insets the configuration asks for (ui.safe_area_inset); the page asks for more, never less.
engine::SafeAreaInsets gConfiguredInsets;

std::map<int, std::shared_ptr<engine::WebRequest>>& probes() {
  static std::map<int, std::shared_ptr<engine::WebRequest>> m;
  return m;
}
engine::WebClient*& probeClient() {
  static engine::WebClient* c = nullptr;
  return c;
}

void showFailure(const std::string& text) {
  engine::Log::error(text);
  EM_ASM({ if (Module.spotonFailed) Module.spotonFailed(UTF8ToString($0)); }, text.c_str());
}

void startGame(bool lasting) {
  static engine::Engine eng;
  gEngine = &eng;
  engine::Config config = engine::Config::load("");  // logs its own errors

  // The same start-up as the desktop program's: the services stay unconfigured unless
  // configured, and the desktop host shows the adverts and pages.
  configureServices(eng, config, false);

  engine::DesktopOptions desktop;
  desktop.width = EM_ASM_INT({ return window.innerWidth || 1280; });
  desktop.height = EM_ASM_INT({ return window.innerHeight || 720; });
  desktop.vsync = false;  // the animation frame paces the loop
  desktop.maxFps = 0;
  std::string windowError;
  if (!engine::DesktopRuntime::open(eng, desktop, &windowError)) {
    showFailure("The game cannot start in this browser: " + windowError);
    return;
  }
  if (auto* renderer = eng.findSystem<engine::RenderSystem>()) configureRenderer(*renderer, config);

  std::string prefsError;
  if (!eng.system<engine::PrefsSystem>().open(kDataFolder, &prefsError))
    engine::Log::error(prefsError + "; progress is kept for this visit only");
  if (!lasting) engine::Log::warning("the browser keeps no lasting storage for this page; progress lasts this visit");

  configureGame(eng, config);
  gConfiguredInsets = engine::safeAreaInsets();
  // The page hears of every scene the game opens: it hands over to a new build only in the menu.
  eng.scenes().addLoadedListener([](int buildIndex, const std::string& name) {
    EM_ASM({ if (Module.spotonSceneLoaded) Module.spotonSceneLoaded($0, UTF8ToString($1)); }, buildIndex, name.c_str());
  });
  eng.start(0);

  gQueries = std::make_unique<engine::AutomationServer>(eng);
  engine::registerServiceCommands(*gQueries);
  engine::registerUiCommands(*gQueries);
  engine::registerVehicleCommands(*gQueries);
  // Where a widget is on the 1280 x 720 canvas, for the page's test to touch it: [x, y, w, h].
  gQueries->addCommand("rect", [](const engine::Json& request) {
    engine::GameObject& o = gQueries->resolveTarget(request);
    auto* rect = o.getComponent<engine::RectTransform>();
    if (!rect) throw engine::AutomationError("\"" + o.name() + "\" is not a widget");
    const engine::Rect r = rect->canvasRect();
    return engine::Json{{"rect", {r.min.x, r.min.y, r.size.x, r.size.y}}, {"active", o.activeInHierarchy()}};
  });
  gQueries->addCommand("safe_area", [](const engine::Json&) {
    const engine::SafeAreaInsets i = engine::safeAreaInsets();
    return engine::Json{{"left", i.left}, {"top", i.top}, {"right", i.right}, {"bottom", i.bottom}};
  });
  gStarted = true;
  EM_ASM({ if (Module.spotonStarted) Module.spotonStarted(); });
  engine::DesktopRuntime::runWindowLoop(eng);
}

}  // namespace

extern "C" {

// The page is being hidden (another tab, the phone's home screen, closing): write what is
// pending and mirror it to IndexedDB.
EMSCRIPTEN_KEEPALIVE void spoton_web_page_hidden() {
  if (!gEngine) return;
  if (auto* prefs = gEngine->findSystem<engine::PrefsSystem>()) prefs->store().save();
  engine::web::requestSync();
}

// Another tab of the game takes the save over: write what is pending one last time, then never
// again (the page stops the loop and hears Module.spotonSaveReleased once it is written).
EMSCRIPTEN_KEEPALIVE void spoton_web_release_save(int write) {
  if (gEngine && write) {
    if (auto* prefs = gEngine->findSystem<engine::PrefsSystem>()) prefs->store().save();
  }
  engine::web::releaseStorage(write != 0);
}

// The page's safe area (notches, rounded corners, the home bar: CSS env(safe-area-inset-*)), in
// canvas units; the UI keeps what sits at a screen edge that far in, or further where the
// configuration asks for more.
EMSCRIPTEN_KEEPALIVE void spoton_web_set_safe_area(double left, double top, double right, double bottom) {
  auto side = [](double page, float configured) { return std::max(configured, std::isfinite(page) ? static_cast<float>(page) : 0.0f); };
  engine::setSafeAreaInsets({side(left, gConfiguredInsets.left), side(top, gConfiguredInsets.top),
                             side(right, gConfiguredInsets.right), side(bottom, gConfiguredInsets.bottom)});
}

// Questions about the running game for the page's own test, in the automation protocol's words.
// Only commands that look are answered; anything that would change the game is refused.
EMSCRIPTEN_KEEPALIVE const char* spoton_web_query(const char* line) {
  static const std::set<std::string, std::less<>> kLooking = {"scene", "find", "object", "texts", "prefs",
                                                              "vehicle", "log", "rect", "safe_area"};
  if (!gStarted || !gQueries) return "{\"ok\":false,\"error\":\"the game has not started\"}";
  engine::Json request = engine::Json::parse(line ? line : "", nullptr, false);
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string() ||
      !kLooking.count(request["cmd"].get<std::string>())) {
    gAnswer = "{\"ok\":false,\"error\":\"only looking commands are answered here\"}";
    return gAnswer.c_str();
  }
  gAnswer = gQueries->handleLine(line);
  return gAnswer.c_str();
}

// The web request backend on its own, for the page's test: a GET through a client of its own
// (the game's services are untouched) with the limits given; poll with spoton_web_probe_result.
EMSCRIPTEN_KEEPALIVE int spoton_web_probe(const char* url, double connectSeconds, double totalSeconds, double maxBytes) {
  static int next = 0;
  if (!probeClient()) probeClient() = new engine::WebClient();  // lives as long as the page
  engine::WebClient& client = *probeClient();
  client.setConnectTimeoutSeconds(connectSeconds);
  client.setTotalTimeoutSeconds(totalSeconds);
  client.setMaxBodyBytes(static_cast<size_t>(maxBytes));
  probes()[++next] = client.get(url ? url : "");
  return next;
}

// "" while the request runs; then {"status", "length", "body" (its first 200 bytes), "error"}.
EMSCRIPTEN_KEEPALIVE const char* spoton_web_probe_result(int id) {
  if (probeClient()) probeClient()->pump();
  auto it = probes().find(id);
  if (it == probes().end()) return "{\"error\":\"no such request\"}";
  if (!it->second->done()) return "";
  const engine::WebRequest& r = *it->second;
  gAnswer = engine::Json{{"status", r.status()}, {"length", r.text().size()}, {"body", r.text().substr(0, 200)},
                         {"error", r.error()}}
                .dump();
  probes().erase(it);
  return gAnswer.c_str();
}

// Saves mirrored to IndexedDB so far: {"started": n, "finished": n, "failed": n}.
EMSCRIPTEN_KEEPALIVE const char* spoton_web_sync_state() {
  gAnswer = "{\"started\":" + std::to_string(engine::web::syncsStarted()) +
            ",\"finished\":" + std::to_string(engine::web::syncsFinished()) +
            ",\"failed\":" + std::to_string(engine::web::syncsFailed()) + "}";
  return gAnswer.c_str();
}

}  // extern "C"

int main() {
  engine::web::mountLastingFolder(kDataFolder, &startGame);
  return 0;
}

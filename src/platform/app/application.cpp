/*
 * Answers questions about the running program from the build, the environment and the current
 * engine. Quitting only sets a request on the engine, which isQuitting reads back.
 */
#include "platform/app/application.h"

#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/core/log.h"

#ifndef SPOTON_VERSION
// Used when the build does not define the version.
#define SPOTON_VERSION "0.0.0"
#endif

namespace engine {
namespace {
std::string& dataPathOverride() {
  static std::string p;
  return p;
}
}  // namespace

std::string Application::version() { return SPOTON_VERSION; }

void Application::quit() {
  Engine* e = Engine::currentOrNull();
  if (!e) {
    Log::warning("quit requested with no engine running; ignored");
    return;
  }
  Log::info("quit requested");
  e->requestQuit();
}

bool Application::isQuitting() {
  Engine* e = Engine::currentOrNull();
  return e && e->quitRequested();
}

std::string Application::dataPath() {
  if (!dataPathOverride().empty()) return dataPathOverride();
  // A variable that is set but empty counts as unset, so the search moves on instead of yielding
  // "/spoton" at the root.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/spoton";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/spoton";
  return "./spoton-data";
}

void Application::setDataPath(std::string path) { dataPathOverride() = std::move(path); }

}  // namespace engine

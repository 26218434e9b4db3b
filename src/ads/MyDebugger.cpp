/*
 * Filters rule log lines through one static flag and publishes that flag to the type registry.
 * DebugMode(bool) logs directly rather than through ELog, so switching off is recorded too.
 */
#include "ads/MyDebugger.h"

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

bool MyDebugger::debugMode = false;

void MyDebugger::DebugMode(bool on) {
  debugMode = on;
  engine::Log::info(on ? "DebugMode on,all ad will be shown" : "DebugMode off,hiding content");
}

void MyDebugger::ELog(std::string_view content, const engine::Object* context) {
  if (!debugMode) return;
  std::string line(content);
  if (context) {
    // The casts find out which kind of object was passed; one that is neither adds nothing to the
    // line.
    if (auto* o = dynamic_cast<const engine::GameObject*>(context)) line += " (" + o->path() + ")";
    else if (auto* c = dynamic_cast<const engine::Component*>(context))
      line += " (" + c->gameObject().path() + ")";
  }
  engine::Log::info(line);
}

void MyDebugger::registerType() {
  // Repeated calls must not define the type or append its static again.
  static bool done = false;
  if (done) return;
  done = true;
  engine::TypeInfo& info = engine::TypeRegistry::instance().defineRaw("MyDebugger", nullptr);
  info.statics.emplace_back("debugMode", [](engine::Json& out) { engine::writeJson(out, debugMode); });
}

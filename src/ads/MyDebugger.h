#pragma once
// The rule log switch. ELog lines (the restriction rules and their web requests) reach the
// engine log only while debugMode is on; it is off unless someone turns it on, and nothing in
// the game does.
#include <string>
#include <string_view>

namespace engine {
class Object;
}

class MyDebugger {
 public:
  static bool DebugMode() { return debugMode; }
  // Also writes "DebugMode on,all ad will be shown" or "DebugMode off,hiding content" to the
  // engine log, whatever the value was before.
  static void DebugMode(bool on);

  // Writes `content` to the engine log while debugMode is on; `context` (an object or
  // component), when given, is named after it.
  static void ELog(std::string_view content, const engine::Object* context = nullptr);

  // Makes the class known to the automation interface's `inspect_static` ("MyDebugger").
  static void registerType();

  static bool debugMode;
};

#pragma once
// The automation protocol: one JSON command per line in, exactly one JSON answer per line out.
// The command set and its answers are a stable interface (see AUTOMATION.md beside the design
// notes); add commands, never change existing ones.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace engine {

class Engine;
class GameObject;

// Thrown by a command to answer {"ok": false, "error": what()}.
struct AutomationError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class AutomationServer {
 public:
  // A command takes the whole request object and returns the answer's fields ("ok" is added).
  using Command = std::function<Json(const Json& request)>;

  explicit AutomationServer(Engine& engine);

  void addCommand(std::string name, Command command);
  // Handles one request line and returns the answer line (without the line feed). A line
  // whose arrays and objects nest deeper than kMaxLineDepth gets an error answer unread.
  std::string handleLine(const std::string& line);
  static constexpr int kMaxLineDepth = 64;
  bool quitRequested() const { return quit_; }
  Engine& engine() { return engine_; }

  // Adds fields to the `stats` answer (the renderer adds its scene scale).
  using StatsSource = std::function<void(Json& answer)>;
  void addStatsSource(StatsSource source) { statsSources_.push_back(std::move(source)); }
  // How long each frame that `step` ran took (the whole engine step: game, drawing and any
  // wait for the GPU), oldest first, since the start or the last `stats` with "clear".
  const std::vector<float>& frameTimesMs() const { return frameMs_; }

  // Resolves "target" ({id}, {path}, {name} or {component}) to an object, or throws.
  GameObject& resolveTarget(const Json& request);
  static bool includeInactive(const Json& request);

 private:
  void registerCoreCommands();
  Engine& engine_;
  std::map<std::string, Command, std::less<>> commands_;
  std::vector<StatsSource> statsSources_;
  std::vector<float> frameMs_;
  bool quit_ = false;
};

// Argument helpers that throw AutomationError with a sentence naming the argument.
const Json& requireArg(const Json& request, const char* name);
std::string requireString(const Json& request, const char* name);
double requireNumber(const Json& request, const char* name);
// A JSON number that fits a float (any larger magnitude is refused rather than converted).
float floatFromJson(const Json& v, const char* name);
float requireFloat(const Json& request, const char* name);
// A JSON whole number in the 32-bit range.
int intFromJson(const Json& v, const char* name);
Json objectSummary(GameObject& o);  // {id, name, path, active}
MessageArg messageArgFromJson(const Json& v);

// Extra fields of the `object` answer (text, color, fill, ...) contributed by the UI layer.
using ObjectDescriber = std::function<Json(GameObject&)>;
std::vector<ObjectDescriber>& objectDescribers();
GameObject* findByPath(Engine& e, std::string_view path, bool includeInactive);

// Command groups beyond the core ones, each in its own file.
void registerServiceCommands(AutomationServer& server);  // prefs, host, web, clock
void registerUiCommands(AutomationServer& server);       // click, pointer, key, texts

}  // namespace engine

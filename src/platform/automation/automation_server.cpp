/*
 * Drives and inspects a running engine through JSON commands, one text line in and one text line
 * out. handleLine parses the line, finds the handler for "cmd" in the command table and merges the
 * fields it returns into an "ok" answer. The handlers and the argument helpers report a bad
 * request by throwing AutomationError, which handleLine turns into an "ok": false answer. The
 * constructor fills the table with the core commands, and addCommand can extend it later. Handlers
 * that act on one object find it through resolveTarget, and the frame times that "step" collects
 * are what "stats" summarises.
 */
#include "platform/automation/automation_server.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect_json.h"
#include "platform/core/scene_manager.h"

namespace engine {

// An explicit null counts as missing. The returned reference points into the request, so it must
// not outlive it.
const Json& requireArg(const Json& request, const char* name) {
  auto it = request.find(name);
  if (it == request.end() || it->is_null()) throw AutomationError(std::string("missing argument \"") + name + "\"");
  return *it;
}

std::string requireString(const Json& request, const char* name) {
  const Json& v = requireArg(request, name);
  if (!v.is_string()) throw AutomationError(std::string("argument \"") + name + "\" must be a string");
  return v.get<std::string>();
}

// Takes whole and fractional numbers alike and checks no range; floatFromJson does that for values
// that end up as float.
double requireNumber(const Json& request, const char* name) {
  const Json& v = requireArg(request, name);
  if (!v.is_number()) throw AutomationError(std::string("argument \"") + name + "\" must be a number");
  return v.get<double>();
}

float floatFromJson(const Json& v, const char* name) {
  if (!v.is_number()) throw AutomationError(std::string("argument \"") + name + "\" must be a number");
  double d = v.get<double>();
  // The range is tested as a double because converting an out-of-range double to float is
  // undefined. 1e39 is refused, while a tiny 1e-60 passes and becomes 0.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    throw AutomationError(std::string("argument \"") + name + "\" is too large");
  return static_cast<float>(d);
}

// Goes by how the number was written: 5 is accepted, 5.0 is stored as floating point and refused.
int intFromJson(const Json& v, const char* name) {
  if (!v.is_number_integer()) throw AutomationError(std::string("argument \"") + name + "\" must be a whole number");
  // Unsigned values need their own test: 18446744073709551615 read as int64_t would turn into -1
  // and pass the signed range check.
  bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                                     : v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                           v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
  if (!fits) throw AutomationError(std::string("argument \"") + name + "\" is out of the 32-bit range");
  return static_cast<int>(v.get<int64_t>());
}

float requireFloat(const Json& request, const char* name) { return floatFromJson(requireArg(request, name), name); }

Json objectSummary(GameObject& o) {
  return {{"id", o.id()}, {"name", o.name()}, {"path", o.path()}, {"active", o.activeInHierarchy()}};
}

// Splits at the first slash: "A/B/C" looks for a root named "A" and asks it for the child "B/C".
// Without a slash the root itself is the result.
GameObject* findByPath(Engine& e, std::string_view path, bool includeInactive) {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (GameObject* r : e.roots()) {
    if (r->name() != first || (!includeInactive && !r->activeSelf())) continue;
    GameObject* o = slash == std::string_view::npos ? r : r->findChild(path.substr(slash + 1));
    // The child can be inactive although its root is active, hence the second check. A miss does
    // not end the search, because another root may have the same name and hold the rest of the
    // path.
    if (o && (includeInactive || o->activeInHierarchy())) return o;
  }
  return nullptr;
}

AutomationServer::AutomationServer(Engine& engine) : engine_(engine) { registerCoreCommands(); }

// A name that is already in the table gets the new handler in place of the old one.
void AutomationServer::addCommand(std::string name, Command command) { commands_[std::move(name)] = std::move(command); }

// A value that is not a boolean counts as false instead of raising an error.
bool AutomationServer::includeInactive(const Json& request) {
  auto it = request.find("include_inactive");
  return it != request.end() && it->is_boolean() && it->get<bool>();
}

// Turns "target" into one live object or throws, so callers need no null check. The keys are tried
// in the order id, path, name, component; the first one present decides, and a failed lookup does
// not fall through to the next.
GameObject& AutomationServer::resolveTarget(const Json& request) {
  const Json& t = requireArg(request, "target");
  if (!t.is_object()) throw AutomationError("\"target\" must be an object with id, path, name or component");
  // The flag may stand beside "target" or inside it; either one is enough.
  bool inactive = includeInactive(request) || (t.contains("include_inactive") && t["include_inactive"] == true);
  if (t.contains("id")) {
    // The parser stores non-negative whole numbers as unsigned, so -1 and 7.0 are both refused
    // here.
    if (!t["id"].is_number_unsigned()) throw AutomationError("target id must be a non-negative integer");
    Object* o = engine_.findById(t["id"].get<uint64_t>());
    if (auto* go = dynamic_cast<GameObject*>(o)) return *go;
    // The id of a component stands for the object that carries it. A null result from findById
    // fails both casts and reaches the error below.
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
    throw AutomationError("no live object with id " + std::to_string(t["id"].get<uint64_t>()));
  }
  if (t.contains("path")) {
    if (!t["path"].is_string()) throw AutomationError("target path must be a string");
    std::string path = t["path"].get<std::string>();
    if (GameObject* o = findByPath(engine_, path, inactive)) return *o;
    throw AutomationError("no " + std::string(inactive ? "" : "active ") + "object at path \"" + path + "\"");
  }
  if (t.contains("name")) {
    if (!t["name"].is_string()) throw AutomationError("target name must be a string");
    std::string name = t["name"].get<std::string>();
    if (GameObject* o = engine_.findByName(name, true)) return *o;
    throw AutomationError("no object named \"" + name + "\"");
  }
  if (t.contains("component")) {
    if (!t["component"].is_string()) throw AutomationError("target component must be a string");
    std::string cls = t["component"].get<std::string>();
    // The first object in scene order wins, and the class name must match exactly.
    for (GameObject* o : engine_.allSceneObjects(inactive))
      for (const auto& c : o->components())
        if (c->typeInfo().name == cls) return *o;
    throw AutomationError("no " + std::string(inactive ? "" : "active ") + "object carries a " + cls);
  }
  throw AutomationError("\"target\" needs one of id, path, name or component");
}

namespace {

// How deep the arrays and objects of a line go, counted on the raw text (brackets inside
// strings do not count), stopping as soon as `limit` is passed.
int nestingDepth(std::string_view line, int limit) {
  // For {"a":[1]} the depth goes 1, 2, 1, 0 and the result is 2. The result grows by one at a
  // time, so it never exceeds limit + 1.
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < line.size() && deepest <= limit; ++i) {
    const char c = line[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string. A backslash at the very
      // end just ends the loop.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      // Unmatched closing brackets can take the count below zero; the parser rejects such a line
      // at the first of them.
      --depth;
    }
  }
  return deepest;
}

}  // namespace

// Handler errors are answered, not passed on to the caller, as long as they derive from
// AutomationError or std::exception. What a handler did before it threw is not undone.
std::string AutomationServer::handleLine(const std::string& line) {
  Json answer;
  try {
    // Reading, copying and writing JSON all recurse once per level: a line nested a hundred
    // thousand levels deep would overflow the stack in whichever command touched it.
    if (nestingDepth(line, kMaxLineDepth) > kMaxLineDepth)
      throw AutomationError("the line nests arrays and objects more than " + std::to_string(kMaxLineDepth) +
                            " levels deep");
    Json request;
    try {
      request = Json::parse(line);
    } catch (const Json::parse_error& e) {
      // Rethrown as AutomationError so that the answer blames the line's syntax rather than a
      // failed command.
      throw AutomationError(std::string("the line is not valid JSON: ") + e.what());
    }
    if (!request.is_object()) throw AutomationError("a command must be a JSON object");
    std::string cmd = requireString(request, "cmd");
    auto it = commands_.find(cmd);
    if (it == commands_.end()) throw AutomationError("unknown command \"" + cmd + "\"");
    Json fields = it->second(request);
    answer = Json::object();
    answer["ok"] = true;
    // A handler that returns something other than an object still gets a plain {"ok": true}. A
    // returned field called "ok" would overwrite the one set above.
    if (fields.is_object())
      for (auto& [k, v] : fields.items()) answer[k] = v;
  } catch (const AutomationError& e) {
    answer = {{"ok", false}, {"error", e.what()}};
  } catch (const std::exception& e) {
    // Catches what the handlers did not check themselves, such as a JSON type error.
    answer = {{"ok", false}, {"error", std::string("the command failed: ") + e.what()}};
  }
  // An indent of -1 keeps the answer on one line, since line breaks inside strings are escaped.
  // Invalid UTF-8, for instance in an object name, is replaced; the default handling would throw
  // here, outside the try block.
  return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Most handlers capture this server, so the table must not be used after the server is gone.
void AutomationServer::registerCoreCommands() {
  addCommand("scene", [this](const Json&) {
    SceneManager& sm = engine_.scenes();
    Json loaded = Json::array();
    // A negative index means no scene is active, and "loaded" stays empty.
    if (sm.activeBuildIndex() >= 0) loaded.push_back(sm.activeBuildIndex());
    return Json{{"active", sm.activeBuildIndex()}, {"loaded", loaded}, {"loading", sm.isLoading()},
                {"progress", toJson(sm.loadProgress())}};
  });

  addCommand("load_scene", [this](const Json& r) {
    const Json& v = requireArg(r, "index");
    if (!v.is_number_integer()) throw AutomationError("argument \"index\" must be an integer");
    int index = intFromJson(v, "index");
    if (!engine_.scenes().hasScene(index)) throw AutomationError("scene " + std::to_string(index) + " is not in the scene list");
    engine_.scenes().loadScene(index);
    return Json::object();
  });

  // Runs the frames before answering. With the default dt, 50 frames hand the engine 50 * 0.02 = 1
  // second in total.
  addCommand("step", [this](const Json& r) {
    int frames = 1;
    if (r.contains("frames")) {
      // Numbers from 2^63 up turn negative when read as int64_t, so the lower bound refuses them
      // as well.
      if (!r["frames"].is_number_integer() || r["frames"].get<int64_t>() < 1 || r["frames"].get<int64_t>() > 1000000)
        throw AutomationError("argument \"frames\" must be an integer from 1 to 1000000");
      frames = r["frames"].get<int>();
    }
    double dt = 0.02;
    if (r.contains("dt")) {
      if (!r["dt"].is_number() || r["dt"].get<double>() < 0 || r["dt"].get<double>() > 10)
        throw AutomationError("argument \"dt\" must be a number of seconds from 0 to 10");
      dt = r["dt"].get<double>();
    }
    // The frame times `stats` reports; a long run keeps its most recent frames.
    constexpr size_t kKeptFrames = 1 << 18;
    // A quit request stops the run before the next frame, possibly before the first. The command
    // still succeeds, and "frame" in the answer shows how far it got.
    for (int i = 0; i < frames && !engine_.quitRequested(); ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      engine_.step(dt);
      // At 262144 entries the oldest 131072 go in one block, so the costly shift of the vector
      // happens rarely instead of on every frame.
      if (frameMs_.size() >= kKeptFrames) frameMs_.erase(frameMs_.begin(), frameMs_.begin() + kKeptFrames / 2);
      frameMs_.push_back(std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const TimeState& t = engine_.time();
    return Json{{"frame", t.frameCount},
                {"time", t.timeSeconds},
                {"unscaled_time", t.unscaledTimeSeconds},
                {"time_scale", toJson(t.timeScale)},
                {"scene", engine_.scenes().activeBuildIndex()}};
  });

  addCommand("stats", [this](const Json& r) {
    bool clear = false;
    if (r.contains("clear")) {
      if (!r["clear"].is_boolean()) throw AutomationError("argument \"clear\" must be true or false");
      clear = r["clear"].get<bool>();
    }
    // Sorts a copy: frameMs_ must stay in time order, because "step" trims the oldest entries from
    // its front.
    std::vector<float> sorted = frameMs_;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest time at least this fraction of the frames do not exceed.
    auto rank = [&](double p) -> Json {
      if (sorted.empty()) return nullptr;
      // With 150 frames, 0.99 * 150 = 148.5 rounds up to rank 149, which is index 148. The clamp
      // keeps the rank within 1 and the frame count whatever the rounding does.
      const size_t k = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
      return toJson(sorted[std::clamp<size_t>(k, 1, sorted.size()) - 1]);
    };
    // The median is the lower of the two middle values: 4 frames give index (4 - 1) / 2 = 1. The
    // empty test has to come first, as size() - 1 would wrap around at zero.
    Json a = {{"frames", sorted.size()},
              {"median_ms", sorted.empty() ? Json(nullptr) : toJson(sorted[(sorted.size() - 1) / 2])},
              {"p99_ms", rank(0.99)},
              {"max_ms", sorted.empty() ? Json(nullptr) : toJson(sorted.back())},
              {"scale", nullptr}};
    for (const StatsSource& source : statsSources_) source(a);
    // Cleared last, so the answer still covers the frames being dropped.
    if (clear) frameMs_.clear();
    return a;
  });

  // Uses the first selector present, in the order path, name, component, tag. Finding nothing
  // gives an empty list, not an error as in resolveTarget.
  addCommand("find", [this](const Json& r) {
    bool inactive = includeInactive(r);
    Json list = Json::array();
    auto add = [&](GameObject& o) { list.push_back(objectSummary(o)); };
    if (r.contains("path")) {
      // A path yields at most one object, even if several share it; the other selectors list every
      // match.
      if (GameObject* o = findByPath(engine_, requireString(r, "path"), inactive)) add(*o);
    } else if (r.contains("name")) {
      std::string n = requireString(r, "name");
      for (GameObject* o : engine_.allSceneObjects(inactive))
        if (o->name() == n) add(*o);
    } else if (r.contains("component")) {
      std::string cls = requireString(r, "component");
      for (GameObject* o : engine_.allSceneObjects(inactive))
        for (const auto& c : o->components())
          if (c->typeInfo().name == cls) {
            add(*o);
            // Keeps an object with two components of this class from being listed twice.
            break;
          }
    } else if (r.contains("tag")) {
      std::string tag = requireString(r, "tag");
      for (GameObject* o : engine_.allSceneObjects(inactive))
        if (o->tag() == tag) add(*o);
    } else {
      throw AutomationError("find needs one of path, name, component or tag");
    }
    return Json{{"objects", list}};
  });

  addCommand("object", [this](const Json& r) {
    GameObject& o = resolveTarget(r);
    Json children = Json::array();
    for (GameObject* c : o.children()) children.push_back(c->name());
    Json comps = Json::array();
    for (const auto& c : o.components()) comps.push_back(c->typeInfo().name);
    Json a = {{"id", o.id()},          {"name", o.name()},         {"path", o.path()},
              {"tag", o.tag()},        {"active_self", o.activeSelf()}, {"active", o.activeInHierarchy()},
              {"children", children},  {"components", comps},
              {"position", toJson(o.transform().position())}, {"euler", toJson(o.transform().eulerAngles())}};
    for (auto& extra : objectDescribers()) {
      // Held in a variable because items() only refers to the JSON value; a temporary would be
      // gone before the loop reads it.
      Json more = extra(o);
      // A describer may replace a core field or one from an earlier describer by using the same
      // key.
      for (auto& [k, v] : more.items()) a[k] = v;
    }
    return a;
  });

  addCommand("inspect", [this](const Json& r) {
    GameObject& o = resolveTarget(r);
    // Without "component", a target given by class inspects that class; else the first behaviour.
    std::string want = r.contains("component") ? requireString(r, "component") : std::string();
    // Relies on resolveTarget having run first: [] on a const JSON object requires the key to
    // exist.
    if (want.empty() && r["target"].is_object() && r["target"].contains("component") && r["target"]["component"].is_string())
      want = r["target"]["component"].get<std::string>();
    for (const auto& c : o.components()) {
      if (!want.empty() && c->typeInfo().name != want) continue;
      // Components that are not behaviours are skipped only when no class was asked for; naming
      // the class still reaches them.
      if (want.empty() && !c->isBehaviour()) continue;
      return Json{{"component", c->typeInfo().name}, {"fields", c->typeInfo().fieldsJson(*c)}};
    }
    if (want.empty()) throw AutomationError("\"" + o.path() + "\" has no components to inspect");
    throw AutomationError("\"" + o.path() + "\" has no " + want);
  });

  // Needs no object and no engine, only the class name in the type registry.
  addCommand("inspect_static", [](const Json& r) {
    std::string cls = requireString(r, "class");
    const TypeInfo* t = TypeRegistry::instance().find(cls);
    if (!t) throw AutomationError("no class named \"" + cls + "\" is registered");
    return Json{{"fields", t->staticsJson()}};
  });

  addCommand("send", [this](const Json& r) {
    GameObject& o = resolveTarget(r);
    std::string method = requireString(r, "method");
    MessageArg arg;
    // Leaving "arg" out and sending null both result in a default MessageArg.
    if (r.contains("arg")) arg = messageArgFromJson(r["arg"]);
    int n = o.sendMessage(method, arg);
    if (n == 0) throw AutomationError("no component of \"" + o.path() + "\" answers " + method + " with that argument");
    return Json{{"handled", n}};
  });

  addCommand("set_transform", [this](const Json& r) {
    GameObject& o = resolveTarget(r);
    auto vec = [](const Json& v, const char* name) {
      // The size is checked before the elements are read, so a shorter array is refused without
      // indexing past its end.
      if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        throw AutomationError(std::string("argument \"") + name + "\" must be [x, y, z]");
      return Vec3(floatFromJson(v[0], name), floatFromJson(v[1], name), floatFromJson(v[2], name));
    };
    if (r.contains("position")) o.transform().setPosition(vec(r["position"], "position"));
    if (r.contains("euler")) o.transform().setEulerAngles(vec(r["euler"], "euler"));
    // Reads the values back from the transform instead of echoing the request. With neither
    // argument the command only reports them.
    return Json{{"position", toJson(o.transform().position())}, {"euler", toJson(o.transform().eulerAngles())}};
  });

  addCommand("log", [](const Json& r) {
    Json lines = Json::array();
    for (const LogLine& l : Log::captured()) lines.push_back({{"level", logLevelName(l.level)}, {"text", l.text}});
    // The lines were copied above, so the answer still holds what is cleared here. Anything but
    // true leaves the log alone.
    if (r.contains("clear") && r["clear"] == true) Log::clearCaptured();
    return Json{{"lines", lines}};
  });

  addCommand("quit", [this](const Json&) {
    // Sets the server's own flag as well as the engine's. The handler returns normally, so the
    // quit command still gets its answer.
    quit_ = true;
    engine_.requestQuit();
    return Json::object();
  });
}

MessageArg messageArgFromJson(const Json& v) {
  if (v.is_null()) return {};
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>();
  // Must come before is_number, which is true for whole numbers too: 3 is sent as an int, 3.0 as a
  // float.
  if (v.is_number_integer()) return intFromJson(v, "arg");
  if (v.is_number()) return floatFromJson(v, "arg");
  throw AutomationError("argument \"arg\" must be a string, number or bool");
}

// One list for the whole process, shared by all servers. Being a local static, it is built on
// first use, so code that runs during static initialisation can already add to it.
std::vector<ObjectDescriber>& objectDescribers() {
  static std::vector<ObjectDescriber> d;
  return d;
}

}  // namespace engine

/*
 * The untemplated half of widget events: checking a binding, running it and writing it as JSON.
 * Bindings name their handler, which is looked up in the target class's table both when bound and
 * at each run. Failures while running are logged here and do not reach the event's loop, so the
 * next listener gets its turn.
 */
#include "platform/ui/ui_event.h"

#include <stdexcept>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect_json.h"

namespace engine {
namespace detail {

void checkBindable(const Component& target, std::string_view method, std::string_view what) {
  if (target.typeInfo().findHandler(method)) return;
  throw std::invalid_argument(std::string(what) + ": " + target.typeInfo().name + " on '" + target.gameObject().path() +
                              "' has no handler named '" + std::string(method) + "'");
}

void invokeBinding(const UiBinding& b, const MessageArg& eventValue) {
  Component* target = b.target.get();
  if (!target) {
    // The class name comes from the copy made at bind time, as the target can no longer be asked.
    Log::warning("widget event: the " + b.targetClass + " bound to '" + b.method + "' no longer exists; skipped");
    return;
  }
  const MessageHandler* h = target->typeInfo().findHandler(b.method);
  if (!h) return;  // checked at bind time; only a class that changed its table gets here
  // The binding's own argument wins: one bound with 3 gets 3 even when a slider reports 0.5, and
  // one bound with none gets 0.5.
  const MessageArg& arg = std::holds_alternative<std::monostate>(b.arg) ? eventValue : b.arg;
  try {
    // A false result means the handler did not accept this type of argument.
    if (!(*h)(*target, arg))
      Log::error("widget event: " + b.targetClass + "." + b.method + " on '" + target->gameObject().path() +
                 "' cannot take the argument " + describeArg(arg));
  } catch (const std::exception& e) {
    Log::error("widget event: " + b.targetClass + "." + b.method + " on '" + target->gameObject().path() +
               "' failed: " + e.what());
  }
}

void runGuardedCallback(const std::function<void()>& fn, const char* what) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::error(std::string(what) + " failed: " + e.what());
  }
}

Json bindingJson(const UiBinding& b) {
  Json j;
  // The class is written separately, so it can still be read once the target is gone.
  j["target"] = objectRefJson(b.target.get());
  j["class"] = b.targetClass;
  j["method"] = b.method;
  struct V {
    // A binding without its own argument shows as JSON null.
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(const std::string& s) const { return s; }
    Json operator()(int i) const { return i; }
    Json operator()(float f) const { return engine::toJson(f); }
    Json operator()(bool v) const { return v; }
  };
  j["arg"] = std::visit(V{}, b.arg);
  return j;
}

}  // namespace detail

void writeJson(Json& out, const UiBinding& b) { out = detail::bindingJson(b); }

}  // namespace engine

#pragma once
// The listeners of a widget event (a button's click, a slider's value change).
//
// Two kinds, called in this order on invoke():
//   bindings   (target component, handler name, optional argument), set up by scene builders.
//              They go through the target class's handler table, the same one named messages
//              use, and are checked when made: a name the class does not answer throws, so a
//              typo in a scene builder fails when the scene is built, not when someone clicks.
//              With no argument of its own, a binding on an event that carries a value (the
//              slider's float) passes that value on; a handler without a parameter ignores it.
//   callbacks  std::function listeners added by code at run time, removed by token.
// A listener that throws is logged and the others still run. A binding whose target has been
// destroyed is skipped with a warning.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/message.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace engine {

class Component;

struct UiBinding {
  Handle<Component> target;
  std::string method;
  MessageArg arg;
  std::string targetClass;  // for messages once the target is gone
};

// Shown by the inspector as {target, method, arg}; a widget's event field is its bindings.
void writeJson(Json& out, const UiBinding& b);

namespace detail {
// Throws std::invalid_argument naming `what` when target's class has no handler `method`.
void checkBindable(const Component& target, std::string_view method, std::string_view what);
void invokeBinding(const UiBinding& b, const MessageArg& eventValue);
void runGuardedCallback(const std::function<void()>& fn, const char* what);
Json bindingJson(const UiBinding& b);
}  // namespace detail

template <class... A>
class UiEvent {
  static_assert(sizeof...(A) <= 1, "widget events carry no value or one");

 public:
  using Callback = std::function<void(A...)>;

  // Returns a token for removeListener.
  int addListener(Callback cb) {
    callbacks_.push_back({nextToken_, std::move(cb)});
    return nextToken_++;
  }
  void removeListener(int token) {
    std::erase_if(callbacks_, [token](const auto& c) { return c.first == token; });
  }
  // Removes the run-time callbacks only; the bindings a scene builder made stay.
  void removeAllListeners() { callbacks_.clear(); }

  // Throws std::invalid_argument when the target's class has no handler of that name.
  void bind(Component& target, std::string method, MessageArg arg = {}) {
    detail::checkBindable(target, method, "widget event");
    bindings_.push_back(UiBinding{Handle<Component>(target), std::move(method), std::move(arg), {}});
    bindings_.back().targetClass = target.typeInfo().name;
  }
  void clearBindings() { bindings_.clear(); }

  size_t bindingCount() const { return bindings_.size(); }
  size_t callbackCount() const { return callbacks_.size(); }
  const std::vector<UiBinding>& bindings() const { return bindings_; }

  void invoke(A... args) {
    // Copies: a listener may add or remove listeners, or destroy the widget.
    const auto bindings = bindings_;
    const auto callbacks = callbacks_;
    MessageArg value;
    if constexpr (sizeof...(A) == 1) value = MessageArg(args...);
    for (const UiBinding& b : bindings) detail::invokeBinding(b, value);
    for (const auto& c : callbacks) detail::runGuardedCallback([&] { c.second(args...); }, "widget event listener");
  }

 private:
  std::vector<UiBinding> bindings_;
  std::vector<std::pair<int, Callback>> callbacks_;
  int nextToken_ = 1;
};

}  // namespace engine

// Automation commands that act through the UI event system and the input model.
#include "platform/automation/automation_server.h"
#include "platform/core/engine.h"
#include "platform/core/reflect_json.h"
#include "platform/input/clipboard.h"
#include "platform/input/input_system.h"
#include "platform/ui/ui_inspect.h"
#include "platform/ui/ui_system.h"

namespace engine {

// Registers automation commands that drive the UI and read it back. Each handler checks its
// arguments, passes the work to an engine system and returns only its own answer fields. A click
// goes straight to the UI system and can report why it failed, while pointer and key events go
// through the input system.
void registerUiCommands(AutomationServer& server) {
  // The handlers outlive this call; capturing this reference is valid because it names the engine
  // itself, not a local copy.
  Engine& e = server.engine();
  // Appends on each call, so registering twice would list the describer twice.
  objectDescribers().push_back(describeUiWidget);

  server.addCommand("click", [&server, &e](const Json& r) {
    GameObject& o = server.resolveTarget(r);
    ClickResult res = e.system<UiSystem>().click(o);
    if (!res) throw AutomationError(res.error);
    return Json::object();
  });

  server.addCommand("pointer", [&e](const Json& r) {
    // All three arguments are checked before anything is queued, so a refused request leaves no
    // input behind.
    float x = requireFloat(r, "x");
    float y = requireFloat(r, "y");
    std::string action = requireString(r, "action");
    PointerAction a;
    if (action == "down") a = PointerAction::Down;
    else if (action == "move") a = PointerAction::Move;
    else if (action == "up") a = PointerAction::Up;
    else throw AutomationError("action must be down, move or up, not \"" + action + "\"");
    e.system<InputSystem>().queuePointer(a, {x, y});
    return Json::object();
  });

  server.addCommand("key", [&e](const Json& r) {
    std::string key = requireString(r, "key");
    std::string action = requireString(r, "action");
    InputSystem& in = e.system<InputSystem>();
    // Set on every path that reaches the test below, since an unknown action throws.
    bool ok;
    if (action == "press") ok = in.queueKey(key, true);
    else if (action == "release") ok = in.queueKey(key, false);
    else if (action == "tap") ok = in.queueKeyTap(key);
    else throw AutomationError("action must be press, release or tap, not \"" + action + "\"");
    if (!ok) throw AutomationError("unknown key \"" + key + "\"");
    return Json::object();
  });

  // The clipboard a paste reads (the window's while one is open): "text" sets it first.
  server.addCommand("clipboard", [](const Json& r) {
    // Presence decides, not content: an empty "text" is still passed to the clipboard.
    if (r.contains("text")) Clipboard::setText(requireString(r, "text"));
    return Json{{"text", Clipboard::text()}};
  });

  server.addCommand("texts", [&e](const Json& r) {
    return Json{{"texts", listUiTexts(e, AutomationServer::includeInactive(r))}};
  });
}

}  // namespace engine

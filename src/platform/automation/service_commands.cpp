// Automation commands for the preference store, the host bridge, the web client and the clock.
#include "platform/automation/automation_server.h"
#include "platform/core/engine.h"
#include "platform/core/reflect_json.h"
#include "platform/host/host_bridge.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/prefs_system.h"
#include "platform/time/date_time.h"
#include "platform/time/device_clock.h"
#include "platform/web/web_client.h"

namespace engine {

// The handlers hold the engine by reference, so it must outlive the server. Each looks its system
// up again on every call instead of keeping a pointer to it.
void registerServiceCommands(AutomationServer& server) {
  Engine& e = server.engine();

  server.addCommand("prefs", [&e](const Json&) { return Json{{"prefs", e.system<PrefsSystem>().store().toJson()}}; });

  server.addCommand("prefs_set", [&e](const Json& r) {
    std::string key = requireString(r, "key");
    std::string type = requireString(r, "type");
    const Json& v = requireArg(r, "value");
    PrefsStore& store = e.system<PrefsSystem>().store();
    if (type == "int") {
      int value = 0;
      // The range error is caught and reworded, so the client reads about the preference instead
      // of an argument called "value".
      try {
        value = intFromJson(v, "value");
      } catch (const AutomationError&) {
        throw AutomationError("an int preference needs a whole number in the 32-bit range");
      }
      store.setInt(key, value);
    } else if (type == "float") {
      // The stored type follows "type", not the JSON form of the value: 3 is accepted here and
      // stored as a float, while "int" refuses 3.0.
      if (!v.is_number()) throw AutomationError("a float preference needs a number");
      store.setFloat(key, floatFromJson(v, "value"));
    } else if (type == "string") {
      if (!v.is_string()) throw AutomationError("a string preference needs a string");
      store.setString(key, v.get<std::string>());
    } else {
      throw AutomationError("type must be int, float or string, not \"" + type + "\"");
    }
    return Json::object();
  });

  server.addCommand("host_mode", [&e](const Json& r) {
    std::string mode = requireString(r, "mode");
    if (!e.system<HostBridge>().setMode(mode)) {
      std::string known;
      // The separator is added only once the list has an entry, so two names join as "a, b" with
      // no stray comma.
      for (auto& n : HostBridge::modeNames()) known += (known.empty() ? "" : ", ") + n;
      throw AutomationError("unknown host mode \"" + mode + "\" (known: " + known + ")");
    }
    // Reads the mode back from the bridge instead of echoing the request.
    return Json{{"mode", std::string(e.system<HostBridge>().modeName())}};
  });

  server.addCommand("host_calls", [&e](const Json&) {
    Json calls = Json::array();
    for (const HostCallRecord& rec : e.system<HostBridge>().callsSince())
      calls.push_back({{"method", rec.call.method}, {"args", rec.call.args}, {"reached", rec.reached}});
    return Json{{"calls", calls}};
  });

  server.addCommand("host_send", [&e](const Json& r) {
    std::string object = requireString(r, "object");
    std::string method = requireString(r, "method");
    MessageArg arg;
    // Leaving "arg" out and passing null come to the same empty argument.
    if (r.contains("arg")) arg = messageArgFromJson(r["arg"]);
    // The answer carries no result of the delivery, unlike "send", which fails when no component
    // handles the message.
    e.system<HostBridge>().sendToGame(object, method, arg);
    return Json::object();
  });

  server.addCommand("web_mode", [&e](const Json& r) {
    std::string mode = requireString(r, "mode");
    auto m = parseWebMode(mode);
    // The mode is checked before the client is touched, so a bad name leaves the current mode in
    // place.
    if (!m) throw AutomationError("web mode must be live, canned or offline, not \"" + mode + "\"");
    e.system<WebClient>().setMode(*m);
    return Json{{"mode", webModeName(*m)}};
  });

  server.addCommand("web_reply", [&e](const Json& r) {
    std::string path = requireString(r, "path");
    CannedReply reply;
    // A reply is either an error or a response: when "error" is given, "status" and "body" are not
    // looked at.
    if (r.contains("error")) {
      reply.error = requireString(r, "error");
      if (reply.error.empty()) throw AutomationError("\"error\" must not be empty");
    } else {
      // Without "status" or "body" the defaults of CannedReply stand.
      if (r.contains("status")) {
        if (!r["status"].is_number_integer()) throw AutomationError("argument \"status\" must be an integer");
        reply.status = intFromJson(r["status"], "status");
      }
      if (r.contains("body")) {
        // A string is used as the raw body, without quotes. Other JSON is written out as compact
        // text, so an object can be given directly instead of as an escaped string.
        if (r["body"].is_string()) reply.body = r["body"].get<std::string>();
        else reply.body = r["body"].dump();
      }
    }
    e.system<WebClient>().queueCannedReply(path, std::move(reply));
    return Json::object();
  });

  server.addCommand("web_requests", [&e](const Json&) {
    Json list = Json::array();
    for (const WebRequestRecord& rec : e.system<WebClient>().requestsSince())
      list.push_back({{"method", rec.method}, {"url", rec.url}});
    return Json{{"requests", list}};
  });

  server.addCommand("clock_set", [&e](const Json& r) {
    std::string local = requireString(r, "local");
    std::string text = local;
    // YYYY-MM-DD fills indexes 0 to 9, so index 10 holds the separator. Only the copy is changed,
    // which lets the error below quote the text as it was sent.
    if (text.size() > 10 && text[10] == 'T') text[10] = ' ';
    auto when = DateTime::parse(text);
    if (!when) throw AutomationError("\"local\" must be YYYY-MM-DDTHH:MM:SS, not \"" + local + "\"");
    int offset = 0;
    if (r.contains("utc_offset_minutes")) {
      const Json& v = r["utc_offset_minutes"];
      // The limit is 18 * 60 = 1080 minutes either way. Unsigned values are compared as unsigned,
      // so a huge one cannot wrap to a negative number that looks acceptable.
      bool fits = v.is_number_integer() && (v.is_number_unsigned() ? v.get<uint64_t>() <= 18 * 60
                                                                   : v.get<int64_t>() >= -18 * 60 && v.get<int64_t>() <= 18 * 60);
      if (!fits) throw AutomationError("\"utc_offset_minutes\" must be a whole number of minutes within ±18 hours");
      offset = static_cast<int>(v.get<int64_t>());
    }
    // Both values have been checked by now, so a refused request leaves the clock as it was.
    e.system<DeviceClock>().set(*when, offset);
    return Json{{"local", e.system<DeviceClock>().now().formatIso()}, {"utc_offset_minutes", offset}};
  });
}

}  // namespace engine

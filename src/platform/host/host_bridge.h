#pragma once
// The bridge between the game and its host application, both ways:
//
//   game -> host   call(method, args): asks the host to run a method by name with string
//                  arguments. Returns whether a host took it. Every failure (no host, no such
//                  method, an exception inside the host) is dropped silently: no log line, no
//                  retry, no exception to the caller.
//   host -> game   sendToGame(objectName, method, arg): a named message for the first active
//                  scene object of that name, queued and delivered between frames (step 1 of
//                  the next frame), the way the phone's activity answers.
//
// Hosts: "absent" (the default; every call fails), "scripted" (records calls for tests and the
// automation interface). Further hosts register a mode name with registerMode() from their own
// file, so this one never has to know them: the desktop host registers "desktop", an Android
// host would register one that speaks JNI.
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/message.h"
#include "platform/core/reflect.h"
#include "platform/host/host.h"

namespace engine {

class ScriptedHost;

// A call as the bridge saw it, for the automation interface.
struct HostCallRecord {
  HostCall call;
  bool reached = false;
};

class HostBridge : public EngineSystem {
 public:
  using HostFactory = std::function<std::unique_ptr<Host>(Engine&)>;

  explicit HostBridge(Engine& engine);
  ~HostBridge() override;

  // The current engine's bridge (created on first use, with the absent host).
  static HostBridge& current();
  // current().call(...), or false when no engine runs.
  static bool callHost(const std::string& method, const std::vector<std::string>& args = {});

  bool call(const std::string& method, const std::vector<std::string>& args = {});
  void sendToGame(std::string objectName, std::string method, MessageArg arg = {});

  // Replaces the host; nullptr puts the absent host back.
  void setHost(std::unique_ptr<Host> host);
  Host& host() const { return *host_; }
  std::string_view modeName() const { return host_->modeName(); }
  // The current host when it is the scripted one, else nullptr.
  ScriptedHost* scripted() const;

  // Switches to the host of that mode name: "absent", "scripted" or a registered one. False
  // (and the host unchanged) for a name nobody registered.
  bool setMode(std::string_view name);
  // Makes a mode name known to every bridge. A later registration of the same name replaces
  // the earlier one; "absent" and "scripted" cannot be replaced.
  static void registerMode(std::string name, HostFactory factory);
  // Every mode name setMode() accepts, sorted.
  static std::vector<std::string> modeNames();

  // Every call made through the bridge since the last callsSince(), whichever host answered,
  // oldest first. Keeps at most the latest kMaxRecords between reads.
  std::vector<HostCallRecord> callsSince();
  static constexpr size_t kMaxRecords = 1000;

  void beginFrame() override;
  void sceneObjectsUnloaded(int buildIndex) override;
  // Early in step 1, so a host's own per-frame work precedes input polling by later systems.
  int order() const override { return -50; }

 private:
  Engine& engine_;
  std::unique_ptr<Host> host_;
  std::vector<HostCallRecord> records_;
};

}  // namespace engine

#pragma once
// The host application the game runs inside: on a phone the Android activity that shows the
// adverts and the agreement pages; here one of the hosts below. The game only ever talks to it
// through the HostBridge (host_bridge.h).
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One call from the game to the host: a method name and its string arguments.
struct HostCall {
  std::string method;
  std::vector<std::string> args;
  bool operator==(const HostCall&) const = default;
};

class Host {
 public:
  virtual ~Host() = default;
  // The name the bridge's setMode() and the automation `host_mode` know it by.
  virtual std::string_view modeName() const = 0;
  // Runs the call. Returns false when it reached no host (nothing there, no such method). A
  // host may also throw; the bridge catches it and counts the call as not reached.
  virtual bool call(const HostCall& call) = 0;
  // Once a frame, in step 1, before queued host messages are delivered: a host that shows
  // things of its own (the desktop host's overlays) does its per-frame work here.
  virtual void beginFrame() {}
  // After a scene's objects have been destroyed, before the next scene is built.
  virtual void sceneObjectsUnloaded(int buildIndex) { (void)buildIndex; }
};

}  // namespace engine

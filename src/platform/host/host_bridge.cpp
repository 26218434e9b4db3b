/*
 * Passes named calls from the game to whichever host is installed and queues the host's answers
 * back as engine messages. A call runs at once inside the host and is recorded whether or not it
 * was reached, while an answer only joins the engine's message queue. The constructor and setHost
 * both fall back to AbsentHost, so host_ is never null and the other methods use it unchecked.
 * Registered modes live in one map shared by all bridges, which setMode consults after the three
 * built-in names.
 */
#include "platform/core/engine.h"
#include "platform/host/host_bridge.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/engine.h"
#include "platform/host/absent_host.h"
#include "platform/host/desktop_host.h"
#include "platform/host/scripted_host.h"

namespace engine {
namespace {

// The function-local static is built on first use, so a registration made during static
// initialisation of another file finds a live map. std::less<> allows lookup by string_view
// without building a string.
std::map<std::string, HostBridge::HostFactory, std::less<>>& registeredModes() {
  static std::map<std::string, HostBridge::HostFactory, std::less<>> modes;
  return modes;
}

}  // namespace

HostBridge::HostBridge(Engine& engine) : engine_(engine), host_(std::make_unique<AbsentHost>()) {}

HostBridge::~HostBridge() = default;

HostBridge& HostBridge::current() { return Engine::current().system<HostBridge>(); }

bool HostBridge::callHost(const std::string& method, const std::vector<std::string>& args) {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<HostBridge>().call(method, args) : false;
}

bool HostBridge::call(const std::string& method, const std::vector<std::string>& args) {
  HostCallRecord record{{method, args}, false};
  try {
    record.reached = host_->call(record.call);
  } catch (...) {
    // A host-side failure is the host's affair; the game carries on as if nobody answered.
    record.reached = false;
  }
  const bool reached = record.reached;
  // When full, one record goes for each one added: call 1001 since the last read pushes out call
  // 1.
  if (records_.size() >= kMaxRecords) records_.erase(records_.begin());
  records_.push_back(std::move(record));
  return reached;
}

void HostBridge::sendToGame(std::string objectName, std::string method, MessageArg arg) {
  engine_.queueMessage(std::move(objectName), std::move(method), std::move(arg));
}

void HostBridge::setHost(std::unique_ptr<Host> host) {
  host_ = host ? std::move(host) : std::make_unique<AbsentHost>();
}

ScriptedHost* HostBridge::scripted() const { return dynamic_cast<ScriptedHost*>(host_.get()); }

bool HostBridge::setMode(std::string_view name) {
  if (name == "absent") {
    setHost(std::make_unique<AbsentHost>());
    return true;
  }
  if (name == "scripted") {
    setHost(std::make_unique<ScriptedHost>());
    return true;
  }
  if (name == "desktop") {
    setHost(std::make_unique<DesktopHost>(engine_));
    return true;
  }
  auto& modes = registeredModes();
  auto it = modes.find(name);
  if (it == modes.end() || !it->second) return false;
  // The new host is built in full before the old one is replaced, so a factory that throws or
  // returns null leaves the current host running.
  std::unique_ptr<Host> host;
  try {
    host = it->second(engine_);
  } catch (...) {
    return false;
  }
  if (!host) return false;
  setHost(std::move(host));
  return true;
}

void HostBridge::registerMode(std::string name, HostFactory factory) {
  // setMode tests these names before it looks in the map, so an entry for one would never be
  // reached and modeNames would list it twice.
  if (name == "absent" || name == "scripted" || name == "desktop") return;
  registeredModes()[std::move(name)] = std::move(factory);
}

std::vector<std::string> HostBridge::modeNames() {
  std::vector<std::string> out{"absent", "desktop", "scripted"};
  for (const auto& [name, factory] : registeredModes()) out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<HostCallRecord> HostBridge::callsSince() { return std::exchange(records_, {}); }

void HostBridge::sceneObjectsUnloaded(int buildIndex) {
  try {
    host_->sceneObjectsUnloaded(buildIndex);
  } catch (...) {
  }
}

void HostBridge::beginFrame() {
  try {
    host_->beginFrame();
  } catch (...) {
  }
}

}  // namespace engine

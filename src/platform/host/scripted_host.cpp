#include "platform/host/scripted_host.h"

#include <utility>

namespace engine {

bool ScriptedHost::call(const HostCall& call) {
  // Automation reads the bridge's own records; this list is for tests that take it. Keep a long
  // run that never takes it from growing without bound.
  if (calls_.size() >= kMaxCalls) calls_.erase(calls_.begin(), calls_.begin() + kMaxCalls / 2);
  calls_.push_back(call);
  return true;
}

std::vector<HostCall> ScriptedHost::takeCalls() { return std::exchange(calls_, {}); }

}  // namespace engine

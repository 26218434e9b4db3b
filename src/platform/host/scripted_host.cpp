#include "platform/host/scripted_host.h"

#include <utility>

namespace engine {

bool ScriptedHost::call(const HostCall& call) {
  calls_.push_back(call);
  return true;
}

std::vector<HostCall> ScriptedHost::takeCalls() { return std::exchange(calls_, {}); }

}  // namespace engine

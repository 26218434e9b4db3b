#pragma once
// A host that only records what it was asked. Tests and the automation interface read the
// calls with takeCalls() and answer, when they want to, with HostBridge::sendToGame, the way
// the phone's activity would answer by named message.
#include <cstddef>
#include <vector>

#include "platform/host/host.h"

namespace engine {

class ScriptedHost final : public Host {
 public:
  std::string_view modeName() const override { return "scripted"; }
  // Records the call and reports it reached.
  bool call(const HostCall& call) override;

  // The calls recorded since the last takeCalls(), oldest first; the record is then empty.
  std::vector<HostCall> takeCalls();
  static constexpr size_t kMaxCalls = 10000;
  // The same without clearing.
  const std::vector<HostCall>& calls() const { return calls_; }

 private:
  std::vector<HostCall> calls_;
};

}  // namespace engine

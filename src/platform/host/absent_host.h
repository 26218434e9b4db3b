#pragma once
// No host at all: every call fails, silently, as it would on a device where the activity is
// missing. The bridge's default.
#include "platform/host/host.h"

namespace engine {

class AbsentHost final : public Host {
 public:
  std::string_view modeName() const override { return "absent"; }
  bool call(const HostCall&) override { return false; }
};

}  // namespace engine

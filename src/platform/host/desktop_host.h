#pragma once
// The host of the desktop build: it stands where the phone's host application would, answering
// the game's calls as that host does. Adverts are not shown yet; a placement is reported as
// watched and closed on the next frame, so rewarded flows work on desktop. The pages (agreement,
// policy, more games, account deletion) are acknowledged in the log.
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace engine {

class Engine;

class DesktopHost final : public Host {
 public:
  explicit DesktopHost(Engine& engine) : engine_(engine) {}
  std::string_view modeName() const override { return "desktop"; }
  bool call(const HostCall& call) override;
  void beginFrame() override;

 private:
  struct Reply {
    std::string object, method, arg;
  };
  Engine& engine_;
  std::vector<Reply> pending_;  // sent at the start of the next frame
};

}  // namespace engine

#pragma once
// The display requests of one engine: the screen resolution and the graphics quality level.
// Headless they are only recorded; the desktop window installs listeners that apply them.
#include <functional>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {

class DisplaySystem final : public EngineSystem {
 public:
  explicit DisplaySystem(Engine&) {}

  struct Resolution {
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
  };
  const Resolution& resolution() const { return resolution_; }
  // Records the request and tells the window (if one listens). Sizes below 1 are refused.
  bool requestResolution(int width, int height, bool fullScreen);
  // The window reports its real size here (after a resize, or when the request was adjusted).
  void windowResized(int width, int height, bool fullScreen);
  int resolutionRequests() const { return requests_; }

  int qualityLevel() const { return quality_; }
  void setQualityLevel(int level, bool applyExpensiveChanges);

  std::function<void(const Resolution&)> onResolutionRequest;
  std::function<void(int level, bool applyExpensiveChanges)> onQualityChange;

 private:
  Resolution resolution_;
  int requests_ = 0;
  int quality_ = 2;
};

}  // namespace engine

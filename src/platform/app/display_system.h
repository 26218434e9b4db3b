#pragma once
// The display requests of one engine: the screen resolution and the graphics quality level.
// Headless they are only recorded. The desktop window takes resolution requests through
// onResolutionRequest; the renderer reads the quality level every frame.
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
  void setQualityLevel(int level) { quality_ = level; }

  std::function<void(const Resolution&)> onResolutionRequest;

 private:
  Resolution resolution_;
  int requests_ = 0;
  int quality_ = 2;
};

}  // namespace engine

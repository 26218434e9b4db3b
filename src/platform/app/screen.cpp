#include "platform/app/screen.h"

#include "platform/app/display_system.h"
#include "platform/core/engine.h"
#include "platform/engine.h"

namespace engine {
namespace {
DisplaySystem& display() { return Engine::current().system<DisplaySystem>(); }
}  // namespace

void Screen::setResolution(int width, int height, bool fullScreen) { display().requestResolution(width, height, fullScreen); }
int Screen::width() { return display().resolution().width; }
int Screen::height() { return display().resolution().height; }
bool Screen::fullScreen() { return display().resolution().fullScreen; }
float Screen::aspect() {
  const auto& r = display().resolution();
  // The casts keep the fraction: 1280 / 720 in integers would be 1. The height is at least 1,
  // since DisplaySystem ignores smaller sizes.
  return static_cast<float>(r.width) / static_cast<float>(r.height);
}

int QualitySettings::qualityLevel() { return display().qualityLevel(); }
// The renderer reads the level every frame, so no change is more expensive than another.
void QualitySettings::setQualityLevel(int level, bool /*applyExpensiveChanges*/) { display().setQualityLevel(level); }

}  // namespace engine

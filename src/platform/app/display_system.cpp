/*
 * Keeps the latest valid resolution from two sources: requests, which are also counted and passed
 * to a callback, and window resizes, which only update the record.
 */
#include "platform/app/display_system.h"

#include "platform/core/log.h"

namespace engine {

bool DisplaySystem::requestResolution(int width, int height, bool fullScreen) {
  if (width < 1 || height < 1) {
    Log::warning("screen resolution " + std::to_string(width) + "x" + std::to_string(height) + " refused");
    return false;
  }
  // Stored and counted before the callback runs, so a handler reading this object finds the new
  // size.
  resolution_ = {width, height, fullScreen};
  ++requests_;
  if (onResolutionRequest) onResolutionRequest(resolution_);
  return true;
}

void DisplaySystem::windowResized(int width, int height, bool fullScreen) {
  if (width >= 1 && height >= 1) resolution_ = {width, height, fullScreen};
}

}  // namespace engine

#pragma once
// Window coordinates to canvas units. SDL reports the mouse in window points and touches in
// 0..1 of the window; the renderer fits the 1280 x 720 canvas into the drawable in pixels
// (canvasViewport), which on a high-DPI screen is larger than the window in points.
#include "platform/core/math.h"
#include "platform/ui/ui_system.h"

namespace engine {

inline Vec2 windowPointToCanvas(Vec2 point, Vec2 windowPoints, Vec2 drawablePixels) {
  if (windowPoints.x <= 0 || windowPoints.y <= 0) return point;
  const Vec2 pixel = point * (drawablePixels / windowPoints);
  return canvasViewport(drawablePixels).toCanvas(pixel);
}

}  // namespace engine

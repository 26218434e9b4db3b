#pragma once
// Which part of an Image a Filled type shows (no GL here; the UI pass tessellates it).
#include <vector>

#include "platform/core/math.h"

namespace engine {

// The shown part of the unit quad (s right, t down, 0..1) as convex polygons, for an Image's
// fill method, origin, direction and amount (see image.h). Origins: Horizontal 0 left, 1
// right; Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right, 2 top, 3 left; Radial180 the
// edge it turns about: 0 bottom, 1 left, 2 top, 3 right; Radial90 the corner: 0 bottom-left,
// 1 top-left, 2 top-right, 3 bottom-right. Radial fills sweep an angle, as the widget
// engines' fills do, so their area follows the amount only roughly.
std::vector<std::vector<Vec2>> fillRegion(int fillMethod, int fillOrigin, bool clockwise, float amount);

}  // namespace engine

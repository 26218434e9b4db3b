#pragma once
// Where the chase camera sits for a vehicle, from the size of its body. A car keeps the close view
// behind its boot; longer bodies (the truck, the bus) get a camera higher up and farther back
// that also looks at a point higher above the vehicle, so the vehicle sits in the lower part of
// the picture and the road and the bay ahead of it stay in sight.
#include "platform/core/math.h"

namespace engine {
class ChaseCamera;
}

struct ChaseFraming {
  float distanceMetres;    // behind the back of the body
  float heightMetres;      // above the roof
  float lookHeightMetres;  // the point looked at, above the vehicle's origin

  // The framing for a body of `bodySizeM` (width, height, length).
  static ChaseFraming ForBody(engine::Vec3 bodySizeM);
  void applyTo(engine::ChaseCamera& camera) const;
};

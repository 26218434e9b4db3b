#include "level/ChaseFraming.h"

#include <algorithm>

#include "platform/vehicle/chase_camera.h"

namespace {
// The car's own view, and how much each metre of body past a car's length adds. The point looked
// at is high enough that the horizon lies a third of the way down the picture: a far bay and its
// floating marker stay below the HUD's top rows of readouts and buttons.
constexpr float kCarLengthM = 4.4f;
constexpr float kCarDistanceM = 5, kCarHeightM = 1.8f, kCarLookHeightM = 1.7f;
constexpr float kDistancePerM = 0.45f, kHeightPerM = 0.5f, kLookHeightPerM = 0.38f;
}  // namespace

ChaseFraming ChaseFraming::ForBody(engine::Vec3 bodySizeM) {
  const float extra = std::max(0.0f, bodySizeM.z - kCarLengthM);
  return {kCarDistanceM + kDistancePerM * extra, kCarHeightM + kHeightPerM * extra,
          kCarLookHeightM + kLookHeightPerM * extra};
}

void ChaseFraming::applyTo(engine::ChaseCamera& camera) const {
  camera.distanceMetres = distanceMetres;
  camera.heightMetres = heightMetres;
  camera.lookHeightMetres = lookHeightMetres;
}

/*
 * Moves a car along a closed route by one number, the distance driven, from which position and
 * heading are worked out afresh each time. Every frame first looks for the player's vehicle ahead;
 * a blocked car stays put, and a clear one advances through placeAt.
 */
#include "level/TrafficCar.h"

#include <cmath>

#include "level/LevelManager.h"
#include "level/ParkingBay.h"
#include "platform/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_library.h"

using engine::Vec2;

void TrafficCar::reflect(engine::Reflector<TrafficCar>& r) {
  r.field("speedKmh", &TrafficCar::speedKmh)
      .field("distanceM", &TrafficCar::distanceM)
      .field("lengthM", &TrafficCar::lengthM)
      .field("widthM", &TrafficCar::widthM)
      .field("lookAheadM", &TrafficCar::lookAheadM)
      .field("waiting", &TrafficCar::waiting)
      .field("clearSeconds", &TrafficCar::clearSeconds);
}

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kSideMarginM = 0.6f;  // the space ahead is this much wider than the car each side
}  // namespace

float TrafficCar::RouteLength(const std::vector<Vec2>& route) {
  float total = 0;
  // The modulo adds the closing edge from the last point back to the first.
  for (size_t i = 0; i < route.size(); ++i) total += glm::length(route[(i + 1) % route.size()] - route[i]);
  return total;
}

// Wraps any distance onto the loop, then walks the edges. On a 10 by 10 square, -5 becomes 35,
// which is 5 along the fourth side.
Vec2 TrafficCar::PointAt(const std::vector<Vec2>& route, float d) {
  if (route.empty()) return {0, 0};
  const float total = RouteLength(route);
  if (!(total > 0)) return route.front();
  d = std::fmod(d, total);
  if (d < 0) d += total;
  for (size_t i = 0; i < route.size(); ++i) {
    const Vec2 a = route[i], b = route[(i + 1) % route.size()];
    const float len = glm::length(b - a);
    if (d <= len) return len > 0 ? a + (b - a) * (d / len) : a;
    d -= len;
  }
  // Reached only when rounding leaves a sliver beyond the last edge.
  return route.front();
}

float TrafficCar::YawAt(const std::vector<Vec2>& route, float d, float lengthM) {
  const Vec2 f = PointAt(route, d + lengthM * 0.5f) - PointAt(route, d - lengthM * 0.5f);
  return std::atan2(f.x, f.y) * 180 / kPi;
}

void TrafficCar::placeAt(float d) {
  distanceM = d;
  const Vec2 p = PointAt(route, d);
  // The route is flat, so the height already set is kept.
  transform().setPosition({p.x, transform().position().y, p.y});
  transform().setEulerAngles({0, YawAt(route, d, lengthM), 0});
}

bool TrafficCar::playerAhead() const {
  LevelManager* lm = LevelManager::StaticInstance.get();
  engine::VehicleController* v = lm && lm->PlayerSrObj ? lm->PlayerSrObj.get() : nullptr;
  if (!v || !v->gameObject().activeInHierarchy()) return false;
  const engine::VehicleSpec data = engine::VehicleLibrary::vehicleSpec(v->vehicleIndex);
  const engine::Vec3 fwd = v->transform().rotation() * engine::Vec3(0, 0, 1);
  const engine::Vec3 centre = v->transform().position() + fwd * data.bodyCentreM.z;
  const float vyaw = std::atan2(fwd.x, fwd.z) * 180 / kPi;
  // The space ahead follows the route, so that it looks round a corner as the car will drive it.
  const float step = 1.0f;
  // Tests the space in one-metre slices, each turned to the route's heading there. For a 4.4 m car
  // the first is centred 2.7 m ahead of its middle.
  for (float s = lengthM * 0.5f; s < lengthM * 0.5f + lookAheadM; s += step) {
    const float mid = distanceM + s + step * 0.5f;
    const Vec2 c = PointAt(route, mid);
    const float yaw = YawAt(route, mid, step);
    // The extra 0.05 makes neighbouring slices overlap; a 1.8 m car checks a strip 3 m wide.
    if (ParkingBay::ShareInside(c, yaw, widthM + 2 * kSideMarginM, step + 0.05f, {centre.x, centre.z}, vyaw, data.bodySizeM.x,
                                data.bodySizeM.z) > 0)
      return true;
  }
  return false;
}

void TrafficCar::onStart() { placeAt(distanceM); }

void TrafficCar::onUpdate() {
  LevelManager* lm = LevelManager::StaticInstance.get();
  if (!lm || !lm->isReadytoGo || route.size() < 2) return;
  const float dt = engine::Time::deltaTime();
  if (playerAhead()) {
    waiting = true;
    // Restarting the count means the space must stay clear for the whole delay without a break.
    clearSeconds = 0;
    return;
  }
  if (waiting) {
    clearSeconds += dt;
    if (clearSeconds < restartSeconds) return;
    waiting = false;
  }
  // Dividing by 3.6 turns km/h into metres per second, about 2.2 at 8 km/h. The distance may grow
  // past one lap, since PointAt wraps it.
  placeAt(distanceM + speedKmh / 3.6f * dt);
}

#include "level/ParkingBay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_library.h"

using engine::Vec2;

void ParkingBay::reflect(engine::Reflector<ParkingBay>& r) {
  r.field("widthM", &ParkingBay::widthM)
      .field("lengthM", &ParkingBay::lengthM)
      .field("minInside", &ParkingBay::minInside)
      .field("maxHeadingDeg", &ParkingBay::maxHeadingDeg)
      .field("armed", &ParkingBay::armed)
      .field("inside", &ParkingBay::inside)
      .field("headingOffDeg", &ParkingBay::headingOffDeg);
}

namespace {

constexpr float kPi = 3.14159265358979f;
Vec2 forwardOf(float yawDeg) { return {std::sin(yawDeg * kPi / 180), std::cos(yawDeg * kPi / 180)}; }
Vec2 rightOf(float yawDeg) { return {std::cos(yawDeg * kPi / 180), -std::sin(yawDeg * kPi / 180)}; }

float area(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2& u = p[i];
    const Vec2& w = p[(i + 1) % p.size()];
    a += u.x * w.y - w.x * u.y;
  }
  return std::abs(a) * 0.5f;
}

// The part of a convex polygon where n.p <= d.
std::vector<Vec2> clip(const std::vector<Vec2>& poly, Vec2 n, float d) {
  std::vector<Vec2> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    const float da = glm::dot(n, a) - d, db = glm::dot(n, b) - d;
    if (da <= 0) out.push_back(a);
    if ((da < 0) != (db < 0) && std::abs(da - db) > 1e-9f) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

}  // namespace

float ParkingBay::ShareInside(Vec2 bc, float byawDeg, float bw, float bl, Vec2 vc, float vyawDeg, float vw, float vl) {
  const Vec2 vf = forwardOf(vyawDeg) * (vl * 0.5f), vr = rightOf(vyawDeg) * (vw * 0.5f);
  const Vec2 bf = forwardOf(byawDeg), br = rightOf(byawDeg);
  std::vector<Vec2> poly;
  for (Vec2 p : {vc - vr - vf, vc + vr - vf, vc + vr + vf, vc - vr + vf}) {
    const Vec2 d = p - bc;
    poly.push_back({glm::dot(d, br), glm::dot(d, bf)});
  }
  const float whole = area(poly);
  poly = clip(poly, {1, 0}, bw * 0.5f);
  poly = clip(poly, {-1, 0}, bw * 0.5f);
  poly = clip(poly, {0, 1}, bl * 0.5f);
  poly = clip(poly, {0, -1}, bl * 0.5f);
  if (!(whole > 0) || poly.size() < 3) return 0;
  return std::clamp(area(poly) / whole, 0.0f, 1.0f);
}

float ParkingBay::HeadingOff(float aDeg, float bDeg) {
  float d = std::fmod(aDeg - bDeg, 360.0f);
  if (d < 0) d += 360;
  return d > 180 ? 360 - d : d;
}

void ParkingBay::onStart() {
  vehicle_ = engine::world::findObjectOfType<engine::VehicleController>();
  arm(false);
}

bool ParkingBay::vehicleParked() {
  engine::VehicleController* v = vehicle_.get();
  if (!v || !v->gameObject().activeInHierarchy()) {
    inside = 0;
    headingOffDeg = 180;
    return false;
  }
  const engine::VehicleSpec data = engine::VehicleLibrary::vehicleSpec(v->vehicleIndex);
  const engine::Transform& vt = v->transform();
  const engine::Vec3 fwd = vt.rotation() * engine::Vec3(0, 0, 1);
  const float vyaw = std::atan2(fwd.x, fwd.z) * 180 / kPi;
  const engine::Vec3 centre = vt.position() + fwd * data.bodyCentreM.z;
  const engine::Transform& bt = transform();
  const engine::Vec3 bfwd = bt.rotation() * engine::Vec3(0, 0, 1);
  const float byaw = std::atan2(bfwd.x, bfwd.z) * 180 / kPi;
  inside = ShareInside({bt.position().x, bt.position().z}, byaw, widthM, lengthM, {centre.x, centre.z}, vyaw, data.bodySizeM.x,
                       data.bodySizeM.z);
  headingOffDeg = HeadingOff(vyaw, byaw);
  return inside >= minInside && headingOffDeg <= maxHeadingDeg;
}

void ParkingBay::onUpdate() { arm(vehicleParked()); }

void ParkingBay::arm(bool on) {
  armed = on;
  if (auto* box = gameObject().getComponent<engine::BoxCollider>(); box && box->isTrigger() && box->enabled() != on)
    box->setEnabled(on);
}

#include "autodrive/parking_problem.h"

#include <algorithm>
#include <cmath>

#include "level/HillStart.h"
#include "level/LevelCrashed.h"
#include "level/LevelManager.h"
#include "level/ParkingDestination.h"
#include "level/TrafficCar.h"
#include "platform/core/reflect.h"
#include "platform/core/reflect_json.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_spec.h"
#include "state/GameState.h"

namespace autodrive {

namespace {

// Below this a collider's top is the ground or paint on it.
constexpr double kGroundTopM = 0.08;

bool isUnder(const engine::GameObject* o, const engine::GameObject* root) {
  for (const engine::Transform* t = &o->transform(); t; t = t->parent())
    if (&t->gameObject() == root) return true;
  return false;
}

// The eight corners of a collider's box in world space.
std::vector<engine::Vec3> worldCorners(const engine::Collider& c) {
  const engine::Collider::ShapeDesc d = c.shapeDesc();
  std::vector<engine::Vec3> out;
  for (int i = 0; i < 8; ++i) {
    const engine::Vec3 local = d.center + engine::Vec3((i & 1) ? d.halfExtents.x : -d.halfExtents.x,
                                                       (i & 2) ? d.halfExtents.y : -d.halfExtents.y,
                                                       (i & 4) ? d.halfExtents.z : -d.halfExtents.z);
    out.push_back(c.transform().transformPoint(local));
  }
  return out;
}

Pose2 poseOf(const engine::Transform& t) {
  const engine::Vec3 p = t.position();
  const engine::Vec3 f = t.forward();
  return {p.x, p.z, std::atan2(static_cast<double>(f.z), static_cast<double>(f.x))};
}

}  // namespace

double VehicleShape::minTurnRadiusM() const { return wheelbaseM / std::tan(lockDeg * kPi / 180); }

VehicleShape VehicleShape::fromSpec(const engine::VehicleSpec& s) {
  VehicleShape v;
  v.name = s.name;
  v.widthM = s.bodySizeM.x;
  v.lengthM = s.bodySizeM.z;
  v.bodyCentreZM = s.bodyCentreM.z;
  double rear = 1e9;
  for (const auto& w : s.wheels) rear = std::min(rear, static_cast<double>(w.positionM.z));
  v.rearAxleZM = s.wheels.empty() ? 0 : rear;
  v.wheelbaseM = s.wheelbaseM();
  v.lockDeg = s.steering.lockDeg;
  v.steerRateDegPerS = s.steering.rateDegPerS;
  v.reverseTopSpeedKmh = s.reverseTopSpeedKmh;
  // First gear at full throttle, the engine at its launch revs (as the gearbox slips the clutch).
  const double launchRpm = s.engine.idleRpm + (s.gearbox.upshiftRpm - s.engine.idleRpm) * 0.35;
  const double firstRatio = s.gearbox.forwardRatios.empty() ? 1.0 : s.gearbox.forwardRatios.front();
  const double forceN = s.torqueAt(static_cast<float>(launchRpm)) * firstRatio * s.gearbox.finalDrive * s.gearbox.efficiency /
                        std::max(0.05f, s.tyres.radiusM);
  if (forceN > 0) v.throttlePerSlopeSine = s.massKg * 9.81 / forceN;
  return v;
}

void ParkingProblem::addParkedGoals() {
  for (double flip : {0.0, kPi}) {
    if (flip != 0 && oneWay) break;
    Pose2 g = goalBox;
    g.theta = wrapAngle(g.theta + flip);
    g.x -= std::cos(g.theta) * vehicle.bodyCentreZM;
    g.y -= std::sin(g.theta) * vehicle.bodyCentreZM;
    goals.push_back(g);
  }
}

ParkingProblem extractParkingProblem() {
  ParkingProblem p;
  LevelManager* lm = LevelManager::StaticInstance.get();
  engine::VehicleController* car = lm && lm->PlayerSrObj ? lm->PlayerSrObj.get() : engine::world::findObjectOfType<engine::VehicleController>();
  if (!car) {
    p.error = "no player vehicle is active";
    return p;
  }
  ParkingDestination* goal = nullptr;
  for (ParkingDestination* g : engine::world::findObjectsOfType<ParkingDestination>())
    if (g->isActiveAndEnabled()) goal = g;
  if (!goal) {
    p.error = "no parking goal is active";
    return p;
  }
  const engine::BoxCollider* goalBox = goal->gameObject().getComponent<engine::BoxCollider>();
  if (!goalBox) {
    p.error = "the parking goal has no trigger box";
    return p;
  }
  p.vehicle = VehicleShape::fromSpec(car->vehicleSpec());
  p.vehicleIndex = car->vehicleIndex;
  p.levelIndex = GameState::LevelIndex(GameState::Mode());
  p.start = poseOf(car->transform());

  // A painted bay on the goal's object (a component that says its lines' size, read by its
  // registered fields) is the target itself: its object stands at the bay's centre facing the
  // parked heading, and a heading limit under 90 degrees means the bay is entered one way.
  const engine::Component* bay = nullptr;
  for (const auto& c : goal->gameObject().components())
    if (c->typeInfo().name == "ParkingBay") bay = c.get();
  if (bay) {
    const engine::Json f = bay->typeInfo().fieldsJson(*bay);
    const double width = f.value("widthM", 0.0), length = f.value("lengthM", 0.0);
    const double headingLimit = f.value("maxHeadingDeg", 180.0);
    p.holdSeconds = f.value("holdSeconds", p.holdSeconds);
    if (width > 0 && length > 0) {
      p.goalBox = poseOf(goal->transform());
      p.goalHalfWidthM = width / 2;
      p.goalHalfLengthM = length / 2;
      p.oneWay = headingLimit < 90;
      p.addParkedGoals();
    }
  }
  // Otherwise the goal's trigger box: its centre and its long axis (the box's local z) on the
  // ground, entered either way.
  if (p.goals.empty()) {
    const auto corners = worldCorners(*goalBox);
    engine::Vec3 c{0, 0, 0};
    for (const auto& k : corners) c += k;
    c /= 8.0f;
    const engine::Vec3 alongZ = corners[4] - corners[0], alongX = corners[1] - corners[0];
    const double lenZ = std::hypot(alongZ.x, alongZ.z), lenX = std::hypot(alongX.x, alongX.z);
    p.goalBox = {c.x, c.z, std::atan2(static_cast<double>(alongZ.z), static_cast<double>(alongZ.x))};
    p.goalHalfLengthM = lenZ / 2;
    p.goalHalfWidthM = lenX / 2;
    // The vehicle's origin sits a body-centre offset behind the centre of its body box.
    for (double flip : {0.0, kPi}) {
      Pose2 g = p.goalBox;
      g.theta = wrapAngle(g.theta + flip);
      g.x -= std::cos(g.theta) * p.vehicle.bodyCentreZM;
      g.y -= std::sin(g.theta) * p.vehicle.bodyCentreZM;
      p.goals.push_back(g);
    }
  }

  // The hill start, while it is still to be done: where the vehicle stops for it.
  for (HillStart* h : engine::world::findObjectsOfType<HillStart>()) {
    if (!h->isActiveAndEnabled() || h->passed() || h->state == HillStart::State::Failed) continue;
    const engine::Transform& t = h->transform();
    const engine::Vec3 up = t.rotation() * engine::Vec3(0, 0, 1);
    const double flat = std::hypot(static_cast<double>(up.x), static_cast<double>(up.z));
    if (flat < 1e-3) continue;
    const double theta = std::atan2(static_cast<double>(up.z), static_cast<double>(up.x));
    // The bumper aimed a little short of the line: rolling on a little is easier to stop.
    const double bumperAlong = (p.vehicle.bodyCentreZM + p.vehicle.lengthM / 2) * flat + 0.1;
    p.hillStart = true;
    p.hillHoldSeconds = h->holdSeconds;
    p.stopPose = {t.position().x - std::cos(theta) * bumperAlong, t.position().z - std::sin(theta) * bumperAlong, theta};
    break;
  }

  for (TrafficCar* t : engine::world::findObjectsOfType<TrafficCar>())
    if (t->isActiveAndEnabled() && t->speedKmh > 0) p.trafficGiveWaySeconds += (t->lengthM + 3.0) / (t->speedKmh / 3.6);

  const engine::VehicleSpec& data = car->vehicleSpec();
  const double vehicleTopM = data.bodyCentreM.y + data.bodySizeM.y / 2;
  const engine::GameObject* carObject = &car->gameObject();
  // Raised level ground (an upper deck, a hill's top): what stands on it is judged from its top.
  struct Raised {
    ConvexPolygon outline;
    double topM;
  };
  std::vector<Raised> raised;
  for (engine::GameObject* o : engine::world::allSceneObjects(false)) {
    if (!o->compareTag("Ramp")) continue;
    for (engine::Collider* c : o->getComponents<engine::Collider>()) {
      if (!c->isActiveAndEnabled() || std::abs(c->transform().up().y) < 0.999f) continue;
      std::vector<P2> flat;
      double top = -1e9;
      for (const auto& k : worldCorners(*c)) {
        flat.push_back({k.x, k.z});
        top = std::max(top, static_cast<double>(k.y));
      }
      raised.push_back({convexHull(flat), top});
    }
  }
  auto groundUnder = [&raised](P2 p) {
    double g = 0;
    for (const Raised& r : raised) {
      const auto& k = r.outline.corners;
      // Inside a convex outline: on the same side of every edge, whichever way round it runs.
      int left = 0, right = 0;
      for (size_t i = 0; i < k.size(); ++i) {
        const P2 a = k[i], b = k[(i + 1) % k.size()];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        left += cross > 1e-9;
        right += cross < -1e-9;
      }
      const bool in = k.size() >= 3 && (left == 0 || right == 0);
      if (in) g = std::max(g, r.topM);
    }
    return g;
  };
  for (engine::GameObject* o : engine::world::allSceneObjects(false)) {
    if (isUnder(o, carObject)) continue;
    // Traffic moves: the driver watches it instead of planning round where it stands now.
    if (o->getComponent<TrafficCar>()) continue;
    // A hill's slopes and top are ground to drive on.
    if (o->compareTag("Ramp")) continue;
    for (engine::Collider* c : o->getComponents<engine::Collider>()) {
      if (!c->isActiveAndEnabled()) continue;
      if (c->isTrigger() && !o->getComponent<LevelCrashed>()) continue;
      if (isUnder(&c->bodyObject(), carObject)) continue;
      const auto corners = worldCorners(*c);
      double lo = 1e9, hi = -1e9;
      std::vector<P2> flat;
      for (const auto& k : corners) {
        lo = std::min(lo, static_cast<double>(k.y));
        hi = std::max(hi, static_cast<double>(k.y));
        flat.push_back({k.x, k.z});
      }
      // Water is a trigger at and below the ground; everything else has to stand up from the
      // ground it stands on.
      P2 centre{0, 0};
      for (const P2& q : flat) centre = centre + q * (1.0 / static_cast<double>(flat.size()));
      const double ground = groundUnder(centre);
      if (!c->isTrigger() && (hi < ground + kGroundTopM || lo > ground + vehicleTopM)) continue;
      ConvexPolygon poly = convexHull(flat);
      if (poly.corners.size() < 3) continue;
      p.obstacles.push_back(std::move(poly));
      p.obstacleNames.push_back(o->path());
    }
  }
  return p;
}

}  // namespace autodrive

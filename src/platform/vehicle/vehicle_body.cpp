#include "platform/vehicle/internal/vehicle_body.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/internal/bullet_access.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/internal/wheel_raycaster.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {
namespace {

using bullet::toBt;
using bullet::toVec;

constexpr float kDegToRad = 0.017453293f;
// Below this speed a pedal pressed against the direction of travel no longer brakes but
// drives (the keyboard's brake-then-reverse, the lever's direction).
constexpr float kStoppedMps = 0.5f;
// The brake hold takes over below these speeds with no throttle.
constexpr float kHoldSpeedMps = 0.25f;
constexpr float kHoldSpinRadPerS = 0.2f;
// Share of the distance back to the hold point made good per step.
constexpr float kHoldPull = 0.2f;
// Further than this from the hold point, the vehicle was moved (teleported or shoved): it is
// held where it is now instead of being dragged back.
constexpr float kHoldReanchorMetres = 0.5f;
// The body sweep runs once a step moves the body this far (metres), and sweeps a box this much
// smaller than the body on every side, so that a vehicle resting or sliding against a wall does
// not count as hitting it.
constexpr float kSweepMinMetres = 0.1f;
constexpr float kSweepShrinkMetres = 0.05f;
// Ground steeper than this along the vehicle (sine of the slope, about 2 degrees) is a slope:
// there the vehicle stands still only on its brakes or its handbrake, and rolls away under
// gravity with neither.
constexpr float kSlopeSine = 0.035f;
// Throttle rises at most this fast (per second): a tap on a key or pedal eases the vehicle
// forward, and holding it reaches full throttle in half a second.
constexpr float kThrottleRisePerS = 2.0f;

float maxLockDeg(const VehicleSpec& s, float speedKmh) {
  const auto& st = s.steering;
  if (speedKmh <= st.fullLockBelowKmh) return st.lockDeg;
  float t = std::clamp((speedKmh - st.fullLockBelowKmh) / (s.topSpeedKmh - st.fullLockBelowKmh), 0.0f, 1.0f);
  float keep = (1 - t) * (1 - t);
  return st.lockAtTopSpeedDeg + (st.lockDeg - st.lockAtTopSpeedDeg) * keep;
}

}  // namespace

VehicleBody::VehicleBody(VehicleController& owner, PhysicsWorld& world)
    : owner_(owner), world_(world), dynamics_(bullet::dynamicsWorld(world)) {
  listenerId_ = bullet::addBodyRemovedListener(world_, [this](btRigidBody& body) {
    if (&body == chassis_) drop();
  });
  dynamics_.addAction(this);
}

VehicleBody::~VehicleBody() {
  drop();
  dynamics_.removeAction(this);
  bullet::removeBodyRemovedListener(world_, listenerId_);
}

void VehicleBody::drop() {
  vehicle_.reset();
  raycaster_.reset();
  chassis_ = nullptr;
  holding_ = false;
  wheelPoses_.clear();
}

bool VehicleBody::ensureVehicle() {
  Rigidbody* rb = owner_.getComponent<Rigidbody>();
  btRigidBody* body = (rb && rb->enabled()) ? bullet::bodyOf(*rb) : nullptr;
  if (body != chassis_) {
    drop();
    if (body) build(*body);
  }
  return vehicle_ != nullptr;
}

void VehicleBody::build(btRigidBody& chassis) {
  const VehicleSpec& s = owner_.spec_;
  chassis_ = &chassis;
  raycaster_ = std::make_unique<WheelRaycaster>(dynamics_, &chassis);
  btRaycastVehicle::btVehicleTuning tuning;
  vehicle_ = std::make_unique<btRaycastVehicle>(tuning, &chassis, raycaster_.get());
  vehicle_->setCoordinateSystem(0, 1, 2);  // right X, up Y, forward Z: the engine's axes

  // Bullet's spring and damper rates are per kilogram of chassis; the vehicle data's are per wheel.
  const float mass = s.massKg;
  drivenCount_ = handbrakeCount_ = 0;
  for (const WheelSpec& w : s.wheels) {
    const Vec3 mount = w.positionM + Vec3(0, s.suspension.restLengthM, 0) - s.centreOfMassM;
    btWheelInfo& info = vehicle_->addWheel(toBt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                           s.suspension.restLengthM, s.tyres.radiusM, tuning, w.steered);
    info.m_suspensionStiffness = s.suspension.stiffnessNPerM / mass;
    info.m_wheelsDampingCompression = s.suspension.compressionDampingNsPerM / mass;
    info.m_wheelsDampingRelaxation = s.suspension.reboundDampingNsPerM / mass;
    info.m_maxSuspensionTravelCm = s.suspension.travelM * 100.0f;
    // Bullet's default cap (6 kN) would drop a bus onto its bump stops.
    info.m_maxSuspensionForce = mass * 9.81f * 4.0f;
    info.m_frictionSlip = s.tyres.friction;
    info.m_rollInfluence = s.tyres.rollInfluence;
    drivenCount_ += w.driven ? 1 : 0;
    handbrakeCount_ += w.handbrake ? 1 : 0;
  }
  rearAxleZ_ = s.rearAxleZM();
  steerRefZ_ = s.steeredAxleOffsetM();
  vehicle_->resetSuspension();
  const Vec3 half = glm::max(s.bodySizeM * 0.5f - Vec3(kSweepShrinkMetres), Vec3(0.05f));
  sweepShape_ = std::make_unique<btBoxShape>(toBt(half));
  sweepLocal_ = btTransform(btQuaternion::getIdentity(), toBt(s.bodyCentreM - s.centreOfMassM));
  wheelPoses_.assign(s.wheels.size(), WheelPose{});
}

void VehicleBody::updateAction(btCollisionWorld*, btScalar stepSeconds) {
  if (!ensureVehicle()) return;
  step(*chassis_, static_cast<float>(stepSeconds));
}

void VehicleBody::applySteering(float wantedDeg, float dt) {
  const VehicleSpec& s = owner_.spec_;
  float maxStep = s.steering.rateDegPerS * dt;
  steerDeg_ += std::clamp(wantedDeg - steerDeg_, -maxStep, maxStep);

  // Ackermann: every steered wheel points at one turning centre on the line of the rear axle,
  // at the distance the reference angle gives for the steered axle.
  const bool straight = std::abs(steerDeg_) < 1e-3f || std::abs(steerRefZ_) < 1e-3f;
  const float turnRadius = straight ? 0 : steerRefZ_ / std::tan(steerDeg_ * kDegToRad);
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    const WheelSpec& w = s.wheels[static_cast<size_t>(i)];
    float angle = 0;
    if (w.steered && !straight) {
      float along = w.positionM.z - rearAxleZ_;
      angle = std::atan(along / (turnRadius - w.positionM.x));
      // Past the centre line (a wheel wider than the turning radius) atan flips; keep the sign.
      if (angle * steerDeg_ < 0 && along * steerRefZ_ > 0) angle = -angle;
    }
    vehicle_->setSteeringValue(angle, i);
  }
}

void VehicleBody::step(btRigidBody& chassis, float dt) {
  VehicleController& c = owner_;
  const VehicleSpec& s = c.spec_;
  if (dt <= 0) return;

  if (chassis.isStaticOrKinematicObject()) {
    // Frozen by game code (made kinematic): no wheel forces, nothing to read.
    c.speedKmh_ = c.forwardSpeedKmh_ = 0;
    c.holding_ = true;
    holding_ = false;
    return;
  }
  // A vehicle never sleeps: its wheels push it every step.
  chassis.forceActivationState(DISABLE_DEACTIVATION);

  const btMatrix3x3& basis = chassis.getCenterOfMassTransform().getBasis();
  const btVector3 fwd = basis.getColumn(2);
  const btVector3 velocity = chassis.getLinearVelocity();
  sweepBack(chassis, velocity, dt);
  const float forwardMps = static_cast<float>(velocity.dot(fwd));
  const float speedMps = static_cast<float>(velocity.length());

  // ---- pedals and direction ----------------------------------------------------------------
  VehicleController::StepInput given{c.drive_, VehicleController::reverseGear, c.canControl};
  if (c.stepInputHook) c.stepInputHook(given);
  const bool control = given.canControl;
  DriveInput in = control ? given.drive : DriveInput{};
  const bool lever = given.reverseLever;
  float throttle = in.throttle, brake = in.brake;
  const bool onSlope = slopeAlong(chassis) > kSlopeSine;
  if (brake == 0) brakingFromMotion_ = false;
  else if (!reversing_ && forwardMps >= kStoppedMps) brakingFromMotion_ = true;
  if (in.brakeReverses && !lever) {
    if (reversing_) {
      if (throttle > 0) reversing_ = false;
    } else if (brake > 0 && throttle == 0 && forwardMps < kStoppedMps && !(onSlope && brakingFromMotion_)) {
      // On a slope the brake that stopped the vehicle keeps it stopped: only a fresh press at a
      // standstill drives backwards, or the vehicle would be off down the hill the moment it stood.
      reversing_ = true;
    }
  } else {
    reversing_ = false;
  }
  bool reverse = lever;
  if (reversing_) {
    reverse = true;
    throttle = brake;
    brake = 0;
  }
  // The throttle eases in. On a slope it eases in even while the brake-first rule below stands
  // in for it, so that once that lets go the throttle is where the foot has taken it: a vehicle
  // rolling back down a hill stops and pulls away, instead of being caught by gravity again while
  // the throttle rises from nothing. (On level ground it rises only once it drives.)
  auto ease = [&](float wanted) {
    smoothThrottle_ = wanted <= smoothThrottle_ ? wanted : std::min(wanted, smoothThrottle_ + kThrottleRisePerS * dt);
    return smoothThrottle_;
  };
  if (onSlope) throttle = ease(throttle);
  // Driving against the way the vehicle still rolls: brake it to a stop first.
  const float withDirectionMps = reverse ? -forwardMps : forwardMps;
  if (throttle > 0 && withDirectionMps < -kStoppedMps) {
    brake = std::max(brake, throttle);
    throttle = 0;
  }
  if (!onSlope) throttle = ease(throttle);

  const float driveForce = c.gearbox_.update(forwardMps, throttle, reverse, dt);

  // ---- the brake hold ------------------------------------------------------------------------
  int onGround = 0;
  for (int i = 0; i < vehicle_->getNumWheels(); ++i)
    if (vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact) ++onGround;
  const bool still = speedMps < kHoldSpeedMps && chassis.getAngularVelocity().length() < kHoldSpinRadPerS;
  // On a slope only the brakes hold: with the pedals and the handbrake off, gravity rolls it
  // back (the hill start a driver has to master). Before the engine starts it stands braked.
  const bool braked = !onSlope || brake > 0 || in.handbrake || !control;
  const bool wantHold = throttle == 0 && braked && onGround * 2 >= vehicle_->getNumWheels() && (still || holding_);
  if (wantHold && !holding_) anchor_ = chassis.getCenterOfMassPosition();
  holding_ = wantHold;

  // ---- wheel forces ----------------------------------------------------------------------------
  const int n = vehicle_->getNumWheels();
  const bool parked = !control || holding_;
  const bool handbrake = in.handbrake || !control;
  for (int i = 0; i < n; ++i) {
    const WheelSpec& w = s.wheels[static_cast<size_t>(i)];
    float engineN = 0;
    if (w.driven && drivenCount_ > 0 && !(handbrake && w.handbrake)) engineN = driveForce / drivenCount_;
    float brakeN = (parked ? 1.0f : brake) * s.brakes.forceN / n;
    if (handbrake && w.handbrake && handbrakeCount_ > 0) brakeN += s.brakes.handbrakeForceN / handbrakeCount_;
    if (throttle == 0 && brake == 0) brakeN += s.brakes.coastForceN / n;
    vehicle_->applyEngineForce(engineN, i);
    // Bullet's brake is the largest impulse a wheel may take per step.
    vehicle_->setBrake(engineN != 0 ? 0 : brakeN * dt, i);
  }

  const float speedKmh = speedMps * 3.6f;
  applySteering(in.steer * maxLockDeg(s, speedKmh), dt);

  vehicle_->updateVehicle(dt);
  if (holding_) hold(chassis, dt);

  // ---- readings ---------------------------------------------------------------------------------
  // From the velocity this step moved the body with: the one left after the wheel impulses
  // already holds the next step's support against gravity (a parked body would read 0.7 km/h).
  const float flatMps = static_cast<float>(std::sqrt(velocity.x() * velocity.x() + velocity.z() * velocity.z()));
  if (!holding_ && flatMps > 0.05f) c.distanceMetres_ += flatMps * dt;
  c.speedKmh_ = speedMps * 3.6f;
  c.forwardSpeedKmh_ = forwardMps * 3.6f;
  c.steerDeg_ = steerDeg_;
  c.holding_ = holding_;
  c.wheelsOnGround_ = onGround;
  for (int i = 0; i < n; ++i) {
    const btWheelInfo& info = vehicle_->getWheelInfo(i);
    const btTransform& t = info.m_worldTransform;
    wheelPoses_[static_cast<size_t>(i)] = {toVec(t.getOrigin()), bullet::toQuat(t.getRotation()),
                                           info.m_raycastInfo.m_isInContact};
  }
}

float VehicleBody::slopeAlong(const btRigidBody& chassis) const {
  btVector3 normal(0, 0, 0);
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    const btWheelInfo& w = vehicle_->getWheelInfo(i);
    if (w.m_raycastInfo.m_isInContact) normal += w.m_raycastInfo.m_contactNormalWS;
  }
  const btVector3 gravity = chassis.getGravity();
  if (normal.length2() < 1e-6f || gravity.length2() < 1e-6f) return 0;
  normal.normalize();
  // The vehicle's length laid on the ground it stands on.
  btVector3 along = chassis.getCenterOfMassTransform().getBasis().getColumn(2);
  along -= normal * along.dot(normal);
  if (along.length2() < 1e-6f) return 0;
  along.normalize();
  return static_cast<float>(std::abs(along.dot(gravity.normalized())));
}

namespace {

// Things the body sweep can hit: solid bodies other than the vehicle itself.
struct SolidSweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
  SolidSweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self)
      : ClosestConvexResultCallback(from, to), self(self) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != self && !bullet::isTrigger(*o);
  }
  const btCollisionObject* self;
};

}  // namespace

void VehicleBody::sweepBack(btRigidBody& chassis, const btVector3& velocity, float dt) {
  // Bullet's own continuous collision works for convex bodies only, and a body with its centre
  // of mass moved is a compound; so the vehicle sweeps its body box along the step it has just
  // taken itself, and if the box met something on the way, puts the body back where it first
  // touched. The contact solver takes it from there in the next step.
  const btVector3 motion = velocity * dt;
  if (motion.length2() < kSweepMinMetres * kSweepMinMetres || !sweepShape_) return;
  const btTransform to = chassis.getWorldTransform() * sweepLocal_;
  btTransform from = to;
  from.setOrigin(to.getOrigin() - motion);
  SolidSweepCallback cb(from.getOrigin(), to.getOrigin(), &chassis);
  dynamics_.convexSweepTest(sweepShape_.get(), from, to, cb);
  if (!cb.hasHit() || cb.m_closestHitFraction <= btScalar(1e-3)) return;
  btTransform pose = chassis.getWorldTransform();
  btVector3 back = motion * (1 - cb.m_closestHitFraction) - cb.m_hitNormalWorld.normalized() * kSweepShrinkMetres * 0.8f;
  pose.setOrigin(pose.getOrigin() - back);
  chassis.setWorldTransform(pose);
  chassis.setInterpolationWorldTransform(pose);
}

void VehicleBody::hold(btRigidBody& chassis, float dt) {
  const btMatrix3x3& basis = chassis.getCenterOfMassTransform().getBasis();
  const btVector3 axes[2] = {basis.getColumn(0), basis.getColumn(2)};
  const btVector3 up = basis.getColumn(1);
  const btVector3 pos = chassis.getCenterOfMassPosition();
  if ((anchor_ - pos).length() > kHoldReanchorMetres) anchor_ = pos;
  const btVector3 gravity = chassis.getGravity();
  btVector3 v = chassis.getLinearVelocity();
  for (const btVector3& axis : axes) {
    // Along the ground: no motion but a pull back to the hold point, less the push gravity is
    // about to add in the next step (velocity-level friction alone lets a slope creep).
    btScalar err = (anchor_ - pos).dot(axis);
    v -= axis * v.dot(axis);
    v += axis * (err * kHoldPull / dt - gravity.dot(axis) * dt);
  }
  chassis.setLinearVelocity(v);
  btVector3 w = chassis.getAngularVelocity();
  chassis.setAngularVelocity(w - up * w.dot(up));
}

}  // namespace engine

// One fixed physics step of a scene with the player's car and 300 static obstacles (plus the
// ground slab), through our PhysicsWorld and VehicleController, next to the same scene in a
// bare Bullet world with a plain btRaycastVehicle stepped directly. Target: our step at most
// 0.2 ms. BM_BareWorldNoVehicle is the bare world without the vehicle, for scale (the
// physics benchmark's bare figure is the same kind of number, with 200 boxes).
//
// The car drives down a lane between two rows of 150 boxes at about 40 km/h, weaving a
// little from side to side, so its wheel rays and body keep finding the boxes nearby in the
// broadphase; it is put back at the start of the lane before it reaches the end.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/held_drive_input.h"
#include "platform/vehicle/vehicle_controller.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr int kPerRow = 150;
constexpr float kSpacing = 2.0f;
constexpr float kLaneHalfWidth = 5.0f;
constexpr float kLaneStartZ = -140;
constexpr float kLaneEndZ = 140;

Vec3 obstaclePosition(int i) {
  float side = (i % 2 == 0) ? -1.0f : 1.0f;
  return {side * (kLaneHalfWidth + 0.5f), 0.5f, kLaneStartZ - 10 + static_cast<float>(i / 2) * kSpacing};
}

// Weaves gently about the middle of the lane: a slow swing plus a pull back to the centre
// line (x = 0) and to the lane's heading (+z).
float steerAt(int step, float x, float headingX) {
  float weave = 0.08f * std::sin(static_cast<float>(step) * kStep * 1.5f);
  return std::clamp(weave - 0.15f * x - 1.0f * headingX, -0.3f, 0.3f);
}

// ---- the bare Bullet world -------------------------------------------------------------------

class BareScene {
 public:
  explicit BareScene(bool withVehicle)
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_), box_(btVector3(0.5f, 0.5f, 0.5f)),
        ground_(btVector3(1000, 0.5f, 1000)), body_(btVector3(0.9f, 0.65f, 2.2f)) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.setForceUpdateAllAabbs(false);
    addStatic(ground_, btVector3(0, -0.5f, 0));
    for (int i = 0; i < 2 * kPerRow; ++i) {
      Vec3 p = obstaclePosition(i);
      addStatic(box_, btVector3(p.x, p.y, p.z));
    }
    // The car of vehicles.json: 1300 kg, centre of mass 0.4 m below the body box's middle.
    compound_.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.4f, -0.1f)), &body_);
    btVector3 inertia;
    compound_.calculateLocalInertia(1300, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1300, nullptr, &compound_, inertia);
    chassis_ = std::make_unique<btRigidBody>(info);
    chassis_->setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(chassis_.get());
    if (withVehicle) {
      raycaster_ = std::make_unique<btDefaultVehicleRaycaster>(&world_);
      vehicle_ = std::make_unique<btRaycastVehicle>(tuning_, chassis_.get(), raycaster_.get());
      vehicle_->setCoordinateSystem(0, 1, 2);
      const float xs[4] = {-0.78f, 0.78f, -0.78f, 0.78f}, zs[4] = {1.35f, 1.35f, -1.3f, -1.3f};
      for (int i = 0; i < 4; ++i) {
        btWheelInfo& w = vehicle_->addWheel(btVector3(xs[i], 0.07f, zs[i] - 0.1f), btVector3(0, -1, 0),
                                            btVector3(-1, 0, 0), 0.3f, 0.32f, tuning_, i < 2);
        w.m_suspensionStiffness = 48000.0f / 1300;
        w.m_wheelsDampingCompression = 3000.0f / 1300;
        w.m_wheelsDampingRelaxation = 4200.0f / 1300;
        w.m_maxSuspensionForce = 1300 * 9.81f * 4;
        w.m_frictionSlip = 1.2f;
        w.m_rollInfluence = 0.1f;
      }
      world_.addAction(vehicle_.get());
    }
    restart();
  }
  ~BareScene() {
    if (vehicle_) world_.removeAction(vehicle_.get());
    world_.removeRigidBody(chassis_.get());
    for (auto& b : statics_) world_.removeRigidBody(b.get());
  }

  void step() {
    if (chassis_->getCenterOfMassPosition().z() > kLaneEndZ) restart();
    if (vehicle_) {
      float speed = static_cast<float>(chassis_->getLinearVelocity().length());
      for (int i = 0; i < 2; ++i) {
        vehicle_->applyEngineForce(speed < 11 ? 2500.0f : 0.0f, i);
        const btVector3 p = chassis_->getCenterOfMassPosition();
        const btVector3 f = chassis_->getWorldTransform().getBasis().getColumn(2);
        vehicle_->setSteeringValue(steerAt(steps_, static_cast<float>(p.x()), static_cast<float>(f.x())) * 0.6f, i);
      }
    } else {
      chassis_->setLinearVelocity(btVector3(0, chassis_->getLinearVelocity().y(), 11));
    }
    ++steps_;
    world_.stepSimulation(kStep, 0, kStep);
    const btVector3 v = chassis_->getLinearVelocity();
    metres_ += std::sqrt(v.x() * v.x() + v.z() * v.z()) * kStep;
  }
  double metresPerStep() const { return metres_ / std::max(steps_, 1); }

 private:
  void addStatic(btCollisionShape& shape, const btVector3& at) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &shape);
    info.m_startWorldTransform.setOrigin(at);
    statics_.push_back(std::make_unique<btRigidBody>(info));
    world_.addRigidBody(statics_.back().get());
  }
  void restart() {
    btTransform t = btTransform::getIdentity();
    t.setOrigin(btVector3(0, 0.49f, kLaneStartZ));
    chassis_->setWorldTransform(t);
    chassis_->setInterpolationWorldTransform(t);
    chassis_->setLinearVelocity(btVector3(0, 0, 11));
    chassis_->setAngularVelocity(btVector3(0, 0, 0));
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btBoxShape box_, ground_, body_;
  btCompoundShape compound_;
  std::vector<std::unique_ptr<btRigidBody>> statics_;
  std::unique_ptr<btRigidBody> chassis_;
  btRaycastVehicle::btVehicleTuning tuning_;
  std::unique_ptr<btVehicleRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  int steps_ = 0;
  double metres_ = 0;
};

// ---- the same scene through the engine ------------------------------------------------------------

class EngineScene {
 public:
  EngineScene() {
    Log::setStderrEnabled(false);
    GameObject& ground = engine_.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({2000, 1, 2000});
    for (int i = 0; i < 2 * kPerRow; ++i) {
      GameObject& o = engine_.createObject("Obstacle");
      o.transform().setPosition(obstaclePosition(i));
      o.addComponent<BoxCollider>();
    }
    {
      Engine::BuildScope scope(engine_);
      GameObject& car = engine_.createObject("Car");
      car.setTag("Player");
      vehicle_ = &car.addComponent<VehicleController>();
      vehicle_->vehicleIndex = 0;
    }
    vehicle_->canControl = true;
    world_ = &engine_.system<PhysicsWorld>();
    restart();
  }

  // A frame's worth of driving input (the controller reads it in its update), then `steps`
  // bare physics steps.
  void steer(int step) {
    DriveInput in;
    in.throttle = vehicle_->speedKmh() < 40 ? 0.6f : 0.0f;
    const Transform& t = vehicle_->transform();
    in.steer = steerAt(step, t.position().x, t.forward().x);
    engine_.system<HeldDriveInput>().hold(in);
  }
  void physicsStep() {
    if (vehicle_->transform().position().z > kLaneEndZ) restart();
    steer(steps_++);
    world_->fixedStep(kStep);
  }
  void frame() {
    if (vehicle_->transform().position().z > kLaneEndZ) restart();
    steer(steps_++);
    engine_.step(kStep);
  }
  // The controller turns the held input into its drive input in its update; keep that fresh
  // without timing a whole frame each step.
  void refreshInput() { engine_.step(0); }
  float speedKmh() const { return vehicle_->speedKmh(); }
  float distanceMetres() const { return vehicle_->distanceTravelled(); }

 private:
  void restart() {
    vehicle_->transform().setPosition({0, 0, kLaneStartZ});
    vehicle_->transform().setEulerAngles({0, 0, 0});
  }
  Engine engine_;
  PhysicsWorld* world_ = nullptr;
  VehicleController* vehicle_ = nullptr;
  int steps_ = 0;
};

void BM_VehiclePhysicsStep(benchmark::State& state) {
  EngineScene scene;
  for (int i = 0; i < 100; ++i) scene.frame();
  int n = 0;
  for (auto _ : state) {
    scene.physicsStep();
    if (++n % 10 == 0) {
      state.PauseTiming();
      scene.refreshInput();
      state.ResumeTiming();
    }
  }
  // Shows that the car really drove: metres per step, about 0.2 at 40 km/h.
  state.counters["m_per_step"] = scene.distanceMetres() / static_cast<double>(n + 100);
}
BENCHMARK(BM_VehiclePhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_VehicleFrame(benchmark::State& state) {
  EngineScene scene;
  for (int i = 0; i < 100; ++i) scene.frame();
  int n = 0;
  for (auto _ : state) {
    scene.frame();
    ++n;
  }
  state.counters["m_per_step"] = scene.distanceMetres() / static_cast<double>(n + 100);
}
BENCHMARK(BM_VehicleFrame)->Unit(benchmark::kMicrosecond);

void BM_BareWorldWithRaycastVehicle(benchmark::State& state) {
  BareScene scene(true);
  for (int i = 0; i < 100; ++i) scene.step();
  for (auto _ : state) scene.step();
  state.counters["m_per_step"] = scene.metresPerStep();
}
BENCHMARK(BM_BareWorldWithRaycastVehicle)->Unit(benchmark::kMicrosecond);

void BM_BareWorldNoVehicle(benchmark::State& state) {
  BareScene scene(false);
  for (int i = 0; i < 100; ++i) scene.step();
  for (auto _ : state) scene.step();
  state.counters["m_per_step"] = scene.metresPerStep();
}
BENCHMARK(BM_BareWorldNoVehicle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

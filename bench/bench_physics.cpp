// One fixed physics step of a scene with one dynamic body and 200 static boxes (plus the ground
// slab), through our PhysicsWorld (joins and leaves, transform sync both ways, contact
// tracking and callback dispatch) next to the same scene in a bare Bullet world stepped
// directly. Target: our overhead per step at most 20 % over the bare world.
//
// The dynamic box is driven round a circle of 6 m at 3 m/s through the grid of boxes, so it
// keeps bumping into them (contacts begin and end, callbacks fire) and never falls asleep.
// BM_PairedOverhead steps both worlds in lockstep and reports the ratio directly. The
// movingCamera variants also move an unrelated object before every step, as a game frame
// does; the world must then look at every body's transform (the scene case the target is
// about is the plain one; both are reported).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr int kGridX = 20, kGridZ = 10;
constexpr float kSpacing = 3.0f;
constexpr float kSpeed = 3.0f;       // m/s
constexpr float kTurnRate = 0.5f;    // rad/s: a circle of 6 m radius
constexpr int kWarmUpSteps = 100;

Vec3 obstaclePosition(int i, int k) {
  return {(static_cast<float>(i) - kGridX / 2.0f) * kSpacing + 1.5f, 0.5f,
          (static_cast<float>(k) - kGridZ / 2.0f) * kSpacing + 1.5f};
}

Vec3 driveVelocity(int step, float verticalSpeed) {
  float angle = kTurnRate * kStep * static_cast<float>(step);
  return {kSpeed * std::cos(angle), verticalSpeed, kSpeed * std::sin(angle)};
}

// Drag of the engine's Rigidbody default (0.05 per second of angular drag) as Bullet damping.
btScalar angularDamping() { return static_cast<btScalar>(1.0 - std::pow(1.0 / (1.0 + 0.05 * kStep), 1.0 / kStep)); }

// ---- the same scene in a bare Bullet world -------------------------------------------------------

class BareScene {
 public:
  BareScene()
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_), box_(btVector3(0.5f, 0.5f, 0.5f)),
        groundShape_(btVector3(100, 0.5f, 100)) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.setForceUpdateAllAabbs(false);  // as PhysicsWorld sets it
    btVector3 inertia;
    box_.calculateLocalInertia(1, inertia);
    body_ = addBody(1, box_, btVector3(0, 0.5f, 0), inertia);
    body_->setDamping(0, angularDamping());
    body_->setSleepingThresholds(0.1f, 0.1f);
    addBody(0, groundShape_, btVector3(0, -0.5f, 0), btVector3(0, 0, 0));
    for (int i = 0; i < kGridX; ++i)
      for (int k = 0; k < kGridZ; ++k) {
        Vec3 p = obstaclePosition(i, k);
        addBody(0, box_, btVector3(p.x, p.y, p.z), btVector3(0, 0, 0));
      }
  }
  ~BareScene() {
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
  }

  void step() {
    Vec3 v = driveVelocity(steps_++, static_cast<float>(body_->getLinearVelocity().y()));
    body_->setLinearVelocity(btVector3(v.x, v.y, v.z));
    body_->activate(true);
    world_.stepSimulation(kStep, 0, kStep);
  }

 private:
  btRigidBody* addBody(btScalar mass, btCollisionShape& shape, const btVector3& at, const btVector3& inertia) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    bodies_.push_back(std::make_unique<btRigidBody>(info));
    world_.addRigidBody(bodies_.back().get());
    return bodies_.back().get();
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btBoxShape box_, groundShape_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  btRigidBody* body_ = nullptr;
  int steps_ = 0;
};

// ---- the scene through the engine ----------------------------------------------------------------

class HitCounter : public Behaviour {
  SPOTON_COMPONENT(HitCounter, Behaviour)

 public:
  int hits = 0;
  void onCollisionEnter(const Collision& c) override { hits += c.gameObject().compareTag("Obstacle"); }
};
void HitCounter::reflect(Reflector<HitCounter>&) {}

class EngineScene {
 public:
  // With `movingCamera`, a plain object (a chase camera, say) is moved before every step, so
  // the world cannot skip checking each body's transform for game moves.
  explicit EngineScene(bool movingCamera = false) {
    Log::setStderrEnabled(false);
    if (movingCamera) camera_ = &engine_.createObject("Camera");
    GameObject& mover = engine_.createObject("Mover");
    mover.transform().setPosition({0, 0.5f, 0});
    mover.addComponent<BoxCollider>();
    rb_ = &mover.addComponent<Rigidbody>();
    counter_ = &mover.addComponent<HitCounter>();
    GameObject& ground = engine_.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({200, 1, 200});
    for (int i = 0; i < kGridX; ++i)
      for (int k = 0; k < kGridZ; ++k) {
        GameObject& o = engine_.createObject("Obstacle");
        o.setTag("Obstacle");
        o.transform().setPosition(obstaclePosition(i, k));
        o.addComponent<BoxCollider>();
      }
    world_ = &engine_.system<PhysicsWorld>();
  }

  void step() {
    if (camera_) camera_->transform().setPosition(rb_->transform().position() + Vec3(0, 5, -10));
    rb_->setVelocity(driveVelocity(steps_++, rb_->velocity().y));
    world_->fixedStep(kStep);
  }
  void frame() {
    rb_->setVelocity(driveVelocity(steps_++, rb_->velocity().y));
    engine_.step(kStep);
  }
  int hits() const { return counter_->hits; }
  size_t bodies() { return world_->bodyCount(); }

 private:
  Engine engine_;
  PhysicsWorld* world_ = nullptr;
  Rigidbody* rb_ = nullptr;
  HitCounter* counter_ = nullptr;
  GameObject* camera_ = nullptr;
  int steps_ = 0;
};

void BM_BareBulletStep(benchmark::State& state) {
  BareScene scene;
  for (int i = 0; i < kWarmUpSteps; ++i) scene.step();
  for (auto _ : state) scene.step();
}
BENCHMARK(BM_BareBulletStep);

void BM_PhysicsWorldStep(benchmark::State& state) {
  EngineScene scene(state.range(0) != 0);
  for (int i = 0; i < kWarmUpSteps; ++i) scene.step();
  int before = scene.hits();
  for (auto _ : state) scene.step();
  state.counters["bodies"] = static_cast<double>(scene.bodies());
  state.counters["hits_per_1k_steps"] =
      1000.0 * (scene.hits() - before) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_PhysicsWorldStep)->ArgName("movingCamera")->Arg(0)->Arg(1);

// A whole engine frame of 20 ms (one fixed step plus the rest of an otherwise empty frame).
void BM_EngineFrameWithPhysics(benchmark::State& state) {
  EngineScene scene;
  for (int i = 0; i < kWarmUpSteps; ++i) scene.frame();
  for (auto _ : state) scene.frame();
}
BENCHMARK(BM_EngineFrameWithPhysics);

// Both worlds in lockstep, each step timed on its own: the overhead in percent of the bare step.
void BM_PairedOverhead(benchmark::State& state) {
  BareScene bare;
  EngineScene ours(state.range(0) != 0);
  for (int i = 0; i < kWarmUpSteps; ++i) {
    bare.step();
    ours.step();
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration bareTime{}, oursTime{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    bare.step();
    auto t1 = Clock::now();
    ours.step();
    auto t2 = Clock::now();
    bareTime += t1 - t0;
    oursTime += t2 - t1;
  }
  double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  double bareUs = std::chrono::duration<double, std::micro>(bareTime).count() / n;
  double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / n;
  state.counters["bare_us"] = bareUs;
  state.counters["ours_us"] = oursUs;
  state.counters["overhead_pct"] = bareUs > 0 ? 100.0 * (oursUs - bareUs) / bareUs : 0;
}
BENCHMARK(BM_PairedOverhead)->ArgName("movingCamera")->Arg(0)->Arg(1)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

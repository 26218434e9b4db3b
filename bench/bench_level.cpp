// The level scene: building one (all 30 level groups, six vehicles, the whole UI, wired) and
// one frame of a career level while the car drives, headless. Figures, not targets: a scene
// load should stay well inside the three frames a background load takes, and a frame of level
// play well inside a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "level/LevelManager.h"
#include "level/EnergyBarSR.h"
#include "level/ParkingDestination.h"
#include "platform/core/engine.h"
#include "platform/core/world_create.h"
#include "platform/ui/image.h"
#include "platform/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/player_prefs.h"
#include "platform/vehicle/held_drive_input.h"
#include "platform/vehicle/vehicle_controller.h"
#include "scenes/level_scenes.h"
#include "state/PrefKeys.h"

using namespace engine;

namespace {

void chooseCareer(int level) {
  PlayerPrefs::SetInt(PrefKeys::Mode, 1);
  PlayerPrefs::SetInt(PrefKeys::LevelID, level);
  PlayerPrefs::SetInt(PrefKeys::CarID, 0);
}

void BM_BuildLevelScene(benchmark::State& state) {
  Log::setStderrEnabled(false);
  Engine e;
  registerLevelScenes(e);
  chooseCareer(7);
  int scene = 1;
  for (auto _ : state) {
    e.scenes().loadSceneNow(scene);
    e.step(0.02);  // the first frame: placement, first-frame lookups
    scene = scene % 6 + 1;
  }
  state.counters["objects"] = static_cast<double>(e.allSceneObjects(true).size());
}
BENCHMARK(BM_BuildLevelScene)->Unit(benchmark::kMillisecond);

void BM_LevelFrameWhileDriving(benchmark::State& state) {
  Log::setStderrEnabled(false);
  Engine e;
  registerLevelScenes(e);
  chooseCareer(0);  // a straight road: nothing in the way, so the level keeps running
  e.scenes().loadSceneNow(1);
  e.step(0.02);
  LevelManager& lm = *LevelManager::StaticInstance;
  lm.startEngineButton();
  lm.SeatBeltButton();
  DriveInput in;
  in.throttle = 0.4f;
  e.system<HeldDriveInput>().hold(in);
  GameObject& car = lm.PlayerSrObj->gameObject();
  int frame = 0;
  for (auto _ : state) {
    e.step(0.02);
    // Back to the start before the bay, so every frame is a frame of driving.
    if (++frame % 100 == 0) {
      state.PauseTiming();
      car.transform().setPosition(lm.PlayerPos[0]->transform().position());
      car.transform().setEulerAngles({0, 0, 0});
      car.getComponent<Rigidbody>()->setVelocity({0, 0, 0});
      car.getComponent<Rigidbody>()->setAngularVelocity({0, 0, 0});
      state.ResumeTiming();
    }
  }
  // A run that ended (the bay reached, a crash) would time paused frames: say so.
  if (Time::timeScale() != 1 || lm.levcomptObj->activeSelf()) state.SkipWithError("the level stopped running");
  state.counters["kmh"] = lm.PlayerSrObj->speedKmh();
}
BENCHMARK(BM_LevelFrameWhileDriving)->Unit(benchmark::kMicrosecond);

// A frame of level 1 while the car ploughs along its row of cones, the cones as loose bodies
// (arg 1, as the levels build them) or as fixed boxes (arg 0, as they were before).
void BM_LevelFrameThroughCones(benchmark::State& state) {
  Log::setStderrEnabled(false);
  Engine e;
  registerLevelScenes(e);
  chooseCareer(0);
  e.scenes().loadSceneNow(1);
  e.step(0.02);
  LevelManager& lm = *LevelManager::StaticInstance;
  lm.startEngineButton();
  lm.SeatBeltButton();
  std::vector<GameObject*> cones;
  for (GameObject* o : lm.AllLevels[0]->children())
    if (o->name() == "Cone") cones.push_back(o);
  if (state.range(0) == 0)
    for (GameObject* c : cones) destroy(*c->getComponent<Rigidbody>());
  std::vector<std::pair<Vec3, Quat>> conePoses;
  for (GameObject* c : cones) conePoses.emplace_back(c->transform().position(), c->transform().rotation());
  // Lined up behind the left-hand row of cones.
  const Vec3 first = cones.front()->transform().position();
  GameObject& car = lm.PlayerSrObj->gameObject();
  auto restart = [&] {
    car.transform().setPosition({first.x, 0.05f, first.z - 12});
    car.transform().setEulerAngles({0, 0, 0});
    car.getComponent<Rigidbody>()->setVelocity({0, 0, 0});
    car.getComponent<Rigidbody>()->setAngularVelocity({0, 0, 0});
    for (size_t i = 0; i < cones.size(); ++i) {
      cones[i]->transform().setPosition(conePoses[i].first);
      cones[i]->transform().setRotation(conePoses[i].second);
      if (auto* rb = cones[i]->getComponent<Rigidbody>()) rb->setVelocity({0, 0, 0}), rb->setAngularVelocity({0, 0, 0});
    }
  };
  restart();
  DriveInput in;
  in.throttle = 0.5f;
  e.system<HeldDriveInput>().hold(in);
  int frame = 0;
  for (auto _ : state) {
    e.step(0.02);
    if (++frame % 120 == 0) {
      state.PauseTiming();
      restart();
      // The hits cost collisions and energy; keep the level running.
      if (ParkingDestination* g = e.findObjectOfType<ParkingDestination>()) g->CollisionCount = 1000;
      if (auto* bar = car.getComponent<EnergyBarSR>(); bar && bar->progressBarImg) bar->progressBarImg->setFillAmount(1);
      state.ResumeTiming();
    }
  }
  if (Time::timeScale() != 1) state.SkipWithError("the level stopped running");
  state.counters["cones"] = static_cast<double>(cones.size());
}
BENCHMARK(BM_LevelFrameThroughCones)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

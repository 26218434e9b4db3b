#include "headless_demo.h"

#include <cmath>
#include <cstdio>

#include "level/LevelManager.h"
#include "platform/engine.h"
#include "platform/prefs/player_prefs.h"
#include "platform/vehicle/held_drive_input.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/PrefKeys.h"

namespace {

constexpr double kDt = 0.02;

void run(engine::Engine& eng, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds / kDt) && !eng.quitRequested(); ++i) eng.step(kDt);
}

}  // namespace

int runHeadlessDemo(engine::Engine& eng, double seconds) {
  std::printf("Spot On Parking %s - headless demo (no display): a drive through career level 1\n", SPOTON_VERSION);
  run(eng, 1.0);  // the menu's first frames: first-run defaults, the start-up advert

  PlayerPrefs::SetInt(PrefKeys::Mode, 1);
  PlayerPrefs::SetInt(PrefKeys::LevelID, 0);
  eng.scenes().loadScene(1);
  run(eng, 0.5);
  LevelManager* level = LevelManager::StaticInstance.get();
  if (!level || !level->PlayerSrObj) {
    std::printf("the level did not start; see the log\n");
    return 1;
  }
  level->startEngineButton();
  level->SeatBeltButton();

  // A simple driver: steer toward the level's parking bay, slow down near it.
  auto& held = eng.system<engine::HeldDriveInput>();
  engine::DriveInput input;
  double elapsed = 0, nextReport = 0;
  bool parked = false;
  while (elapsed < seconds && !eng.quitRequested()) {
    level = LevelManager::StaticInstance.get();
    engine::VehicleController* car = level ? level->PlayerSrObj.get() : nullptr;
    engine::GameObject* bay = level && !level->EndPos.empty() ? level->EndPos[0].get() : nullptr;
    if (!car || !bay) break;
    engine::Vec3 toBay = bay->transform().position() - car->transform().position();
    toBay.y = 0;
    const float distance = glm::length(toBay);
    // Follow the bay's centre line: aim 6 m ahead along it, never past the bay's centre.
    const engine::Vec3 bayFwd = bay->transform().forward();
    const float along = -glm::dot(toBay, bayFwd);  // negative short of the centre
    engine::Vec3 toAim = bay->transform().position() + bayFwd * std::min(along + 6.0f, 0.0f) - car->transform().position();
    toAim.y = 0;
    const engine::Vec3 fwd = car->transform().forward();
    const float side = glm::cross(fwd, toAim).y;  // > 0: aim to the right (+x is right of +z)
    const float aimDistance = std::max(glm::length(toAim), 1.0f);
    input.steer = std::clamp(side / aimDistance * 2.0f, -1.0f, 1.0f);
    input.throttle = distance > 12 ? 0.7f : (car->speedKmh() > 8 ? 0.0f : 0.35f);
    input.brake = distance < 12 && car->speedKmh() > 10 ? 0.6f : 0.0f;
    held.hold(input);
    eng.step(kDt);
    elapsed += kDt;
    if (elapsed >= nextReport) {
      std::printf("  t=%4.1fs  speed %5.1f km/h  gear %d  driven %5.1f m  bay %5.1f m ahead\n", elapsed,
                  car->speedKmh(), car->currentGear(), car->distanceTravelled(), distance);
      nextReport += 1.0;
    }
    if (level->levcomptObj && level->levcomptObj->activeInHierarchy()) {
      parked = true;
      break;
    }
  }
  run(eng, 1.0);  // the complete panel rates the run
  std::printf("%s; cash %d, stars %d, levels open %d\n", parked ? "Parked: level complete" : "Not parked in time",
              PlayerPrefs::GetInt(PrefKeys::Tcoins), PlayerPrefs::GetInt("Level0"),
              PlayerPrefs::GetInt(PrefKeys::LevelNum));
  return 0;
}

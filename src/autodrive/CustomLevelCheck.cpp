/*
 * Waits until the level's manager and its player object exist, then plans the level once from the
 * live scene. On failure it logs the reason, leaves a refusal message, ends the custom run and
 * loads scene 0.
 */
#include "autodrive/CustomLevelCheck.h"

#include "autodrive/hybrid_astar.h"
#include "autodrive/level_solver.h"
#include "autodrive/parking_problem.h"
#include "level/CustomLevelRun.h"
#include "level/LevelManager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/vehicle/vehicle_controller.h"

void CustomLevelCheck::reflect(engine::Reflector<CustomLevelCheck>& r) {
  r.field("checked", &CustomLevelCheck::checked).field("plannable", &CustomLevelCheck::plannable);
}

void CustomLevelCheck::onUpdate() {
  if (checked) return;
  LevelManager* lm = LevelManager::StaticInstance.get();
  if (!lm || !lm->PlayerSrObj) return;
  // Set before the search, so later frames skip it; until this point each frame returns early and
  // tries again.
  checked = true;
  const autodrive::ParkingProblem problem = autodrive::extractParkingProblem();
  if (problem.ok()) {
    autodrive::HybridAStar planner(problem);
    plannable = autodrive::planWithAttempts(planner, problem.start).found;
  }
  if (plannable) return;
  engine::Log::warning("the level from the code cannot be parked: " + (problem.ok() ? std::string("no plan found") : problem.error));
  CustomLevelRun::refuse("这个关卡连自动驾驶也停不进去，已放弃");
  CustomLevelRun::end();
  engine::world::scenes().loadScene(0);
}

/*
 * Takes the first live parking goal the scene search yields and turns its transform and box
 * collider into the bay's place, keeping nothing between calls.
 */
#include "assists/BayLocator.h"

#include "level/ParkingDestination.h"
#include "platform/engine.h"
#include "platform/physics/box_collider.h"

using namespace engine;

ParkingDestination* findActiveGoal() {
  for (ParkingDestination* goal : world::findObjectsOfType<ParkingDestination>(false))
    if (goal->isActiveAndEnabled()) return goal;
  return nullptr;
}

BayPlace bayOf(const ParkingDestination& goal) {
  BayPlace bay;
  const Transform& t = goal.transform();
  bay.found = true;
  bay.headingDeg = t.eulerAngles().y;
  bay.centreWorld = t.position();
  if (const auto* box = goal.gameObject().getComponent<BoxCollider>()) {
    // The box's centre is in the goal's own frame, so it is turned before being added. Without a
    // box, the goal's position stands and the size stays zero.
    bay.centreWorld = t.position() + t.rotation() * box->center();
    bay.sizeM = {box->size().x, box->size().z};
  }
  return bay;
}

BayPlace findActiveBay() {
  const ParkingDestination* goal = findActiveGoal();
  return goal ? bayOf(*goal) : BayPlace{};
}

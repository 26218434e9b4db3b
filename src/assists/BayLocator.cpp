#include "assists/BayLocator.h"

#include "level/ParkingDestination.h"
#include "platform/engine.h"
#include "platform/physics/box_collider.h"

using namespace engine;

BayPlace findActiveBay(Engine& e) {
  BayPlace bay;
  for (ParkingDestination* goal : e.findObjectsOfType<ParkingDestination>(false)) {
    if (!goal->isActiveAndEnabled()) continue;
    const Transform& t = goal->transform();
    bay.found = true;
    bay.headingDeg = t.eulerAngles().y;
    bay.centreWorld = t.position();
    if (const auto* box = goal->gameObject().getComponent<BoxCollider>()) {
      bay.centreWorld = t.position() + t.rotation() * box->center();
      bay.sizeM = {box->size().x, box->size().z};
    }
    return bay;
  }
  return bay;
}

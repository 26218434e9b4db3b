/*
 * Finds the two cameras at start and toggles between them on the button's handler. The chase
 * camera's enabled state alone decides the direction of the switch, and the orbit camera is set to
 * its opposite.
 */
#include "level/ChangeCamView.h"

#include "level/LevelManager.h"
#include "platform/engine.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/orbit_camera.h"
#include "platform/vehicle/vehicle_controller.h"

void ChangeCamView::reflect(engine::Reflector<ChangeCamView>& r) {
  r.field("PlayerOrbitCam", &ChangeCamView::PlayerOrbitCam)
      .field("playerCameraObj", &ChangeCamView::playerCameraObj)
      .field("playerObj", &ChangeCamView::playerObj)
      .handler("CameraViewChange", &ChangeCamView::CameraViewChange);
}

void ChangeCamView::onStart() {
  PlayerOrbitCam = engine::world::findObjectOfType<engine::OrbitCamera>(true);
  // Starts with the orbit camera off, so the first press during the intro flight, when the chase
  // camera is off too, turns the chase camera on.
  if (engine::OrbitCamera* orbit = PlayerOrbitCam.get()) orbit->setEnabled(false);
  playerCameraObj = engine::world::findObjectOfType<engine::ChaseCamera>(true);
  playerObj = engine::world::findObjectOfType<engine::VehicleController>();
}

void ChangeCamView::CameraViewChange() {
  LevelManager* lm = LevelManager::StaticInstance.get();
  if (!lm || lm->isPauseMenu || lm->isLevelComplete || lm->isLevelFailed) return;
  engine::ChaseCamera* chase = playerCameraObj.get();
  engine::OrbitCamera* orbit = PlayerOrbitCam.get();
  if (!chase || !orbit) return;
  // Read before the toggle, because the lines below still need the old state to tell which camera
  // hands over its pose.
  const bool chaseWasOn = chase->enabled();
  chase->setEnabled(!chaseWasOn);
  orbit->setEnabled(chaseWasOn);
  engine::Transform& from = chaseWasOn ? chase->transform() : orbit->transform();
  engine::Transform& to = chaseWasOn ? orbit->transform() : chase->transform();
  to.setPosition(from.position());
  to.setRotation(engine::math::fromEuler(from.eulerAngles()));
}

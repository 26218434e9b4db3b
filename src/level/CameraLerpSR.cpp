/*
 * Flies the camera from a high view of the parking spot to the driver's view. onCreate moves two
 * marker objects to the points of the current level, and onUpdate then steers toward them frame by
 * frame, first to targetView and then to target. The counter field separates the two phases, and
 * the vehicle camera's enabled state stops the flight.
 */
#include "level/CameraLerpSR.h"

#include <algorithm>
#include <cmath>

#include "level/LevelManager.h"
#include "platform/app/camera.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/vehicle/chase_camera.h"
#include "state/GameState.h"
#include "state/PrefKeys.h"

bool CameraLerpSR::islerpCompleted = false;

using engine::math::slerp;

void CameraLerpSR::reflect(engine::Reflector<CameraLerpSR>& r) {
  r.field("target", &CameraLerpSR::target)
      .field("targetView", &CameraLerpSR::targetView)
      .field("cameraSR", &CameraLerpSR::cameraSR)
      .field("lerpSR", &CameraLerpSR::lerpSR)
      .field("playerCamPos", &CameraLerpSR::playerCamPos)
      .field("ParkCamPos", &CameraLerpSR::ParkCamPos)
      .field("counter", &CameraLerpSR::counter)
      .staticField("islerpCompleted", &CameraLerpSR::islerpCompleted);
}

void CameraLerpSR::onCreate() {
  // The career level key in every mode, as the vehicle camera reads it.
  const size_t points = std::min(playerCamPos.size(), ParkCamPos.size());
  engine::GameObject* driver = nullptr;
  engine::GameObject* park = nullptr;
  // With either list empty both pointers stay null, and the markers keep the pose they already
  // have.
  if (points > 0) {
    int n = GameState::ReadIndex(PrefKeys::LevelID, static_cast<int>(points));
    driver = playerCamPos[n].get();
    park = ParkCamPos[n].get();
  }
  engine::GameObject* t = target.get();
  engine::GameObject* view = targetView.get();
  if (t && driver) {
    t->transform().setPosition(driver->transform().position());
    t->transform().setRotation(driver->transform().rotation());
  }
  if (view && park) {
    engine::Vec3 p = park->transform().position();
    // Only x and z come from the parking point; the height is fixed.
    view->transform().setPosition({p.x, kHighViewHeight, p.z});
    view->transform().setRotation(park->transform().rotation());
  }
  if (view) {
    // Only the heading is taken over, so the camera keeps its own pitch and roll.
    engine::Vec3 own = transform().eulerAngles();
    transform().setEulerAngles({own.x, view->transform().eulerAngles().y, own.z});
  }
}

// The flag is static and would otherwise still be true from an earlier flight.
void CameraLerpSR::onStart() { islerpCompleted = false; }

void CameraLerpSR::onUpdate() {
  engine::Camera* cam = gameObject().getComponent<engine::Camera>();
  engine::GameObject* t = target.get();
  engine::GameObject* view = targetView.get();
  if (!cam || !t || !view) return;
  const float dt = engine::Time::deltaTime();
  engine::Transform& me = transform();

  // The counter test matters once phase two widens the view past 20 again: without it the camera
  // would fall back into phase one.
  if (cam->fieldOfViewDegrees >= kZoomedInFov && counter == 0) {
    cam->fieldOfViewDegrees -= kZoomDegreesPerSecond * dt;
    me.setPosition(slerp(me.position(), view->transform().position(), 2 * dt));
    return;
  }

  engine::ChaseCamera* chase = cameraSR.get();
  if (chase && chase->enabled()) return;
  counter = 1;
  // Closes 3.2 percent of the remaining gap per frame: from 20 the first step is 0.96 degrees, and
  // later steps shrink.
  cam->fieldOfViewDegrees += (kDriverFov - cam->fieldOfViewDegrees) * 0.032f;
  me.setRotation(slerp(me.rotation(), t->transform().rotation(), dt));
  // The second test below handles the wrap at 0: headings of 358 and 2 differ by 356 here but lie
  // only 4 degrees apart.
  const float headingGap = std::abs(me.eulerAngles().y - t->transform().eulerAngles().y);
  if (headingGap <= 5 || headingGap > 355) me.setPosition(slerp(me.position(), t->transform().position(), 2 * dt));

  const float pitch = me.eulerAngles().x;
  if (std::abs(pitch - t->transform().eulerAngles().x) <= 1 || pitch < kLevelPitch) {
    if (chase) chase->setEnabled(true);
    if (CameraLerpSR* self = lerpSR.get()) self->setEnabled(false);
    islerpCompleted = true;
    if (LevelManager* lm = LevelManager::StaticInstance.get()) lm->ControllAnimMenu();
  }
}

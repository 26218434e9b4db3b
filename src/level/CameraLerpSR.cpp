/*
 * Poses the camera for the level's opening shot and then blends it to the driver's view. onCreate
 * places the two marker objects, target and targetView, from the current level's entries, onStart
 * resets the timing, and onUpdate then moves the camera between the markers by elapsed time alone.
 * The end of the journey, a tap, a started engine and skip() all lead to handOver, which switches
 * the vehicle camera on and this component off.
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
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/vehicle/chase_camera.h"
#include "state/GameState.h"
#include "state/PrefKeys.h"

bool CameraLerpSR::islerpCompleted = false;

void CameraLerpSR::reflect(engine::Reflector<CameraLerpSR>& r) {
  r.field("target", &CameraLerpSR::target)
      .field("targetView", &CameraLerpSR::targetView)
      .field("cameraSR", &CameraLerpSR::cameraSR)
      .field("lerpSR", &CameraLerpSR::lerpSR)
      .field("playerCamPos", &CameraLerpSR::playerCamPos)
      .field("ParkCamPos", &CameraLerpSR::ParkCamPos)
      .field("counter", &CameraLerpSR::counter)
      .field("elapsedSeconds", &CameraLerpSR::elapsedSeconds)
      .staticField("islerpCompleted", &CameraLerpSR::islerpCompleted);
}

// The shorter of the two lists sets the count, because one index is used in both. With no points
// the markers stay where the scene put them, and the camera still takes targetView's pose.
void CameraLerpSR::onCreate() {
  // The career level key in every mode, as the vehicle camera reads it.
  const size_t points = std::min(playerCamPos.size(), ParkCamPos.size());
  engine::GameObject* driver = nullptr;
  engine::GameObject* park = nullptr;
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
    // Straight down on the bay, the way in from the start running up the screen.
    engine::Vec3 p = park->transform().position();
    // Only x and z come from the bay; the height is fixed, so the shot looks the same whatever
    // height the park point has. A pitch of 90 looks straight down, and the yaw turns the picture
    // with the bay.
    view->transform().setPosition({p.x, kHighViewHeight, p.z});
    view->transform().setEulerAngles({90, park->transform().eulerAngles().y, 0});
  }
  if (view) {
    transform().setPosition(view->transform().position());
    transform().setRotation(view->transform().rotation());
    if (auto* cam = gameObject().getComponent<engine::Camera>()) cam->fieldOfViewDegrees = kBayViewFov;
  }
}

void CameraLerpSR::onStart() {
  islerpCompleted = false;
  elapsedSeconds = 0;
  counter = 0;
}

// The camera jumps to the target first, so a skipped intro ends in the same pose as a finished one
// before the vehicle camera is enabled. Each reference is tested by itself, so a missing one does
// not stop the later steps.
void CameraLerpSR::handOver() {
  if (engine::GameObject* t = target.get()) {
    transform().setPosition(t->transform().position());
    transform().setRotation(t->transform().rotation());
  }
  if (auto* cam = gameObject().getComponent<engine::Camera>()) cam->fieldOfViewDegrees = kDriverFov;
  if (engine::ChaseCamera* chase = cameraSR.get()) chase->setEnabled(true);
  if (CameraLerpSR* self = lerpSR.get()) self->setEnabled(false);
  islerpCompleted = true;
  if (LevelManager* lm = LevelManager::StaticInstance.get()) lm->ControllAnimMenu();
}

// Once the intro has disabled this component the call does nothing, so the hand-over is not
// repeated.
void CameraLerpSR::skip() {
  if (isActiveAndEnabled()) handOver();
}

void CameraLerpSR::onUpdate() {
  engine::Camera* cam = gameObject().getComponent<engine::Camera>();
  engine::GameObject* t = target.get();
  engine::GameObject* view = targetView.get();
  // Without the camera or either marker the clock does not advance and taps are not read.
  if (!cam || !t || !view) return;
  // The vehicle camera switched on some other way: the intro is over, with no hand-over.
  if (engine::ChaseCamera* chase = cameraSR.get(); chase && chase->enabled()) {
    if (CameraLerpSR* self = lerpSR.get()) self->setEnabled(false);
    return;
  }
  const LevelManager* lm = LevelManager::StaticInstance.get();
  const bool tapped = engine::world::system<engine::InputSystem>().pointerDownThisFrame(0);
  if ((lm && lm->isReadytoGo) || tapped) {
    handOver();
    return;
  }

  elapsedSeconds += engine::Time::deltaTime();
  engine::Transform& me = transform();
  if (elapsedSeconds < kShowBaySeconds) {
    counter = 0;
    me.setPosition(view->transform().position());
    me.setRotation(view->transform().rotation());
    cam->fieldOfViewDegrees = kBayViewFov;
    return;
  }
  counter = 1;
  // Progress of the journey from 0 to 1: at 1.9 seconds it is (1.9 - 1.0) / 1.8 = 0.5, and at 2.8
  // seconds it reaches 1.
  const float u = std::clamp((elapsedSeconds - kShowBaySeconds) / kTravelSeconds, 0.0f, 1.0f);
  if (u >= 1) {
    handOver();
    return;
  }
  // A quarter of the way in time, u = 0.25, gives s of about 0.16, so the camera starts slowly; u
  // = 0.5 gives exactly 0.5.
  const float s = u * u * (3 - 2 * u);  // eased in and out
  // Blending from the markers, not from the camera's own last pose, keeps the path independent of
  // the frame rate.
  me.setPosition(glm::mix(view->transform().position(), t->transform().position(), s));
  me.setRotation(engine::math::slerp(view->transform().rotation(), t->transform().rotation(), s));
  cam->fieldOfViewDegrees = kBayViewFov + (kDriverFov - kBayViewFov) * s;
}

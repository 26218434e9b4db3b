/*
 * Turns the camera each frame and slides it between stored spots, as two independent jobs.
 * onUpdate writes only the angles and the Move routine only the position, so a slide can run while
 * the camera keeps turning. The button handlers and the N key share targetPosition as the current
 * spot and hand it to MoveTo, which checks the range before starting a slide.
 */
#include "menu/GarageCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/input/input.h"

void GarageCamera::reflect(engine::Reflector<GarageCamera>& r) {
  r.field("target", &GarageCamera::target)
      .field("camPosition", &GarageCamera::camPosition)
      .field("cameraMoveSpeed", &GarageCamera::cameraMoveSpeed)
      .field("currentAngle", &GarageCamera::currentAngle)
      .field("targetPosition", &GarageCamera::targetPosition)
      .handler("NextTarget", &GarageCamera::NextTarget)
      .handler("DeActivateTarget", &GarageCamera::DeActivateTarget)
      .handler("GoTarget", &GarageCamera::GoTarget);
}

// fmod keeps the sign of b - a, so the two corrections bring delta into -180..180. From 350 to 10,
// -340 becomes 20, and t = 0.5 returns 360: the result is not wrapped.
float GarageCamera::LerpAngle(float a, float b, float t) {
  float delta = std::fmod(b - a, 360.0f);
  if (delta < 0) delta += 360.0f;
  if (delta > 180.0f) delta -= 360.0f;
  return a + delta * std::clamp(t, 0.0f, 1.0f);
}

void GarageCamera::onStart() { startRoutine(TakeAngles()); }

engine::Routine GarageCamera::TakeAngles() {
  co_await engine::endOfFrame();
  currentAngle = transform().eulerAngles();
}

void GarageCamera::onUpdate() {
  engine::GameObject* t = target.get();
  if (!t) return;
  transform().lookAt(t->transform().position());
  // Read after lookAt, so the easing starts from the look direction each frame and does not build
  // on the last frame's result.
  const engine::Vec3 cam = transform().eulerAngles();
  const engine::Vec3 goal = t->transform().eulerAngles();
  const float fraction = std::clamp(engine::Time::deltaTime(), 0.0f, 1.0f);
  for (int i = 0; i < 3; ++i) currentAngle[i] = LerpAngle(cam[i], goal[i], fraction);
  transform().setEulerAngles(currentAngle);
  if (engine::Input::getKeyDown("N")) NextTarget();
}

void GarageCamera::MoveTo(size_t spot) {
  if (spot < camPosition.size()) startRoutine(Move(camPosition[spot]));
}

// With no spots, last is -1, the index stays 0 and MoveTo ignores the call.
void GarageCamera::NextTarget() {
  const int last = static_cast<int>(camPosition.size()) - 1;
  targetPosition = targetPosition >= last ? 0 : targetPosition + 1;
  MoveTo(static_cast<size_t>(targetPosition));
}

void GarageCamera::DeActivateTarget() {
  if (targetPosition != 1) return;
  targetPosition = 0;
  MoveTo(0);
}

void GarageCamera::GoTarget(int) { MoveTo(static_cast<size_t>(targetPosition)); }

engine::Routine GarageCamera::Move(engine::Vec3 end) {
  const engine::Vec3 start = transform().position();
  float t = 0;
  for (;;) {
    t += engine::Time::deltaTime() * cameraMoveSpeed;
    // The clamp makes the last step land exactly on end, even when a long frame takes t past 1.
    transform().setPosition(start + (end - start) * std::clamp(t, 0.0f, 1.0f));
    if (t >= 1) break;
    co_await engine::nextFrame();
  }
}

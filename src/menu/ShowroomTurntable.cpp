/*
 * Gathers real time while a page is open and spends it in whole steps, so the transform is written
 * only on frames where a step falls due. The running angle is seeded from the scene's own in
 * onStart, and turning() gates each update.
 */
#include "menu/ShowroomTurntable.h"

#include <cmath>

#include "platform/core/reflect_json.h"

#include "platform/core/time.h"

void ShowroomTurntable::reflect(engine::Reflector<ShowroomTurntable>& r) {
  r.field("degreesPerSecond", &ShowroomTurntable::degreesPerSecond)
      .field("stepsPerSecond", &ShowroomTurntable::stepsPerSecond)
      .field("turnsUnder", &ShowroomTurntable::turnsUnder)
      .field("stoppedBy", &ShowroomTurntable::stoppedBy)
      .field("headingDeg", [](const ShowroomTurntable& t) { return engine::Json(t.headingDeg()); })
      .field("turning", [](const ShowroomTurntable& t) { return engine::Json(t.turning()); });
}

bool ShowroomTurntable::turning() const {
  bool shown = false;
  for (const auto& h : turnsUnder)
    if (const engine::GameObject* o = h.get(); o && o->activeInHierarchy()) shown = true;
  for (const auto& h : stoppedBy)
    if (const engine::GameObject* o = h.get(); o && o->activeInHierarchy()) return false;
  return shown;
}

void ShowroomTurntable::onStart() { headingDeg_ = transform().localEulerAngles().y; }

void ShowroomTurntable::onUpdate() {
  if (!turning()) {
    // Drops the partial step, so turning resumes after a full step's wait.
    sinceStepSeconds_ = 0;
    return;
  }
  // Real time: the menu turns on while the host has the game paused under an advert's close.
  sinceStepSeconds_ += engine::Time::unscaledDeltaTime();
  // The minimum of 1 rules out division by zero.
  const float step = 1.0f / std::max(stepsPerSecond, 1.0f);
  if (sinceStepSeconds_ < step) return;
  // At 15 steps a second, 0.25 s holds 3 whole steps: 0.2 s is spent, 0.05 s carries over, and 12
  // degrees a second adds 2.4 degrees.
  const float steps = std::floor(sinceStepSeconds_ / step);
  sinceStepSeconds_ -= steps * step;
  headingDeg_ = std::fmod(headingDeg_ + degreesPerSecond * steps * step, 360.0f);
  // Read back first so that the x and z angles survive.
  engine::Vec3 e = transform().localEulerAngles();
  e.y = headingDeg_;
  transform().setLocalEulerAngles(e);
}

#pragma once
// GarageCamera: the camera of the vehicle showroom. Every frame, while it has a target, it
// looks at the target and then eases each of its angles toward the target's own angles (by the
// frame time as a fraction, the shorter way round); the key N steps to the next camera spot.
// Moves between spots run as routines on scaled time: position = start + (end - start) * t,
// t growing by frame time * cameraMoveSpeed up to 1. Two moves started one after the other
// both run until each has finished.
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class GarageCamera : public engine::Behaviour {
  SPOTON_COMPONENT(GarageCamera, engine::Behaviour)

 public:
  engine::Handle<engine::GameObject> target;  // none: the camera does nothing
  std::vector<engine::Vec3> camPosition;
  float cameraMoveSpeed = 1;

  void NextTarget();
  void DeActivateTarget();
  void GoTarget(int number);
  void SetTarget(engine::GameObject* t) { target = t; }

  int TargetPosition() const { return targetPosition; }

  void onStart() override;
  void onUpdate() override;

  // Mathf-style LerpAngle: from `a` toward `b` by fraction t (clamped to 0..1), the shorter way.
  static float LerpAngle(float a, float b, float t);

 private:
  engine::Routine TakeAngles();
  engine::Routine Move(engine::Vec3 end);
  void MoveTo(size_t spot);

  engine::Vec3 currentAngle{0, 0, 0};
  int targetPosition = 0;
};

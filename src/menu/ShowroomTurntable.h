#pragma once
// ShowroomTurntable: turns the menu's showroom vehicle slowly about the vertical, while one of
// the pages it shows under is open and nothing covers it (a dialog card, the garage).
//
// The turn moves in steps, `stepsPerSecond` of them: the frames in between look the same and
// the renderer skips them, so the menu's 3D scene is drawn a few times a second, not every
// frame. At 12 degrees a second in 15 steps a step is under a degree: the eye reads it as a
// smooth turn.
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class ShowroomTurntable : public engine::Behaviour {
  SPOTON_COMPONENT(ShowroomTurntable, engine::Behaviour)

 public:
  float degreesPerSecond = 12;
  float stepsPerSecond = 15;
  std::vector<engine::Handle<engine::GameObject>> turnsUnder;  // it turns while any is active
  std::vector<engine::Handle<engine::GameObject>> stoppedBy;   // and none of these is

  bool turning() const;
  float headingDeg() const { return headingDeg_; }
  void onStart() override;
  void onUpdate() override;

 private:
  float headingDeg_ = 0;
  float sinceStepSeconds_ = 0;
};

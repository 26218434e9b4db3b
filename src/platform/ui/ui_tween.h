#pragma once
// A panel animation: moves one property of its object from `from` to `to` over
// `durationSeconds`, on REAL time (it keeps running at time scale 0, which is when most panels
// open: pause, failure, level complete).
//
//   Scale     the Transform's local scale (x, y, z)
//   Position  the RectTransform's anchored position (x, y), or the local position without one
//   Alpha     a CanvasGroup's alpha on the object (added on first use); `from.x` and `to.x`
//
// Control, as the panels use it:
//   playForward()    runs from where it stands toward the end (nothing when already there)
//   playBackwards()  runs from where it stands back toward the start (nothing when there)
//   restart()        jumps to the start at once, then waits `delaySeconds` and plays forward
//   kill()           stops for good, leaving the property where it is; later calls do nothing
// Loops: `loops` cycles (-1 = forever), each restarting or, with Yoyo, reversing; the pulsing
// start-engine button is a forever Yoyo on scale. The animation keeps running while its object
// is inactive (a panel that closes plays backwards while already hidden) and stops with its
// destruction. Stepped by UiSystem in step 5 of the frame.
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {

enum class TweenProperty { Scale, Position, Alpha };
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InBack, OutBack, OutBounce };
enum class LoopType { Restart, Yoyo };

// t in 0..1 -> eased 0..1 (the Back eases overshoot outside it on purpose).
float applyEase(Ease ease, float t);

class UiTween : public Behaviour {
  SPOTON_COMPONENT(UiTween, Behaviour)
 public:
  TweenProperty property = TweenProperty::Scale;
  Vec3 from{0, 0, 0};
  Vec3 to{1, 1, 1};
  float durationSeconds = 0.3f;
  float delaySeconds = 0;  // before a restart plays
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1 = forever
  LoopType loopType = LoopType::Restart;
  bool autoPlay = false;  // restart() when the object first starts

  // Sets the animated property and its two ends in one go.
  UiTween& configure(TweenProperty p, Vec3 fromValue, Vec3 toValue, float seconds, Ease e = Ease::OutQuad);

  void playForward();
  void playBackwards();
  void restart();
  void kill();

  bool isPlaying() const { return playing_; }
  bool isKilled() const { return killed_; }
  bool isBackwards() const { return direction_ < 0; }
  // Seconds along the whole timeline (all loops), 0 at the start.
  double elapsedSeconds() const { return elapsed_; }
  // At the end of the timeline (never for endless loops).
  bool isComplete() const;

  // Called when playing forward reaches the end / playing backwards reaches the start.
  std::vector<std::function<void()>> onComplete;
  std::vector<std::function<void()>> onRewind;

  // Moves the animation on by real seconds and applies the value; UiSystem calls it.
  void advance(float unscaledSeconds);
  // Applies the value for the current position now.
  void apply() const;

  void onStart() override;

 private:
  double totalSeconds() const;  // infinity for endless loops
  void startPlaying(int direction);
  void finish(bool atEnd);

  double elapsed_ = 0;
  double delayLeft_ = 0;
  int direction_ = 1;
  bool playing_ = false;
  bool killed_ = false;
};

}  // namespace engine

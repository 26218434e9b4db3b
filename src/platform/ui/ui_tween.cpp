/*
 * Plays one animation as a position on a single timeline, elapsed_, which spans every loop and
 * stays between 0 and totalSeconds(). The control methods set the direction and hand the tween to
 * UiSystem, whose calls to advance() use up the delay, move the position and detect either end.
 * apply() derives the cycle, the eased share and the value from that position alone, so playing
 * backwards retraces the same values. Killing is final: both the control methods and advance()
 * check for it.
 */
#include "platform/ui/ui_tween.h"

#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace engine {

float applyEase(Ease ease, float t) {
  constexpr float kBack = 1.70158f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: { float u = 1 - t; return 1 - u * u * u; }
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: { float u = t - 1; return 1 + u * u * ((kBack + 1) * u + kBack); }
    // Four parabolas with the same curvature; each branch shifts t to the middle of its own bounce
    // and adds that bounce's lowest height. For t = 0.5 the second branch gives t = -0.0455, so
    // the result is 0.0156 + 0.75 = 0.7656.
    case Ease::OutBounce: {
      constexpr float n = 7.5625f, d = 2.75f;
      if (t < 1 / d) return n * t * t;
      if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
      if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
      t -= 2.625f / d;
      return n * t * t + 0.984375f;
    }
  }
  return t;
}

void UiTween::reflect(Reflector<UiTween>& r) {
  r.field("property", &UiTween::property)
      .field("from", &UiTween::from)
      .field("to", &UiTween::to)
      .field("durationSeconds", &UiTween::durationSeconds)
      .field("delaySeconds", &UiTween::delaySeconds)
      .field("ease", &UiTween::ease)
      .field("loops", &UiTween::loops)
      .field("loopType", &UiTween::loopType)
      .field("playing", &UiTween::playing_)
      .field("backwards", [](const UiTween& t) { return t.isBackwards(); })
      .field("killed", &UiTween::killed_)
      .field("elapsedSeconds", &UiTween::elapsed_);
  r.handler("PlayForward", &UiTween::playForward)
      .handler("PlayBackwards", &UiTween::playBackwards)
      .handler("Restart", &UiTween::restart)
      .handler("Kill", &UiTween::kill);
}

UiTween& UiTween::configure(TweenProperty p, Vec3 fromValue, Vec3 toValue, float seconds, Ease e) {
  property = p;
  from = fromValue;
  to = toValue;
  durationSeconds = seconds;
  ease = e;
  return *this;
}

namespace {
// A zero duration still has a start and an end (so it can be played backwards to its start);
// it just gets there on the next step.
double cycleSeconds(float durationSeconds) { return std::max(1e-6, static_cast<double>(durationSeconds)); }
}  // namespace

double UiTween::totalSeconds() const {
  if (loops < 0) return std::numeric_limits<double>::infinity();
  // A loop count of 0 still plays one cycle, so the total is above zero even with no duration.
  return cycleSeconds(durationSeconds) * std::max(1, loops);
}

bool UiTween::isComplete() const { return loops >= 0 && elapsed_ >= totalSeconds(); }

void UiTween::startPlaying(int direction) {
  direction_ = direction;
  playing_ = true;
  gameObject().engine().system<UiSystem>().addTween(*this);
}

void UiTween::playForward() {
  if (killed_ || isComplete()) return;
  delayLeft_ = 0;
  startPlaying(1);
}

void UiTween::playBackwards() {
  // Rewinding covers the whole timeline, not just the current cycle: 0.9 s into an endless 0.3 s
  // loop, it runs back through three cycles before onRewind fires.
  if (killed_ || elapsed_ <= 0) return;
  delayLeft_ = 0;
  startPlaying(-1);
}

void UiTween::restart() {
  if (killed_) return;
  elapsed_ = 0;
  delayLeft_ = std::max(0.0f, delaySeconds);
  // Shows the start value at once, so the object doesn't keep its old look while the delay runs.
  apply();
  startPlaying(1);
}

void UiTween::kill() {
  killed_ = true;
  playing_ = false;
}

void UiTween::onStart() {
  if (autoPlay) restart();
}

void UiTween::finish(bool atEnd) {
  // Cleared before the callbacks run, so that one of them can start the tween again and have it
  // stay playing.
  playing_ = false;
  // A callback may add callbacks or clear the list (a one-shot handler): run a copy.
  const std::vector<std::function<void()>> callbacks = atEnd ? onComplete : onRewind;
  for (const auto& cb : callbacks) {
    // A callback that throws a standard exception is logged, and those after it still run.
    try {
      cb();
    } catch (const std::exception& e) {
      Log::error("panel animation on '" + gameObject().path() + "': callback failed: " + e.what());
    }
  }
}

void UiTween::advance(float unscaledSeconds) {
  if (!playing_ || killed_) return;
  double dt = unscaledSeconds;
  if (delayLeft_ > 0) {
    // Time left over from the delay goes into the motion of the same step: with 0.1 s of delay
    // left and a step of 0.25 s, the animation moves on by 0.15 s.
    const double used = std::min(delayLeft_, dt);
    delayLeft_ -= used;
    dt -= used;
    if (delayLeft_ > 0) return;
  }
  const double total = totalSeconds();
  elapsed_ += direction_ * dt;
  if (direction_ > 0 && elapsed_ >= total) {
    // Lands exactly on the end however long the step was, and applies that value before the
    // callbacks see the object. Endless loops have an infinite total and never get here.
    elapsed_ = total;
    apply();
    finish(true);
    return;
  }
  if (direction_ < 0 && elapsed_ <= 0) {
    elapsed_ = 0;
    apply();
    finish(false);
    return;
  }
  apply();
}

void UiTween::apply() const {
  // With a duration of 0.5 s and 3 loops, 1.25 s gives 2.5 cycles: cycle 2, t = 0.5. At 1.5 s the
  // division gives cycle 3, t = 0, which the check below turns into cycle 2, t = 1.
  const double cycles = elapsed_ / cycleSeconds(durationSeconds);
  int cycle = static_cast<int>(std::floor(cycles));
  float t = static_cast<float>(cycles - cycle);
  // The very end of the timeline reads as the last cycle's end, not a next cycle's start.
  if (cycle > 0 && elapsed_ >= totalSeconds()) {
    cycle = std::max(1, loops) - 1;
    t = 1;
  }
  // Odd cycles run in reverse, so an even number of Yoyo loops finishes at `from` and an odd
  // number at `to`.
  if (loopType == LoopType::Yoyo && (cycle % 2) == 1) t = 1 - t;
  const float e = applyEase(ease, t);
  // The share isn't clamped, which lets the Back eases carry the value past either end.
  const Vec3 v = from + (to - from) * e;

  GameObject& o = gameObject();
  switch (property) {
    case TweenProperty::Scale: o.transform().setLocalScale(v); break;
    case TweenProperty::Position:
      if (auto* rt = o.getComponent<RectTransform>()) rt->setAnchoredPosition({v.x, v.y});
      else o.transform().setLocalPosition(v);
      break;
    case TweenProperty::Alpha: {
      CanvasGroup* g = o.getComponent<CanvasGroup>();
      if (!g) g = &o.addComponent<CanvasGroup>();
      g->setAlpha(v.x);
      break;
    }
  }
}

}  // namespace engine

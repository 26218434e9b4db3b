#pragma once
// Timed routines as C++20 coroutines, owned by a behaviour and resumed on the main thread.
//
//   engine::Routine Blink(...) {
//     co_await engine::seconds(2);          // scaled game time: stands still at time scale 0
//     co_await engine::realSeconds(1);      // unscaled time
//     co_await engine::nextFrame();         // after the next frame's updates
//     co_await engine::endOfFrame();        // after this frame is rendered
//     co_await engine::until([&] { return ready; });  // checked once a frame after updates
//     co_await OtherRoutine();              // runs it now; resumes here when it has finished
//   }
//
// Waits are checked in step 4 of the frame (after onUpdate), end-of-frame waits in step 6.
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/compat.h"

namespace engine {

using RoutineId = uint64_t;
struct RoutineState;

struct RoutineWait {
  enum class Kind { None, Scaled, Real, NextFrame, EndOfFrame, Until, Sub };
  Kind kind = Kind::None;
  double untilSeconds = 0;  // Scaled: game time; Real: unscaled time
  uint64_t frame = 0;       // NextFrame: resume in a frame after this one
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(compat::coroutine_handle<promise_type>::from_promise(*this)); }
    compat::suspend_always initial_suspend() noexcept { return {}; }
    compat::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = compat::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { reset(); h_ = std::exchange(o.h_, {}); }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() { reset(); }

  Handle release() { return std::exchange(h_, {}); }

  // Awaiting a routine runs it as a sub-routine of the caller's routine.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  void await_suspend(Handle caller);
  void await_resume() const noexcept {}

 private:
  explicit Routine(Handle h) : h_(h) {}
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

namespace detail {
void setWait(RoutineState* state, RoutineWait wait);
}

struct RoutineAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { detail::setWait(h.promise().state, std::move(wait)); }
  void await_resume() const noexcept {}
};

RoutineAwaiter seconds(double scaledSeconds);
RoutineAwaiter realSeconds(double unscaledSeconds);
RoutineAwaiter nextFrame();
RoutineAwaiter endOfFrame();
RoutineAwaiter until(std::function<bool()> predicate);

}  // namespace engine

/*
 * Runs coroutines and delayed calls from two points of the frame. start runs a routine up to its
 * first wait; the awaiters store that wait in the shared RoutineState, and the resume functions
 * test it later and hand the routine back to drive. Sub-routines are stacked in the same state, so
 * a routine has one current wait, that of its innermost coroutine. Finished routines and cancelled
 * calls are only marked while the lists are being walked; collect erases them once the loops are
 * over.
 */
#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace engine {

// Held through unique_ptr because coroutine promises keep a raw pointer to it, which must stay
// valid when routines_ grows.
struct RoutineState {
  RoutineId id = 0;
  Handle<Behaviour> owner;
  const Behaviour* ownerRaw = nullptr;  // for cheap matching in stopOwnedBy
  std::vector<Routine::Handle> stack;   // innermost sub-routine last
  RoutineWait wait;
  bool finished = false;
  // True while drive is executing the routine. A coroutine frame must not be destroyed while it
  // runs, so a stop then only sets stopRequested and drive finishes the job.
  bool running = false;
  bool stopRequested = false;
};

namespace detail {
// Turns a relative wait into an absolute one at the moment of the co_await: seconds(2) awaited at
// game time 10 becomes due at 12.
void setWait(RoutineState* state, RoutineWait wait) {
  if (!state) throw std::logic_error("a routine was awaited outside the scheduler");
  Engine& e = Engine::current();
  switch (wait.kind) {
    case RoutineWait::Kind::Scaled: wait.untilSeconds += e.time().timeSeconds; break;
    case RoutineWait::Kind::Real: wait.untilSeconds += e.time().unscaledTimeSeconds; break;
    case RoutineWait::Kind::NextFrame: wait.frame = e.time().frameCount; break;
    case RoutineWait::Kind::EndOfFrame: e.scheduler().noteEndOfFrameWaiter(); break;
    default: break;
  }
  state->wait = std::move(wait);
}
}  // namespace detail

void Routine::await_suspend(Handle caller) {
  RoutineState* s = caller.promise().state;
  if (!s) throw std::logic_error("a routine was awaited outside the scheduler");
  // Takes the frame away from the Routine object, whose destructor would otherwise destroy it a
  // second time. The inner coroutine is not resumed here; drive sees the Sub wait and runs it from
  // its loop.
  Handle inner = release();
  inner.promise().state = s;
  s->stack.push_back(inner);
  s->wait = {};
  s->wait.kind = RoutineWait::Kind::Sub;
}

RoutineAwaiter seconds(double scaledSeconds) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Scaled;
  w.untilSeconds = scaledSeconds;
  return {std::move(w)};
}
RoutineAwaiter realSeconds(double unscaledSeconds) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Real;
  w.untilSeconds = unscaledSeconds;
  return {std::move(w)};
}
RoutineAwaiter nextFrame() {
  RoutineWait w;
  w.kind = RoutineWait::Kind::NextFrame;
  return {std::move(w)};
}
RoutineAwaiter endOfFrame() {
  RoutineWait w;
  w.kind = RoutineWait::Kind::EndOfFrame;
  return {std::move(w)};
}
RoutineAwaiter until(std::function<bool()> predicate) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Until;
  w.predicate = std::move(predicate);
  return {std::move(w)};
}

Scheduler::Scheduler(Engine& engine) : engine_(engine) {}

Scheduler::~Scheduler() {
  // Innermost first, since a sub-routine may hold references into its caller's frame.
  for (auto& s : routines_)
    for (auto it = s->stack.rbegin(); it != s->stack.rend(); ++it) it->destroy();
}

// Returns 0 when nothing was started; real ids begin at 1. The routine may already have finished
// by the time its id is returned.
RoutineId Scheduler::start(Behaviour& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return 0;
  if (!owner.gameObject().activeInHierarchy()) {
    Log::error("routine of " + owner.typeInfo().name + " on '" + owner.gameObject().path() +
               "' not started: the object is inactive");
    h.destroy();
    return 0;
  }
  auto state = std::make_unique<RoutineState>();
  RoutineState& s = *state;
  s.id = nextId_++;
  s.owner = Handle<Behaviour>(&owner);
  s.ownerRaw = &owner;
  h.promise().state = &s;
  s.stack.push_back(h);
  routines_.push_back(std::move(state));
  // Counted before drive, because a routine without waits finishes inside that call and lowers the
  // count again.
  owner.routineCount_++;
  RoutineId id = s.id;
  drive(s);
  return id;
}

// Destroys the remaining frames but leaves the state in routines_, so loops that hold an index or
// reference to it stay valid until collect.
void Scheduler::finish(RoutineState& s) {
  if (s.finished) return;
  s.finished = true;
  routinesFinished_ = true;
  for (auto it = s.stack.rbegin(); it != s.stack.rend(); ++it) it->destroy();
  s.stack.clear();
  if (Behaviour* b = s.owner.get())
    if (b->routineCount_ > 0) b->routineCount_--;
}

// Resumes the innermost coroutine until one really waits. If A awaits B, the stack grows from [A]
// to [A, B] and B runs at once; when B ends it is popped and A continues in the same call.
void Scheduler::drive(RoutineState& s) {
  s.running = true;
  while (!s.stack.empty() && !s.stopRequested) {
    Routine::Handle top = s.stack.back();
    // Cleared so that a Sub kind seen after the resume can only come from this resume.
    s.wait = {};
    top.resume();
    if (top.done()) {
      // The promise lives inside the coroutine frame, so the error is copied out before the frame
      // is destroyed.
      std::exception_ptr err = top.promise().error;
      top.destroy();
      s.stack.pop_back();
      if (err) {
        std::string what = "unknown error";
        try {
          std::rethrow_exception(err);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        Behaviour* b = s.owner.get();
        Log::error("routine of " + (b ? b->typeInfo().name + " on '" + b->gameObject().path() + "'" : std::string("?")) +
                   " failed: " + what);
        // An error in a sub-routine ends the whole routine; it is not rethrown into the awaiting
        // caller.
        s.stopRequested = true;
      }
      continue;  // resume the caller of a finished sub-routine at once
    }
    if (s.wait.kind == RoutineWait::Kind::Sub) continue;  // run the new sub-routine now
    break;
  }
  s.running = false;
  if (s.stack.empty() || s.stopRequested) finish(s);
}

void Scheduler::stop(RoutineId id) {
  for (auto& s : routines_) {
    if (s->id != id || s->finished) continue;
    if (s->running) s->stopRequested = true;
    else finish(*s);
  }
}

void Scheduler::stopOwnedBy(const Behaviour& owner) {
  for (auto& s : routines_) {
    if (s->ownerRaw != &owner || s->finished) continue;
    if (s->running) s->stopRequested = true;
    else finish(*s);
  }
  // The owner may be on its way out; make sure its count matches what is left running.
  const_cast<Behaviour&>(owner).routineCount_ = 0;
  for (auto& s : routines_)
    if (s->ownerRaw == &owner && !s->finished) const_cast<Behaviour&>(owner).routineCount_++;
}

bool Scheduler::isRunning(RoutineId id) const {
  // A routine that is asked to stop while running already counts as not running.
  for (auto& s : routines_)
    if (s->id == id) return !s->finished && !s->stopRequested;
  return false;
}

size_t Scheduler::routineCount() const {
  size_t n = 0;
  for (auto& s : routines_)
    if (!s->finished) ++n;
  return n;
}

bool Scheduler::ready(const RoutineState& s) const {
  const TimeState& t = engine_.time();
  switch (s.wait.kind) {
    case RoutineWait::Kind::Scaled: return t.timeSeconds >= s.wait.untilSeconds;
    case RoutineWait::Kind::Real: return t.unscaledTimeSeconds >= s.wait.untilSeconds;
    // Strictly greater: a wait begun in frame 7 is not ready in frame 7, but is in frame 8.
    case RoutineWait::Kind::NextFrame: return t.frameCount > s.wait.frame;
    case RoutineWait::Kind::Until: return !s.wait.predicate || s.wait.predicate();
    case RoutineWait::Kind::EndOfFrame: return false;
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::Sub: return true;
  }
  return true;
}

void Scheduler::resumeFrameWaits() {
  // Goes by index because drive may start routines that are appended to the vector; those are
  // visited in this pass too.
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineState& s = *routines_[i];
    if (s.finished || s.running) continue;
    bool go = false;
    try {
      go = ready(s);
    } catch (const std::exception& e) {
      Log::error(std::string("routine wait condition failed: ") + e.what());
      finish(s);
      continue;
    }
    if (go) drive(s);
  }

  // Only the calls scheduled before this point: one a handler schedules now waits for the next
  // frame, so a call that schedules itself with no delay cannot keep the frame from ending.
  const double now = engine_.time().timeSeconds;
  const size_t due = invokes_.size();
  for (size_t i = 0; i < due; ++i) {
    if (invokes_[i].cancelled || now < invokes_[i].dueSeconds) continue;
    Behaviour* b = invokes_[i].owner.get();
    // Copied because the handler may schedule calls, and growing invokes_ would move the entry.
    std::string method = invokes_[i].method;
    // Rescheduled from the due time, not from now, so late frames cause no drift. A call due at
    // 1.0 with repeat 0.5 that fires at 2.2 is next due at 1.5, and catches up by one call per
    // frame.
    if (invokes_[i].repeatSeconds > 0) invokes_[i].dueSeconds += invokes_[i].repeatSeconds;
    else invokes_[i].cancelled = invokesCancelled_ = true;
    if (!b) {
      invokes_[i].cancelled = invokesCancelled_ = true;
      continue;
    }
    const MessageHandler* fn = b->typeInfo().findHandler(method);
    if (!fn) {
      Log::error("delayed call " + b->typeInfo().name + "." + method + " has no such handler");
      invokes_[i].cancelled = invokesCancelled_ = true;
      continue;
    }
    engine_.runGuarded(*b, method.c_str(), [&] { (*fn)(*b, MessageArg{}); });
  }
  collect();
}

void Scheduler::resumeEndOfFrameWaits() {
  if (endOfFrameWaiters_ == 0) return;
  // Reset before resuming, so that waits begun during the loop are counted for the next pass.
  endOfFrameWaiters_ = 0;
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineState& s = *routines_[i];
    if (!s.finished && !s.running && s.wait.kind == RoutineWait::Kind::EndOfFrame) drive(s);
  }
  collect();
}

void Scheduler::collect() {
  if (routinesFinished_) {
    routinesFinished_ = false;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& s) { return s->finished; }),
                    routines_.end());
  }
  if (!invokesCancelled_) return;
  invokesCancelled_ = false;
  size_t before = invokes_.size();
  // Owners are noted before their entries are erased, then their counts are rebuilt from what is
  // left.
  std::vector<const Behaviour*> touched;
  for (auto& inv : invokes_)
    if (inv.cancelled)
      if (Behaviour* b = inv.owner.get()) touched.push_back(b);
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const auto& v) { return v.cancelled; }),
                 invokes_.end());
  if (before != invokes_.size())
    for (const Behaviour* b : touched) {
      uint32_t n = 0;
      for (auto& inv : invokes_)
        if (inv.owner.get() == b) ++n;
      const_cast<Behaviour*>(b)->invokeCount_ = n;
    }
}

void Scheduler::invoke(Behaviour& owner, const std::string& method, double delaySeconds, double repeatSeconds) {
  // A negative delay counts as zero.
  invokes_.push_back({Handle<Behaviour>(&owner), method, engine_.time().timeSeconds + std::max(0.0, delaySeconds),
                      repeatSeconds});
  owner.invokeCount_++;
}

void Scheduler::cancelInvoke(const Behaviour& owner, std::string_view method) {
  // Only marks entries, since a handler may cancel while resumeFrameWaits is walking the list.
  for (auto& inv : invokes_)
    if (inv.owner.get() == &owner && (method.empty() || inv.method == method)) inv.cancelled = invokesCancelled_ = true;
  if (method.empty()) const_cast<Behaviour&>(owner).invokeCount_ = 0;
}

bool Scheduler::isInvoking(const Behaviour& owner, std::string_view method) const {
  for (auto& inv : invokes_)
    if (!inv.cancelled && inv.owner.get() == &owner && (method.empty() || inv.method == method)) return true;
  return false;
}

}  // namespace engine

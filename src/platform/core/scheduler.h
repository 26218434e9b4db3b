#pragma once
// Runs routines and delayed calls for the behaviours that own them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {

class Engine;
class Behaviour;

class Scheduler {
 public:
  explicit Scheduler(Engine& engine);
  ~Scheduler();

  RoutineId start(Behaviour& owner, Routine routine);
  void stop(RoutineId id);
  void stopOwnedBy(const Behaviour& owner);
  bool isRunning(RoutineId id) const;
  size_t routineCount() const;

  void invoke(Behaviour& owner, const std::string& method, double delaySeconds, double repeatSeconds);
  void cancelInvoke(const Behaviour& owner, std::string_view method);  // empty: all of them
  bool isInvoking(const Behaviour& owner, std::string_view method) const;

  // Step 4 of the frame: resume timed, next-frame and predicate waits; fire delayed calls.
  void resumeFrameWaits();
  // Step 6: resume end-of-frame waits.
  void resumeEndOfFrameWaits();
  void noteEndOfFrameWaiter() { ++endOfFrameWaiters_; }

 private:
  void drive(RoutineState& s);
  void finish(RoutineState& s);
  bool ready(const RoutineState& s) const;
  void collect();

  struct InvokeEntry {
    Handle<Behaviour> owner;
    std::string method;
    double dueSeconds;
    double repeatSeconds;  // <= 0: once
    bool cancelled = false;
  };

  Engine& engine_;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  std::vector<InvokeEntry> invokes_;
  RoutineId nextId_ = 1;
  bool routinesFinished_ = false;  // something to collect
  bool invokesCancelled_ = false;
  size_t endOfFrameWaiters_ = 0;
};

}  // namespace engine

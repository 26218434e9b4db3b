#pragma once
// A fresh engine per test, with log lines captured instead of printed. Tests drive the engine
// through its handle (step, start) and reach its objects and systems through world.h, as game
// code does; only the engine's own tests (tests/core) use the engine's class itself.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "platform/core/world.h"
#include "platform/engine.h"

namespace testing_support {

// Owns one engine, made by renew() (a new engine becomes the current one).
class EngineHandle {
 public:
  EngineHandle();
  ~EngineHandle();
  EngineHandle(const EngineHandle&) = delete;
  EngineHandle& operator=(const EngineHandle&) = delete;

  // Ends the engine (there is none afterwards) / ends it and makes a fresh one.
  void reset();
  void renew();
  explicit operator bool() const { return engine_ != nullptr; }
  engine::Engine& operator*() const { return *engine_; }
  engine::Engine* get() const { return engine_.get(); }
  // The engine's class itself: for the engine's own tests, which include core/engine.h.
  engine::Engine* operator->() const { return engine_.get(); }

  // One frame with this much real time passed; the start-up hooks and the first scene.
  void step(double unscaledDeltaSeconds);
  void start(int firstSceneIndex);

 private:
  struct End {
    void operator()(engine::Engine* e) const;
  };
  std::unique_ptr<engine::Engine, End> engine_;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  // Runs frames of `dt` unscaled seconds each.
  void steps(int frames, float dt = 0.02f) {
    for (int i = 0; i < frames; ++i) eng.step(dt);
  }
  bool logged(std::string_view fragment) const;

  EngineHandle eng;
};

}  // namespace testing_support

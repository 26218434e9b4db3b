#pragma once
// A fresh engine per test, with log lines captured instead of printed.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    engine::Log::setStderrEnabled(false);
    engine::Log::clearCaptured();
    eng = std::make_unique<engine::Engine>();
  }
  ~EngineTest() override {
    eng.reset();
    engine::Log::setStderrEnabled(true);
  }

  // Runs frames of `dt` unscaled seconds each.
  void steps(int frames, float dt = 0.02f) {
    for (int i = 0; i < frames; ++i) eng->step(dt);
  }
  bool logged(std::string_view fragment) const { return engine::Log::contains(fragment); }

  std::unique_ptr<engine::Engine> eng;
};

}  // namespace testing_support

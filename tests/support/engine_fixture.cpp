/*
 * Implements the engine handle and the test fixture, which silences stderr logging while a test's
 * engine lives.
 */
#include "engine_fixture.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace testing_support {

EngineHandle::EngineHandle() = default;
EngineHandle::~EngineHandle() = default;
void EngineHandle::End::operator()(engine::Engine* e) const { delete e; }

void EngineHandle::reset() { engine_.reset(); }
void EngineHandle::renew() {
  // Ends the old engine before the new one is constructed. A single reset(new ...) would build the
  // second while the first still exists.
  engine_.reset();
  engine_.reset(new engine::Engine);
}
void EngineHandle::step(double unscaledDeltaSeconds) { engine_->step(unscaledDeltaSeconds); }
void EngineHandle::start(int firstSceneIndex) { engine_->start(firstSceneIndex); }

// The log is quietened before the engine is made.
EngineTest::EngineTest() {
  engine::Log::setStderrEnabled(false);
  engine::Log::clearCaptured();
  eng.renew();
}
EngineTest::~EngineTest() {
  eng.reset();
  engine::Log::setStderrEnabled(true);
}
bool EngineTest::logged(std::string_view fragment) const { return engine::Log::contains(fragment); }

}  // namespace testing_support

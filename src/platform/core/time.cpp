#include "platform/core/time.h"

#include "platform/core/engine.h"

namespace engine {

double Time::time() { return Engine::current().time().timeSeconds; }
double Time::unscaledTime() { return Engine::current().time().unscaledTimeSeconds; }
float Time::deltaTime() { return Engine::current().time().deltaSeconds; }
float Time::unscaledDeltaTime() { return Engine::current().time().unscaledDeltaSeconds; }
float Time::timeScale() { return Engine::current().time().timeScale; }
// NaN counts as negative: added once to the game time it would spoil that clock for good.
void Time::setTimeScale(float scale) { Engine::current().time().timeScale = scale > 0 ? scale : 0; }
void Time::limitFixedSteps(int64_t steps) { Engine::current().time().fixedStepsAllowed = steps < 0 ? -1 : steps; }
uint64_t Time::frameCount() { return Engine::current().time().frameCount; }

}  // namespace engine

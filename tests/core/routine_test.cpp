// Routines and delayed calls on scaled and real time.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Drives coroutine routines and named delayed calls through hand-stepped frames and checks when
// each one resumes. Runner's routines append to marks at their wait points, so a test reads the
// order of resumption from that vector, while ticks counts the delayed calls. Tests start a
// routine, step the engine by fixed frame times, change the time scale in between, and compare
// marks or ticks. The scheduler's routine count then shows whether anything is left running.
class Runner : public Behaviour {
  SPOTON_COMPONENT(Runner, Behaviour)
 public:
  std::vector<std::string> marks;
  bool flag = false;
  int ticks = 0;
  void Tick() { ++ticks; }
  // Reschedules itself from inside its own call with zero delay, the case that would loop for ever
  // if new calls were served in the same pass.
  void Again() {
    ++ticks;
    invoke("Again", 0);
  }

  Routine scaled() {
    marks.push_back("begin");
    co_await seconds(1.0);
    marks.push_back("after 1s");
  }
  Routine real() {
    co_await realSeconds(0.5);
    marks.push_back("after real 0.5s");
  }
  Routine frames() {
    co_await nextFrame();
    marks.push_back("next frame " + std::to_string(Time::frameCount()));
    co_await endOfFrame();
    marks.push_back("end of frame");
    // The predicate captures this and is read on later frames, so the component has to outlive the
    // wait.
    co_await until([this] { return flag; });
    marks.push_back("flag");
  }
  Routine inner() {
    marks.push_back("inner start");
    co_await nextFrame();
    marks.push_back("inner end");
  }
  Routine outer() {
    co_await inner();
    marks.push_back("outer resumed");
  }
  Routine failing() {
    // The wait comes first so that the exception leaves a resumed routine during a step, not the
    // startRoutine call.
    co_await nextFrame();
    throw std::runtime_error("routine broke");
  }
};
// invoke finds its target by these strings, so a method left out here cannot be called by name.
void Runner::reflect(Reflector<Runner>& r) { r.handler("Tick", &Runner::Tick).handler("Again", &Runner::Again); }

}  // namespace

TEST_F(EngineTest, ScaledWaitsStandStillAtTimeScaleZeroButRealWaitsRun) {
  Runner& r = eng->createObject("r").addComponent<Runner>();
  r.startRoutine(r.scaled());
  r.startRoutine(r.real());
  EXPECT_EQ(r.marks, (std::vector<std::string>{"begin"})) << "runs at once up to the first wait";
  Time::setTimeScale(0);
  steps(50);  // one real second
  EXPECT_EQ(r.marks, (std::vector<std::string>{"begin", "after real 0.5s"}));
  Time::setTimeScale(1);
  // 49 steps of 0.02 s make 0.98 s of scaled time, just short of the wait; two more reach 1.02 s.
  // The 50 steps at scale 0 must add nothing.
  steps(49);
  EXPECT_EQ(r.marks.size(), 2u);
  steps(2);
  EXPECT_EQ(r.marks.back(), "after 1s");
}

TEST_F(EngineTest, AnInvalidTimeScaleStopsScaledTimeInsteadOfSpoilingIt) {
  // NaN compares false with everything, so a plain "less than zero" check would let it through;
  // both values must end as 0.
  for (float bad : {-1.0f, std::nanf("")}) {
    Time::setTimeScale(bad);
    EXPECT_EQ(Time::timeScale(), 0.0f) << bad;
  }
  const double before = Time::time();
  eng->step(0.02f);
  EXPECT_EQ(Time::time(), before);
  Time::setTimeScale(1);
  eng->step(0.02f);
  EXPECT_NEAR(Time::time(), before + 0.02, 1e-6);
}

TEST_F(EngineTest, FrameEndOfFrameAndPredicateWaits) {
  Runner& r = eng->createObject("r").addComponent<Runner>();
  r.startRoutine(r.frames());
  EXPECT_TRUE(r.marks.empty());
  eng->step(0.02f);
  // Both marks come from one step: the routine resumes for the new frame and then again at that
  // frame's end.
  ASSERT_EQ(r.marks.size(), 2u);
  EXPECT_EQ(r.marks[0], "next frame 1");
  EXPECT_EQ(r.marks[1], "end of frame");
  steps(3);
  EXPECT_EQ(r.marks.size(), 2u);
  r.flag = true;
  eng->step(0.02f);
  EXPECT_EQ(r.marks.back(), "flag");
}

TEST_F(EngineTest, SubRoutinesRunInsideTheCaller) {
  Runner& r = eng->createObject("r").addComponent<Runner>();
  r.startRoutine(r.outer());
  EXPECT_EQ(r.marks, (std::vector<std::string>{"inner start"}));
  eng->step(0.02f);
  // The inner routine's end and the caller's continuation fall in the same step; finishing a
  // sub-routine costs no extra frame.
  EXPECT_EQ(r.marks, (std::vector<std::string>{"inner start", "inner end", "outer resumed"}));
  EXPECT_EQ(eng->scheduler().routineCount(), 0u);
}

TEST_F(EngineTest, RoutinesStopWithTheirObjectOrByHandle) {
  GameObject& o = eng->createObject("r");
  Runner& r = o.addComponent<Runner>();
  RoutineId a = r.startRoutine(r.scaled());
  r.startRoutine(r.real());
  r.stopRoutine(a);
  EXPECT_FALSE(eng->scheduler().isRunning(a));
  o.setActive(false);
  EXPECT_EQ(eng->scheduler().routineCount(), 0u);
  o.setActive(true);
  // 60 steps are 1.2 s, past both the 1 s and the 0.5 s wait, so a routine revived by reactivation
  // would leave a mark.
  steps(60);
  EXPECT_EQ(r.marks, (std::vector<std::string>{"begin"}));
  // The first routine has id a and the second a + 1, so the third must get a + 2 although both
  // earlier ones have ended.
  EXPECT_EQ(r.startRoutine(r.frames()), 1u + a + 1) << "new routines get fresh ids";
  eng->destroy(o);
  eng->step(0.02f);
  EXPECT_EQ(eng->scheduler().routineCount(), 0u);
}

TEST_F(EngineTest, ARoutineThatThrowsIsLoggedAndEnds) {
  Runner& r = eng->createObject("r").addComponent<Runner>();
  r.startRoutine(r.failing());
  steps(2);
  EXPECT_TRUE(logged("routine broke"));
  EXPECT_EQ(eng->scheduler().routineCount(), 0u);
}

TEST_F(EngineTest, DelayedAndRepeatingCallsUseScaledTime) {
  Runner& r = eng->createObject("r").addComponent<Runner>();
  r.invoke("Tick", 0.1f);
  r.invokeRepeating("Tick", 0.5f, 0.25f);
  // Four steps reach 0.08 s, before the 0.1 s call; two more reach 0.12 s, after it but well
  // before the first repeat at 0.5 s.
  steps(4);
  EXPECT_EQ(r.ticks, 0);
  steps(2);
  EXPECT_EQ(r.ticks, 1);
  Time::setTimeScale(0);
  steps(100);
  EXPECT_EQ(r.ticks, 1);
  Time::setTimeScale(1);
  steps(20);  // to t = 0.52 s scaled
  EXPECT_EQ(r.ticks, 2);
  steps(25);  // t = 1.02: repeats at 0.75 and 1.0
  EXPECT_EQ(r.ticks, 4);
  EXPECT_TRUE(r.isInvoking("Tick"));
  r.cancelInvoke("Tick");
  steps(30);
  EXPECT_EQ(r.ticks, 4);
  r.invoke("NoSuchHandler", 0);
  eng->step(0.02f);
  EXPECT_TRUE(logged("NoSuchHandler"));
}

TEST_F(EngineTest, ADelayedCallThatSchedulesItselfWithNoDelayFiresOnceAFrame) {
  Runner& r = eng->createObject("r").addComponent<Runner>();
  r.invoke("Again", 0);
  eng->step(0.02f);
  EXPECT_EQ(r.ticks, 1) << "a call made while delayed calls fire waits for the next frame";
  eng->step(0.02f);
  EXPECT_EQ(r.ticks, 2);
}

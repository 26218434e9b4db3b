// The best run of a level and vehicle is kept in the save as its recording: a few kilobytes,
// best by precision then time, read back only when whole; and it replays to the millimetre in
// a later run of the game.
#include <cmath>

#include "assists/AssistSettings.h"
#include "assists/BestRun.h"
#include "assists/GhostCar.h"
#include "platform/physics/collider.h"
#include "assists/ReplayRecorder.h"
#include "autodrive/level_solver.h"
#include "level/level_fixture.h"
#include "platform/prefs/prefs_system.h"
#include "prefs/temp_dir.h"

namespace {

using namespace engine;

// Real recordings come from the solver parking in career levels; BestRun turns them into text,
// ranks them, keeps one for each mode, level and car, and replays it, and the ghost tests drive
// the stored run beside the player. A finished run is first held in ReplayRecorder::last(), then
// the complete panel puts it in the save, where load and startReplay find it. The last recording
// and the pending replay are static, so the fixtures clear them, or one test would see another's
// run.
class BestRunTest : public level_test::LevelTest {
 protected:
  BestRunTest() { ReplayRecorder::clearLast(); }
  ~BestRunTest() override {
    ReplayRecorder::clearLast();
    ReplayPlayer::pending().reset();
  }
  // The solver parks career level `level` with `car`: a completed run, as a player's.
  void parkWithTheSolver(int level, int car) {
    choose(1, level, car);
    PlayerPrefs::SetInt(PrefKeys::LevelNum, 30);
    load(LevelManager::SceneForLevel(level));
    autodrive::LevelSolver solver(*eng);
    const autodrive::SolveReport r = solver.solve(120);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(r.completed) << r.note;
    // Gives the complete panel a few frames to appear and store the run, which BestRun::load reads
    // afterwards.
    frames(3);
  }
  ReplayPlayer* player() { return world::findObjectOfType<ReplayPlayer>(); }
};

TEST_F(BestRunTest, ARecordingGoesThroughTheSaveExactlyAndDamageIsRefused) {
  parkWithTheSolver(3, 0);
  const auto& rec = ReplayRecorder::last();
  ASSERT_TRUE(rec.has_value());
  EXPECT_GE(rec->precision, 0);
  const std::string text = BestRun::toText(*rec);
  EXPECT_LT(text.size(), 6000u) << "a few kilobytes";
  std::printf("a %.1f s run with %zu input changes keeps %zu characters\n", rec->stepCount * 0.02, rec->changes.size(), text.size());
  const auto back = BestRun::fromText(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->stepCount, rec->stepCount);
  ASSERT_EQ(back->changes.size(), rec->changes.size());
  // Exact equality, floats included: a replay feeds these inputs back into the simulation, so any
  // rounding in the text could make the car drift from the recorded path.
  for (size_t i = 0; i < rec->changes.size(); ++i) {
    EXPECT_EQ(back->changes[i].step, rec->changes[i].step);
    EXPECT_EQ(back->changes[i].input.drive.steer, rec->changes[i].input.drive.steer);
    EXPECT_EQ(back->changes[i].input.reverseLever, rec->changes[i].input.reverseLever);
  }
  EXPECT_EQ(back->randomState.x, rec->randomState.x);
  EXPECT_EQ(back->precision, rec->precision);
  // The level page's key holds it, as the complete panel left it.
  ASSERT_TRUE(BestRun::load(1, 3, 0).has_value());

  std::string flipped = text;
  // Swaps one character for a different one whatever it was. The length stays the same, so a
  // length check alone would not notice.
  flipped[text.size() / 2] = flipped[text.size() / 2] == 'A' ? 'B' : 'A';
  for (const std::string& bad : {std::string(), std::string("hello world"), text.substr(0, text.size() - 3), flipped, text + "A"})
    EXPECT_FALSE(BestRun::fromText(bad).has_value()) << bad.substr(0, 40);
}

TEST_F(BestRunTest, TheBestIsTheMorePreciseThenTheQuicker) {
  ReplayRecording a;
  // The run to beat: precision 70 in 900 steps. Below, 60 in 400 steps loses although quicker, 70
  // in 1000 loses on time, and 70 in 800 wins.
  a.mode = 1, a.levelId = 4, a.carId = 2, a.buildIndex = 1, a.stepCount = 900, a.precision = 70;
  EXPECT_TRUE(BestRun::offer(a));
  ReplayRecording lessPrecise = a;
  lessPrecise.precision = 60, lessPrecise.stepCount = 400;
  EXPECT_FALSE(BestRun::offer(lessPrecise));
  ReplayRecording slower = a;
  slower.stepCount = 1000;
  EXPECT_FALSE(BestRun::offer(slower));
  ReplayRecording quicker = a;
  quicker.stepCount = 800;
  EXPECT_TRUE(BestRun::offer(quicker));
  EXPECT_EQ(BestRun::load(1, 4, 2)->stepCount, 800u);
  ReplayRecording failed = quicker;
  // Precision 100 would beat the stored 70, so the refusal can only come from the failed flag.
  failed.failed = true, failed.precision = 100;
  EXPECT_FALSE(BestRun::offer(failed));
  // A run in a scratch session (a level from a code) never reaches the save.
  PlayerPrefs::BeginScratch();
  ReplayRecording better = quicker;
  better.precision = 99;
  // The result is not checked, as it is the save that counts: it must still hold 70 once the
  // scratch session has ended.
  BestRun::offer(better);
  PlayerPrefs::EndScratch();
  EXPECT_EQ(BestRun::load(1, 4, 2)->precision, 70);
}

TEST_F(BestRunTest, TheBestRunReplaysToTheMillimetreAfterTheGameIsStartedAgain) {
  prefs_test::TempDir dir;
  ASSERT_TRUE(world::system<PrefsSystem>().open(dir.path()));
  parkWithTheSolver(12, 0);
  // Copied out before clearLast drops the recording it belongs to.
  const Vec3 end = ReplayRecorder::last()->endPosition;
  // Writes the store to the folder while this engine still exists; the next one reads only what is
  // there.
  PlayerPrefs::Save();
  ReplayRecorder::clearLast();

  // A new engine and store on the same folder: what a second run of the program has.
  freshEngine();
  ASSERT_TRUE(world::system<PrefsSystem>().open(dir.path()));
  // With no recording left in memory, the replay can come only from the save.
  ASSERT_FALSE(ReplayRecorder::last().has_value());
  ASSERT_TRUE(BestRun::startReplay(1, 12, 0));
  frames(2);
  ASSERT_NE(player(), nullptr);
  // Four times the normal speed, and the end must still match to the millimetre.
  player()->setSpeed(4);
  ASSERT_TRUE(until([&] { return player() && player()->done(); }, 120));
  EXPECT_LT(player()->endErrorMetres, 0.001f);
  // Measured on the car itself as well, apart from the error figure the player works out.
  EXPECT_LT(glm::length(world::findObjectOfType<VehicleController>()->transform().position() - end), 0.001f);
}

}  // namespace

namespace {

using namespace engine;

class GhostTest : public level_test::LevelTest {
 protected:
  ~GhostTest() override { ReplayRecorder::clearLast(); }
  // Looked up at each call, because a load builds the scene's objects anew and a kept pointer
  // would dangle.
  GhostCar* ghost() { return world::findObjectOfType<GhostCar>(); }
  GameObject& ghostBody() { return object("GhostBody"); }
};

TEST_F(GhostTest, TheBestRunDrivesAlongFromWhenThePlayerHasControlToWhereItEnded) {
  choose(1, 3, 0);
  PlayerPrefs::SetInt(PrefKeys::LevelNum, 30);
  load(LevelManager::SceneForLevel(3));
  autodrive::LevelSolver solver(*eng);
  ASSERT_TRUE(solver.solve(120).completed);
  frames(3);
  const ReplayRecording best = *BestRun::load(1, 3, 0);
  ASSERT_FALSE(best.track.empty());

  // Off by default.
  load(LevelManager::SceneForLevel(3));
  EXPECT_EQ(ghost(), nullptr);

  // Set before the load, since the ghost is expected as soon as the level has been built.
  AssistSettings::set(AssistSettings::Switch::Ghost, true);
  load(LevelManager::SceneForLevel(3));
  ASSERT_NE(ghost(), nullptr);
  seconds(2);
  const Vec3 waiting = ghostBody().transform().position();
  EXPECT_FALSE(ghost()->started()) << "it waits for the player";
  EXPECT_LT(glm::distance(waiting, vehicle().transform().position()), 0.2f) << "beside the player at the start";
  startDriving();
  seconds(3);
  EXPECT_TRUE(ghost()->started());
  EXPECT_GT(glm::distance(ghostBody().transform().position(), waiting), 0.3f) << "it drives off";
  // The full length of the run on top of the three seconds already driven, so the ghost is past
  // its last step; 900 steps, for example, take 18 s.
  seconds(static_cast<float>(best.stepCount) * 0.02f);
  EXPECT_LT(glm::distance(ghostBody().transform().position(), best.endPosition), 0.05f) << "and stands where the run ended";
  // It touches nothing: no collider of its own.
  EXPECT_EQ(ghostBody().getComponentInChildren<Collider>(), nullptr);
}

TEST(GhostPose, TurnsTheShortWayRoundBetweenSamplesAndJumpsWithTheLevelsPlacing) {
  GhostCar g;
  g.run.stepCount = 100;
  // Samples lie kTrackSteps apart. From 350 to 10 degrees the short way is 20 degrees through 0,
  // where plain averaging would give 180. From x 1 to 40 is a placing: halfway, a glide would give
  // 20.5, but 40 is expected.
  g.run.track = {{0, 0, 0, 350}, {1, 0, 0, 10}, {40, 0, 0, 10}};
  g.run.add(0, {{}, false, true});  // control from the first step
  const ReplayRecording::Pose mid = g.poseAt(ReplayRecording::kTrackSteps / 2.0);
  EXPECT_NEAR(mid.x, 0.5f, 1e-5);
  EXPECT_NEAR(std::fmod(mid.yawDeg + 360, 360), 0, 1e-3);
  EXPECT_NEAR(g.poseAt(ReplayRecording::kTrackSteps * 1.5).x, 40, 1e-6) << "no glide across a placing";
  // Step 1000 is far beyond both the track and the 100 steps of the run.
  EXPECT_NEAR(g.poseAt(1000).x, 40, 1e-6) << "it stays at the end";
}

}  // namespace

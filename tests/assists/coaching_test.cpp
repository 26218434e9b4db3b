// Coaching after a run: for each kind of mistake, a drive that makes it (the solver's own way
// into a real level, driven with that one mistake) gets that mistake named with its figure;
// the solver's own drive gets praise; and a parked run in a level scene shows its line on the
// complete panel.
#include <gtest/gtest.h>

#include <cmath>

#include "assists/Coaching.h"
#include "assists/CoachingPanel.h"
#include "autodrive/daily_level.h"
#include "autodrive/difficulty.h"
#include "autodrive/level_solver.h"
#include "level/level_fixture.h"
#include "platform/ui/rect_transform.h"
#include "scenes/level_content.h"

namespace {

using coaching::Mistake;

struct Planned {
  coaching::Task task;
  coaching::Drive drive;  // the plan driven exactly
};

// The solver's plan of a level with the car, and a drive along it (the vehicle's origin every
// point of the plan).
Planned planned(int level, int vehicle = 0) {
  Planned s;
  s.task.problem = autodrive::problemForLayout(LevelLibrary::content().levels[static_cast<size_t>(level)], vehicle);
  s.task.backIn = LevelLibrary::content().levels[static_cast<size_t>(level)].backIn;
  autodrive::HybridAStar planner(s.task.problem);
  s.task.plan = autodrive::planWithAttempts(planner, s.task.problem.start);
  const double rear = s.task.problem.vehicle.rearAxleZM;
  for (const autodrive::PathPoint& p : s.task.plan.points) {
    const autodrive::P2 o = p.pose.p() - p.pose.dir() * rear;
    s.drive.track.push_back({static_cast<float>(o.x), 0, static_cast<float>(o.y), static_cast<float>(90 - p.pose.theta * 180 / autodrive::kPi)});
  }
  return s;
}

// Moves the samples from `from` on by `d` metres (x, z).
void shiftFrom(coaching::Drive& d, size_t from, double dx, double dz) {
  for (size_t i = from; i < d.track.size(); ++i) d.track[i].x += static_cast<float>(dx), d.track[i].z += static_cast<float>(dz);
}

class Coaching : public testing::Test {
 protected:
  Coaching() { LevelLibrary::reset(); }
};

TEST_F(Coaching, TheSolversOwnDriveIsPraised) {
  const Planned s = planned(0);
  ASSERT_TRUE(s.task.plan.found);
  const coaching::Advice a = coaching::adviseOn(s.drive, s.task);
  EXPECT_EQ(a.mistake, Mistake::None) << a.text;
  EXPECT_NE(a.text.find("停得很好"), std::string::npos);
}

TEST_F(Coaching, EachKindOfMistakeIsNamedWithItsFigure) {
  struct Case {
    const char* what;
    int level;
    Mistake expected;
    double figure;
    const char* words;
    void (*make)(Planned&);
  } cases[] = {
      {"stopped 40 cm short", 0, Mistake::StoppedShort, 0.4, "停早了，还差 ",
       [](Planned& s) {
         // The last 0.4 m not driven: the samples over it stand where the drive stopped.
         const auto& t = s.drive.track;
         double left = 0;
         size_t cut = t.size() - 1;
         while (cut > 0 && left < 0.4) left += std::hypot(t[cut].x - t[cut - 1].x, t[cut].z - t[cut - 1].z), --cut;
         s.drive.track.resize(cut + 1);
       }},
      {"stopped 30 cm too far", 0, Mistake::StoppedTooFar, 0.3, "停过了 30 厘米",
       [](Planned& s) {
         auto e = s.drive.track.back();
         const double a = (90 - e.yawDeg) * autodrive::kPi / 180;
         e.x += static_cast<float>(0.3 * std::cos(a)), e.z += static_cast<float>(0.3 * std::sin(a));
         s.drive.track.push_back(e);
       }},
      {"came in 9 degrees crooked", 0, Mistake::Crooked, 9, "车身斜了 9°",
       [](Planned& s) { s.drive.track.back().yawDeg += 9; }},
      {"30 cm off the centre line", 0, Mistake::OffCentre, 0.3, "偏离车位中线 30 厘米",
       [](Planned& s) {
         auto& e = s.drive.track.back();
         const double a = (90 - e.yawDeg) * autodrive::kPi / 180;
         e.x += static_cast<float>(-0.3 * std::sin(a)), e.z += static_cast<float>(0.3 * std::cos(a));
       }},
      {"turned 1.2 m late", 3, Mistake::TurnedLate, 1.2, "转弯晚了 1.2 米",
       [](Planned& s) {
         // 1.2 m further straight on before the turn: everything after it lies 1.2 m on.
         const autodrive::P2 h = s.task.plan.points[0].pose.dir();
         size_t turn = 1;
         while (turn + 1 < s.task.plan.points.size() && std::abs(s.task.plan.points[turn].curvature) < 0.06) ++turn;
         // The turn itself 1.2 m further on; the bay then reached as the plan reaches it.
         const size_t n = s.drive.track.size();
         for (size_t i = turn; i < turn + (n - turn) / 3; ++i)
           s.drive.track[i].x += static_cast<float>(1.2 * h.x), s.drive.track[i].z += static_cast<float>(1.2 * h.y);
         // Driven straight on over those 1.2 m, every 0.1 m.
         std::vector<ReplayRecording::Pose> straight;
         for (int k = 1; k <= 12; ++k) {
           ReplayRecording::Pose q = s.drive.track[turn - 1];
           q.x += static_cast<float>(0.1 * k * h.x), q.z += static_cast<float>(0.1 * k * h.y);
           straight.push_back(q);
         }
         s.drive.track.insert(s.drive.track.begin() + static_cast<long>(turn), straight.begin(), straight.end());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Planned s = planned(c.level);
    ASSERT_TRUE(s.task.plan.found);
    c.make(s);
    const coaching::Advice a = coaching::adviseOn(s.drive, s.task);
    EXPECT_EQ(static_cast<int>(a.mistake), static_cast<int>(c.expected)) << a.text;
    EXPECT_NEAR(a.figure, c.figure, c.expected == Mistake::Crooked ? 0.5 : 0.06) << a.text;
    EXPECT_NE(a.text.find(c.words), std::string::npos) << a.text;
  }
}

TEST_F(Coaching, AHitIsTheLargestMistakeAndSaysWhereOnTheBody) {
  Planned s = planned(0);
  s.drive.track.back().yawDeg += 9;  // crooked as well: the hit still comes first
  s.drive.hits.push_back({"cone", true, true});
  const coaching::Advice a = coaching::adviseOn(s.drive, s.task);
  EXPECT_EQ(a.mistake, Mistake::Hit);
  EXPECT_NE(a.text.find("车的左后方碰到了锥桶"), std::string::npos) << a.text;
}

TEST_F(Coaching, ReversingTooFarOnATurnIsMeasuredAtTheChangeOfDirection) {
  // A plan that backs up and then drives on: a turn in the lane.
  for (int tried = 0; tried < 3 * LevelContent::kLevelCount; ++tried) {
    const int level = tried % LevelContent::kLevelCount, vehicle = tried / LevelContent::kLevelCount;
    Planned s = planned(level, vehicle);
    const auto& pts = s.task.plan.points;
    size_t cusp = 0;
    for (size_t i = 1; i + 1 < pts.size(); ++i)
      if (pts[i].direction < 0 && pts[i + 1].direction > 0) {
        cusp = i;
        break;
      }
    if (!s.task.plan.found || cusp == 0) continue;
    SCOPED_TRACE("level " + std::to_string(level) + " vehicle " + std::to_string(vehicle));
    // 0.8 m further back at the change of direction, then the same way on.
    const autodrive::P2 back = pts[cusp].pose.dir() * -0.8;
    auto e = s.drive.track[cusp];
    e.x += static_cast<float>(back.x), e.z += static_cast<float>(back.y);
    s.drive.track.insert(s.drive.track.begin() + static_cast<long>(cusp) + 1, e);
    s.drive.track.insert(s.drive.track.begin() + static_cast<long>(cusp) + 2, s.drive.track[cusp]);
    const coaching::Advice a = coaching::adviseOn(s.drive, s.task);
    EXPECT_EQ(a.mistake, Mistake::ReversedTooFar) << a.text;
    EXPECT_NEAR(a.figure, 0.8, 0.06);
    EXPECT_NE(a.text.find("倒车多倒了 80 厘米"), std::string::npos) << a.text;
    return;
  }
  GTEST_SKIP() << "no level's plan backs up and drives on";
}

class CoachingScene : public level_test::LevelTest {};

TEST_F(CoachingScene, AParkedRunShowsItsLineOnTheCompletePanel) {
  choose(1, 0, 0);
  PlayerPrefs::SetInt(PrefKeys::LevelNum, 30);
  load(LevelManager::SceneForLevel(0));
  autodrive::LevelSolver solver(*eng);
  ASSERT_TRUE(solver.solve(120).completed);
  frames(5);
  CoachingPanel* coach = engine::world::findObjectOfType<CoachingPanel>();
  ASSERT_NE(coach, nullptr);
  EXPECT_TRUE(coach->advised);
  EXPECT_FALSE(coach->advice.text.empty());
  EXPECT_NE(coach->advice.text.find("自动驾驶用"), std::string::npos) << coach->advice.text;
  EXPECT_TRUE(object("Canvas/CompletePanel/Card/CoachingLine").activeInHierarchy());
  EXPECT_EQ(object("Canvas/CompletePanel/Card/CoachingLine").getComponent<engine::Text>()->text(), coach->advice.text);

  // The line has room for a second line of its font and keeps clear of the score line and the
  // card's buttons, so a long advice never runs under them.
  const auto rectOf = [&](const char* path) { return object(path).getComponent<engine::RectTransform>()->canvasRect(); };
  const engine::Rect line = rectOf("Canvas/CompletePanel/Card/CoachingLine");
  const engine::Rect card = rectOf("Canvas/CompletePanel/Card");
  const auto* text = object("Canvas/CompletePanel/Card/CoachingLine").getComponent<engine::Text>();
  EXPECT_GE(line.size.y, 2.5f * static_cast<float>(text->fontSize())) << "two lines of advice";
  EXPECT_TRUE(line.min.x >= card.min.x && line.max().x <= card.max().x && line.min.y >= card.min.y &&
              line.max().y <= card.max().y);
  for (const char* other : {"PrecisionLine", "ReplayButton", "Home", "Retry", "Next"}) {
    const std::string path = std::string("Canvas/CompletePanel/Card/") + other;
    const engine::Rect o = rectOf(path.c_str());
    const bool overlap = line.min.x < o.max().x && o.min.x < line.max().x && line.min.y < o.max().y && o.min.y < line.max().y;
    EXPECT_FALSE(overlap) << "the advice runs under " << other;
  }
}

}  // namespace

namespace {

// On the failed panel too the advice has room for two lines and runs under none of its buttons.
TEST_F(CoachingScene, TheFailedPanelsLineKeepsClearOfItsButtons) {
  choose(1, 0, 0);
  load(1);
  engine::GameObject& panel = object("Canvas/FailedPanel");
  panel.setActive(true);
  frames(30);  // the card's opening animation has run
  const auto rectOf = [&](const std::string& path) { return object(path).getComponent<engine::RectTransform>()->canvasRect(); };
  const engine::Rect line = rectOf("Canvas/FailedPanel/Card/CoachingLine");
  EXPECT_GE(line.size.y, 2.5f * static_cast<float>(object("Canvas/FailedPanel/Card/CoachingLine").getComponent<engine::Text>()->fontSize()));
  for (const char* other : {"FailReason", "Continue", "Skip", "ReplayButton", "Retry", "Home"}) {
    const engine::Rect o = rectOf(std::string("Canvas/FailedPanel/Card/") + other);
    const bool overlap = line.min.x < o.max().x && o.min.x < line.max().x && line.min.y < o.max().y && o.min.y < line.max().y;
    EXPECT_FALSE(overlap) << "the advice runs under " << other;
  }
}

TEST_F(CoachingScene, AStruckConeIsNotedWithTheEndOfTheBodyThatStruckIt) {
  choose(1, 0, 0);
  load(LevelManager::SceneForLevel(0));
  seconds(1);
  startDriving();
  drive(0.6f, 0, 0.7f);  // off to the right, into the cones along the way in
  seconds(4);
  auto* hits = vehicle().gameObject().getComponent<CoachingHits>();
  ASSERT_NE(hits, nullptr);
  ASSERT_FALSE(hits->hits.empty()) << "the car reached no cone";
  EXPECT_EQ(hits->hits.front().kind, "cone");
  EXPECT_FALSE(hits->hits.front().rear) << "driving forwards, struck at the front";
}

}  // namespace

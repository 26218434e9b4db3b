// The parking goal: completing a level by driving into the bay, the reward, stars, best time
// and unlocks, the two clocks and the time-out, free driving's ring of scenes.
#include "level_fixture.h"

#include "level/CollisionItem.h"
#include "level/ParkingBay.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/prefs/achievements.h"
#include "scenes/level_content.h"

namespace level_test {
namespace {

// Each test picks a mode and level, loads the scene, then either drives the vehicle through
// physics or calls the goal's methods directly with hand-set clock values. The direct calls keep
// the money and star rules exact, since no frame runs to move the clock between the setup and the
// check.
class GoalTest : public LevelTest {
 protected:
  // Handing this collider straight to onTriggerEnter() completes a level without driving. The
  // pointer is dereferenced unchecked, so a scene must be loaded and its vehicle must carry a
  // BoxCollider.
  Collider& vehicleBox() { return *vehicle().gameObject().getComponent<BoxCollider>(); }
  // Runs real-time frames at time scale 0 (the complete panel's animation, the sound).
  void realSeconds(float s) { frames(static_cast<int>(s / kDt + 0.5f)); }
};

// Covers the whole career path in two stages: the reward is paid and the next level opened when
// the vehicle has stood in the bay, then the complete panel rates the run and pays its bonuses on
// real time.
TEST_F(GoalTest, DrivingIntoTheBayCompletesTheCareerLevelOnce) {
  choose(1, 0, 0);
  PlayerPrefs::SetInt(PrefKeys::LevelNum, 1);
  PlayerPrefs::SetInt(PrefKeys::Tcoins, 200);
  load();
  startDriving();
  // Lined up 8 m short of the bay, gently forward until it is inside the lines, then on the
  // brake until the hold has run.
  Transform& bay = lm().EndPos[0]->transform();
  // Starting behind the bay on its own axis, with the same rotation, lets the vehicle roll in
  // without any steering. An offset to the side would keep it from getting fully inside the lines.
  vehicle().transform().setPosition(bay.position() - bay.forward() * 8.0f);
  vehicle().transform().setRotation(bay.rotation());
  drive(0.35f);
  ParkingBay& paint = *lm().EndPos[0]->getComponent<ParkingBay>();
  ASSERT_TRUE(until([&] { return paint.inside > 0.97f; }, 20)) << "the vehicle never reached the bay";
  drive(0, 1);
  ASSERT_TRUE(until([&] { return active(lm().levcomptObj); }, 5)) << "the vehicle stood in the bay and nothing happened";
  // Read now because the panel later stores this reading as the best time, and the check further
  // down compares the two.
  const float clock = goal().seconds;

  // From here on game time stands still, so the panel and the sound must advance on real time.
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  EXPECT_FALSE(active(lm().Controller));
  EXPECT_FALSE(vehicle().steeringWheelControl);
  EXPECT_EQ(prefInt(PrefKeys::LevelNum), 2);
  EXPECT_EQ(prefInt(PrefKeys::Distance), static_cast<int>(vehicle().distanceTravelled()));
  EXPECT_GT(prefInt(PrefKeys::Distance), 4);
  // Only the first payment has been made at this point: 200 held before plus 1000 for the level
  // makes 1200.
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 200 + 1000) << "level 1 pays 1000, with no damage charge";
  EXPECT_FALSE(lm().finishedObj->children()[0]->activeSelf());
  EXPECT_TRUE(logged("Level Completed"));
  EXPECT_EQ(text(goal().distTravelTxt), std::to_string(prefInt(PrefKeys::Distance)) + " 米");
  EXPECT_EQ(text(goal().rewardsTxt), "1000");
  EXPECT_EQ(text(goal().damageTxt), "0");
  EXPECT_EQ(text(goal().totalBonusTxt), "1000");
  EXPECT_TRUE(goal().distancetextMsg->gameObject().activeSelf());
  EXPECT_FALSE(goal().TravellTimeMsg->gameObject().activeSelf());

  // The panel opens on real time; then it rates the run, records the time and pays the bonuses.
  realSeconds(0.5f);
  EXPECT_EQ(prefInt(PrefKeys::LevelStars(0)), 3);
  // The second payment is the bonus sum, which starts from the level's 1000 and adds the three
  // panel lines: 1000 + 10 + 10 + 50 = 1070. On top of 1200 that leaves 2270.
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 1200 + 1000 + 10 + 10 + 50);
  EXPECT_FLOAT_EQ(prefFloat(PrefKeys::CarMinutes(0)), 0);
  EXPECT_FLOAT_EQ(prefFloat(PrefKeys::CarSeconds(0)), clock);
  EXPECT_TRUE(goal().stars[0]->activeSelf());
  EXPECT_EQ(text(goal().levcp[0]), "10");
  EXPECT_EQ(text(goal().levcp[1]), "10");
  EXPECT_EQ(text(goal().levcp[2]), "50");
  EXPECT_EQ(text(goal().levcp[3]), "1070");

  // The completion sound plays out, then the level falls silent.
  EXPECT_FALSE(AudioListener::isPaused());
  realSeconds(2.5f);
  EXPECT_TRUE(AudioListener::isPaused());

  // Leaving and entering the bay again pays nothing more.
  const int cash = prefInt(PrefKeys::Tcoins);
  // The trigger is called directly, so the result does not depend on physics noticing a second
  // entry. Completion has to be remembered by the goal itself, or re-entering would pay again.
  goal().onTriggerEnter(vehicleBox());
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), cash);
}

TEST_F(GoalTest, OnlyThePlayersVehicleCompletesALevel) {
  choose(1, 0);
  load();
  startDriving();
  Vec3 bay = lm().EndPos[0]->transform().position();
  GameObject& crate = engine::GameObject::create("Crate");
  // Dropped from 4 m up with a collider and a body, so that physics brings it into the bay. The
  // height check afterwards proves it came down; without that, the missing panel would prove
  // nothing.
  crate.transform().setPosition(bay + Vec3(0, 4, 0));
  crate.addComponent<BoxCollider>();
  crate.addComponent<Rigidbody>();
  seconds(2);
  EXPECT_LT(crate.transform().position().y, 1.5f) << "the crate fell through the bay";
  EXPECT_FALSE(active(lm().levcomptObj));
}

// In career mode damage is taken off the reward, and a missing belt first adds 100 to the damage:
// 1000 - (0 + 100) = 900. In a time challenge each second left pays 10, so 1:30 left gives 1000 +
// 90 * 10 = 1900. There the belt charge still raises the stored damage, 300 to 400, but the total
// stays 1000 + 10 * 10 = 1100.
TEST_F(GoalTest, RewardsByModeSeatBeltAndDamage) {
  struct Case {
    const char* name;
    int mode, level;
    bool seatBelt;
    int damageBefore;
    float minutes, seconds, limitMinutes, limitSeconds;
    int bonusCash, totalBonus, damageAfter;
    const char* travelled;  // time challenge: time used
    const char* damageText;
  } cases[] = {
      {"career level 5 at 0:45", 1, 4, true, 400, 0, 45, 0, 0, 5000, 4600, 400, nullptr, "400"},
      {"career without the belt", 1, 0, false, 0, 0, 30, 0, 0, 1000, 900, 100, nullptr, "100"},
      {"damage above the reward", 1, 0, true, 2000, 0, 30, 0, 0, 1000, -1000, 2000, nullptr, "2000"},
      {"time challenge, 1:30 of 2:00 left", 2, 6, true, 0, 1, 30, 2, 0, 1000, 1900, 0, "0:30", "900"},
      {"time challenge without the belt", 2, 6, false, 300, 0, 10, 1, 0, 1000, 1100, 400, "0:50", "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    choose(c.mode, c.level);
    if (c.mode == 2) PlayerPrefs::SetInt(PrefKeys::LevelID, 0);
    PlayerPrefs::SetInt(PrefKeys::Damage, c.damageBefore);
    // With an empty purse the balance afterwards equals the total bonus, including the case where
    // 2000 damage against a 1000 reward leaves it at -1000.
    PlayerPrefs::SetInt(PrefKeys::Tcoins, 0);
    load();
    lm().isSeatBeltON = c.seatBelt;
    ParkingDestination& g = goal();
    // min1 and sec1 hold the limit, while minutes and seconds hold what is left of it in a time
    // challenge. The time used is the difference: 1:00 less 0:10 reads 0:50.
    g.min1 = c.limitMinutes;
    g.sec1 = c.limitSeconds;
    g.minutes = c.minutes;
    g.seconds = c.seconds;
    g.showBonus();
    EXPECT_EQ(g.bonusCash, c.bonusCash);
    EXPECT_EQ(g.totalBonus, c.totalBonus);
    EXPECT_EQ(prefInt(PrefKeys::Tcoins), c.totalBonus);
    EXPECT_EQ(prefInt(PrefKeys::Damage), c.damageAfter);
    EXPECT_EQ(text(g.damageTxt), c.damageText);
    // One label serves both modes: the damage charge in red for a career level, the time bonus in
    // green for a time challenge.
    EXPECT_EQ(g.damageTxt->color(), c.mode == 1 ? ParkingDestination::kRed : ParkingDestination::kGreen);
    EXPECT_EQ(g.TimeBonusMsg->gameObject().activeSelf(), c.mode == 2);
    EXPECT_EQ(g.damagetextMsg->gameObject().activeSelf(), c.mode == 1);
    if (c.travelled) {
      EXPECT_EQ(text(g.distTravelTxt), c.travelled);
    }
  }
}

TEST_F(GoalTest, CareerBonusesOnTheCompletePanel) {
  choose(1, 4);
  PlayerPrefs::SetInt(PrefKeys::Damage, 400);
  PlayerPrefs::SetInt(PrefKeys::Tcoins, 0);
  load();
  lm().isSeatBeltON = true;
  ParkingDestination& g = goal();
  g.minutes = 0;
  g.seconds = 45;
  g.showBonus();
  // StarBonus() has to come before showLevelComptAchievment(), which picks the star display and
  // bonus lines from the stored rating. Here 0:45 rates three stars, so the lines add 10 + 10 + 50
  // to the 5000.
  g.StarBonus();
  g.LevelComptBonus();
  g.showLevelComptAchievment();
  EXPECT_EQ(prefInt(PrefKeys::LevelStars(4)), 3);
  EXPECT_EQ(g.bonusCash, 5070);
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 4600 + 5070);
  EXPECT_EQ(text(g.levcp[3]), "5070");
}

TEST_F(GoalTest, ATimeChallengeRunLeavesTheCareerRecordsAndRatesTheTimeUsed) {
  // Career level 5 holds three stars and a best time of 0:40; the timed run is level 29.
  struct Case {
    const char* name;
    float limitMinutes, limitSeconds, leftMinutes, leftSeconds;
    int shownStar;  // star display shown for the time used; -1: the empty row
    int bonusCash;  // 5000 plus the bonuses the countdown reading has always paid
  } cases[] = {
      {"20 s of 2:00 used", 2, 0, 1, 40, 0, 5000 + 50},
      {"30 s of 2:00 used", 2, 0, 1, 30, 0, 5000 + 10 + 50},
      {"41 s of 1:00 used", 1, 0, 0, 19, 0, 5000 + 10 + 10 + 50},
      {"1:40 of 3:00 used", 3, 0, 1, 20, 2, 5000 + 10 + 50},
      {"2:50 of 3:00 used", 3, 0, 0, 10, -1, 5000 + 10 + 10 + 50},
  };
  // The stars follow the time used, the bonus lines the time left. With 1:40 used of 3:00 the
  // display is the one-star one, index 2, while the 1:20 still on the clock falls in the two-star
  // band and pays 10 + 50.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    choose(2, 28);
    PlayerPrefs::SetInt(PrefKeys::LevelID, 4);
    PlayerPrefs::SetInt(PrefKeys::LevelStars(4), 3);
    PlayerPrefs::SetFloat(PrefKeys::CarMinutes(4), 0);
    // No case has 0:40 left, so a write of the remaining time would change at least one of the two
    // stored values. The 1:40 case matches the seconds but would still give itself away in the
    // minutes.
    PlayerPrefs::SetFloat(PrefKeys::CarSeconds(4), 40);
    PlayerPrefs::SetInt(PrefKeys::Tcoins, 0);
    load();
    lm().isSeatBeltON = true;
    ParkingDestination& g = goal();
    g.min1 = c.limitMinutes;
    g.sec1 = c.limitSeconds;
    g.minutes = c.leftMinutes;
    g.seconds = c.leftSeconds;
    g.showBonus();
    // Kept apart because the time bonus differs from case to case; the final balance must be this
    // payment plus the panel's bonus sum.
    const int paidByShowBonus = g.totalBonus;
    g.StarBonus();
    g.LevelComptBonus();
    g.showLevelComptAchievment();

    EXPECT_EQ(prefInt(PrefKeys::LevelStars(4)), 3) << "the career rating is not the timed run's";
    EXPECT_FLOAT_EQ(prefFloat(PrefKeys::CarMinutes(4)), 0);
    EXPECT_FLOAT_EQ(prefFloat(PrefKeys::CarSeconds(4)), 40) << "the time left is no career best time";
    // The timed level's own index must not gain a rating either.
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::LevelStars(28)));
    EXPECT_EQ(g.bonusCash, c.bonusCash);
    EXPECT_EQ(prefInt(PrefKeys::Tcoins), paidByShowBonus + c.bonusCash);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g.stars[i]->activeSelf(), i == c.shownStar) << i;
    EXPECT_EQ(g.stars[3]->activeSelf(), c.shownStar >= 0);
  }
}

TEST_F(GoalTest, TheCountDownNeverShowsNegativeSeconds) {
  struct Case {
    float minutes, seconds;
    const char* shown;  // after the one frame that takes the seconds below zero
  } cases[] = {{1, 0.01f, "01:00"}, {2, 0.005f, "02:00"}, {0, 0.01f, "00:00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    choose(2, 0);
    load();
    // The clock does not run until the engine is started.
    lm().startEngineButton();
    goal().minutes = c.minutes;
    goal().seconds = c.seconds;
    frames(1);
    // Confirms the case really reached the edge: the field itself is below zero for this frame
    // while the text shows 00. The next frame moves on to the minute below or to the time-out, and
    // neither may print a minus sign.
    ASSERT_LT(goal().seconds, 0);
    EXPECT_EQ(text(goal()._text), c.shown);
    frames(1);
    EXPECT_EQ(text(goal()._text).find('-'), std::string::npos) << text(goal()._text);
  }
}

TEST_F(GoalTest, ATimeChallengeClockShowsItsLimitBeforeTheEngineStarts) {
  choose(2, 0);
  load();
  frames(5);
  const int limit = static_cast<int>(LevelLibrary::content().levels[0].timeLimitSeconds);
  char shown[16];
  // Minutes and seconds are both padded to two digits, so a limit of 95 would be expected as
  // 01:35. Fractions of a second are cut off by the cast above.
  std::snprintf(shown, sizeof shown, "%02d:%02d", limit / 60, limit % 60);
  EXPECT_EQ(text(goal()._text), shown) << "the first level's limit from levels.json";
  choose(1, 0);
  load();
  // No frame has run since this load, so the text must already be set by loading alone.
  EXPECT_EQ(text(goal()._text), "00:00") << "the count-up clock starts at zero";
}

TEST_F(GoalTest, StarsByTheClock) {
  struct Case {
    float minutes, seconds;
    int stars;  // -1: nothing written
  } cases[] = {{0, 12, 3}, {0, 59, 3}, {1, 0, 3}, {1, 0.5f, 2}, {1, 30, 2}, {1, 30.5f, 1}, {1, 59, 1},
               {2, 0, 1},  {2, 0.1f, 0}, {7, 3, 0}, {0, 59.2f, -1}, {3, 0, -1}};
  choose(1, 9);
  load();
  // The upper edge of a band belongs to it: 1:00 still rates three stars, 1:30 two and 2:00 one,
  // and half a second more drops to the next. Readings of 0:59.2 and exactly 3:00 leave the stored
  // rating as it was.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minutes << ":" << c.seconds);
    // 7 is outside the ratings 0 to 3, so finding it afterwards shows that nothing was written.
    PlayerPrefs::SetInt(PrefKeys::LevelStars(9), 7);
    goal().minutes = c.minutes;
    goal().seconds = c.seconds;
    goal().StarBonus();
    EXPECT_EQ(prefInt(PrefKeys::LevelStars(9)), c.stars < 0 ? 7 : c.stars);
  }
}

// A quick park that hit something is not a perfect one: each hit costs a star, down to one,
// and the complete panel says what the hits cost.
TEST_F(GoalTest, AHitCostsAStarAndThePanelSaysSo) {
  choose(1, 0, 0);
  PlayerPrefs::SetInt(PrefKeys::LevelNum, 1);
  load();
  startDriving();
  seconds(2.1f);  // the obstacles find the goal
  std::vector<CollisionItem*> items = lm().AllLevels[0]->getComponentsInChildren<CollisionItem>();
  ASSERT_FALSE(items.empty());
  // The hit is made by hand, which gives exactly one and leaves the vehicle undamaged by a real
  // crash's change of course.
  Collision touch;
  touch.otherCollider = &vehicleBox();
  items[0]->onCollisionEnter(touch);
  ASSERT_EQ(goal().hits, 1);
  Transform& bay = lm().EndPos[0]->transform();
  vehicle().transform().setPosition(bay.position() - bay.forward() * 8.0f);
  vehicle().transform().setRotation(bay.rotation());
  drive(0.35f);
  ParkingBay& paint = *lm().EndPos[0]->getComponent<ParkingBay>();
  ASSERT_TRUE(until([&] { return paint.inside > 0.97f; }, 20));
  drive(0, 1);
  ASSERT_TRUE(until([&] { return active(lm().levcomptObj); }, 5));
  realSeconds(0.5f);
  EXPECT_EQ(prefInt(PrefKeys::LevelStars(0)), 2) << "parked well inside a minute, with one hit";
  EXPECT_TRUE(goal().stars[1]->activeSelf());
  EXPECT_FALSE(goal().stars[0]->activeSelf());
  EXPECT_TRUE(active(goal().hitsNote->gameObject()));
  // The note says that there was one collision and that it cost one star.
  EXPECT_EQ(text(goal().hitsNote), "碰撞 1 次，少 1 颗星");

  // The rule over the clock's bands, career and timed.
  struct Case {
    float minutes, seconds;
    int hits, stars;  // -1: nothing written
  } cases[] = {{0, 30, 0, 3}, {0, 30, 1, 2}, {0, 30, 2, 1}, {0, 30, 6, 1}, {1, 20, 1, 2},
               {1, 20, 2, 1}, {1, 45, 1, 1}, {2, 30, 1, 0}, {3, 0, 2, -1}};
  // Hits are taken off the clock's rating, but never below one star: three stars with six hits
  // still leaves one, and one star with one hit stays one. A rating already at 0 is not raised by
  // that floor, and a reading that writes nothing still writes nothing with hits.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minutes << ":" << c.seconds << " with " << c.hits << " hits");
    PlayerPrefs::SetInt(PrefKeys::LevelStars(0), 7);
    goal().minutes = c.minutes;
    goal().seconds = c.seconds;
    goal().hits = c.hits;
    goal().StarBonus();
    EXPECT_EQ(prefInt(PrefKeys::LevelStars(0)), c.stars < 0 ? 7 : c.stars);
  }
  choose(2, 0);
  load();
  goal().min1 = 1;
  goal().sec1 = 0;
  goal().minutes = 0;
  goal().seconds = 40;  // 20 s used: three stars clean
  goal().hits = 1;
  goal().StarBonus();
  // The timed display gets its stars from the time used as well: 1:00 less 0:40 rates three, and
  // the hit brings it to two, which is index 1.
  goal().showLevelComptAchievment();
  EXPECT_TRUE(goal().stars[1]->activeSelf()) << "a timed run loses its star to the hit too";
  EXPECT_EQ(text(goal().hitsNote), "碰撞 1 次，少 1 颗星");
}

// The bay's floating marker shows the way while the vehicle is outside, and stands aside once it
// is in the bay, where it would cover the vehicle in the top view.
TEST_F(GoalTest, TheFloatingMarkerGivesWayOnceTheVehicleIsInTheBay) {
  choose(1, 0, 0);
  load();
  startDriving();
  frames(5);
  ParkingBay& bay = *lm().EndPos[0]->getComponent<ParkingBay>();
  ASSERT_TRUE(bay.marker);
  // Counts the renderers that are switched on, since the marker may be hidden that way while its
  // object stays.
  auto drawn = [&] {
    int n = 0;
    for (MeshRenderer* r : bay.marker->getComponentsInChildren<MeshRenderer>(true)) n += r->enabled() ? 1 : 0;
    return n;
  };
  EXPECT_GT(drawn(), 0);
  Transform& t = lm().EndPos[0]->transform();
  vehicle().transform().setPosition(t.position() - t.forward() * 1.0f);
  vehicle().transform().setRotation(t.rotation());
  frames(5);
  EXPECT_NE(bay.state, ParkingBay::State::Outside);
  EXPECT_EQ(drawn(), 0) << "the marker stands over the vehicle in the bay";
  // Driving out again must bring the marker back, so hiding it cannot be a one-time step.
  putVehicle(t.position() - t.forward() * 14.0f, 0);
  frames(5);
  EXPECT_GT(drawn(), 0);
}

TEST_F(GoalTest, StarDisplaysAndBonusLinesFollowTheRating) {
  struct Case {
    int level, rating;
    int shown;  // index of the star display shown, -1 none
    bool emptyRow;
    const char *line0, *line1, *line2;
  } cases[] = {{0, 3, 0, true, "10", "10", "50"}, {12, 2, 1, true, "10", "0", "75"},
               {17, 1, 2, true, "0", "0", "100"}, {22, 0, -1, false, "0", "0", "0"}};
  // The display index runs against the rating: three stars show index 0, one star index 2, and a
  // rating of 0 shows none. The rating is stored before loading and no clock is involved, so this
  // checks the display alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    choose(1, c.level);
    PlayerPrefs::SetInt(PrefKeys::LevelStars(c.level), c.rating);
    load();
    goal().showLevelComptAchievment();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(goal().stars[i]->activeSelf(), i == c.shown) << i;
    EXPECT_EQ(goal().stars[3]->activeSelf(), c.emptyRow);
    EXPECT_EQ(text(goal().levcp[0]), c.line0);
    EXPECT_EQ(text(goal().levcp[1]), c.line1);
    EXPECT_EQ(text(goal().levcp[2]), c.line2) << "from level 21 on the line keeps its scene text";
  }
}

TEST_F(GoalTest, UnlockingTheNextLevel) {
  struct Case {
    int mode, level, unlockedBefore, unlockedAfter;
  } cases[] = {{1, 4, 5, 6}, {1, 4, 8, 8}, {1, 29, 30, 30}, {2, 2, 3, 4}, {2, 2, 2, 2}};
  // A level opens the next one only when it is the newest one open. Index 4 is the fifth level, so
  // with 5 open it raises the count to 6, while with 8 open nothing changes. The career count
  // stops at 30, and a timed level finished with too few open leaves its count alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level << " open " << c.unlockedBefore);
    choose(c.mode, c.level);
    // Career and time challenge keep separate counts of open levels.
    const auto key = c.mode == 1 ? PrefKeys::LevelNum : PrefKeys::LevelNumTM;
    PlayerPrefs::SetInt(key, c.unlockedBefore);
    load();
    goal().onTriggerEnter(vehicleBox());
    EXPECT_EQ(prefInt(key), c.unlockedAfter);
  }
  EXPECT_TRUE(logged(" Compt TimeLev2lev4"));
}

TEST_F(GoalTest, LevelAchievementsOnCompletion) {
  choose(1, 14);
  PlayerPrefs::SetInt(PrefKeys::LevelIDTIME, 9);
  load();
  goal().onTriggerEnter(vehicleBox());
  EXPECT_TRUE(Achievements::isUnlocked("achievement_licensed"));
  EXPECT_TRUE(Achievements::isUnlocked("achievement_on_the_go"));
  EXPECT_TRUE(Achievements::isUnlocked("achievement_thriller"));
  // Checks that one completion does not simply unlock the whole set.
  EXPECT_FALSE(Achievements::isUnlocked("achievement_expert_rider"));
}

TEST_F(GoalTest, TheCountDownRollsOverAndTimesOutOnce) {
  choose(2, 0);
  load();
  ParkingDestination& g = goal();
  g.minutes = 1;
  g.seconds = 0;
  frames(5);
  EXPECT_FLOAT_EQ(g.minutes, 1) << "the clock waits for the engine";
  lm().startEngineButton();
  // A seconds value of exactly 0 rolls over within the frame and reads 00:59, unlike the small
  // positive values tested earlier, which show the full minute for one frame first.
  frames(1);
  EXPECT_EQ(text(g._text), "00:59") << "the minute rolls over in the clock's one form";
  frames(1);
  EXPECT_EQ(text(g._text), "00:58");
  // One minute is on the clock, so the bound of 70 leaves some room before the wait counts as a
  // failure.
  ASSERT_TRUE(until([&] { return active(lm().levFailedObj); }, 70));
  frames(1);
  EXPECT_EQ(text(g._text), "00:00") << "the time-out reads in the same form as the count-down";
  EXPECT_EQ(g.tcounter, 1);
  EXPECT_EQ(failReason(), "时间到");
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(AudioListener::isPaused());
  EXPECT_FALSE(active(lm().Controller));

  // Nothing fails twice: with the panel closed and time running again the clock stays at 00:00.
  lm().levFailedObj->setActive(false);
  // Running time again with the clock at zero repeats the condition that caused the failure, so
  // the panel staying closed shows that the time-out is remembered.
  Time::setTimeScale(1);
  frames(20);
  EXPECT_FALSE(active(lm().levFailedObj));
}

TEST_F(GoalTest, TheCountUpClockTurnsTheMinuteAfterFiftyNineSeconds) {
  choose(1, 0);
  load();
  lm().startEngineButton();
  ParkingDestination& g = goal();
  // One frame takes this just past 59, which still reads 00:59. The frame after turns the minute
  // and sets the seconds to exactly 0, dropping the remainder instead of carrying it over.
  g.seconds = 58.99f;
  frames(1);
  EXPECT_EQ(text(g._text), "00:59");
  frames(1);
  EXPECT_EQ(text(g._text), "01:00");
  EXPECT_FLOAT_EQ(g.minutes, 1);
  EXPECT_FLOAT_EQ(g.seconds, 0);
  frames(1);
  EXPECT_EQ(text(g._text), "01:00");
}

TEST_F(GoalTest, TimeChallengeBarDrainsWhileDrivingOnly) {
  choose(2, 0);
  load();
  ParkingDestination& g = goal();
  const float limit = LevelLibrary::content().levels[0].timeLimitSeconds;
  ASSERT_FLOAT_EQ(g.MaxTime, limit) << "the first level's limit from levels.json";
  Image& bar = *g.slowDownFillImg;
  frames(10);
  EXPECT_FLOAT_EQ(bar.fillAmount(), 1);
  lm().startEngineButton();
  seconds(limit / 2);
  // The bar shows the share of the limit still left, so half the limit driven leaves it half full.
  // Yellow is checked a second later, clear of the halfway point.
  EXPECT_NEAR(bar.fillAmount(), 0.5f, 0.01f);
  seconds(1);
  EXPECT_EQ(bar.color(), ParkingDestination::kYellow);
  lm().PauseMenu1();
  // These frames run while paused, and the active time must still be half the limit plus the one
  // second driven.
  frames(50);
  EXPECT_NEAR(g.ActiveTime, limit / 2 + 1, 0.05f) << "nothing counts while paused";
  lm().ResumeMenu();
  // Together with the earlier driving this uses a little over 80 percent of the limit, leaving
  // under a fifth of the bar.
  seconds(limit * 0.3f);
  EXPECT_EQ(bar.color(), ParkingDestination::kRed);
}

TEST_F(GoalTest, FreeDrivingGoalMovesAroundTheRingAndPaysNothing) {
  struct Case {
    int from, to;
  } cases[] = {{1, 5}, {5, 2}, {2, 4}, {4, 3}, {3, 6}, {6, 1}};
  // Each destination is the next case's start, so the six cases close the ring 1, 5, 2, 4, 3, 6
  // and back to 1. A changed link breaks the case that starts from its scene.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    choose(3, 0);
    PlayerPrefs::SetInt(PrefKeys::Tcoins, 300);
    load(c.from);
    lm().isSeatBeltON = true;
    GameObject& exit = object("FreemodeStand/FreeDriveGoal");
    exit.getComponent<ParkingDestination>()->onTriggerEnter(vehicleBox());
    // The new scene is looked for after a frame has run, not straight after the trigger call.
    frames(1);
    EXPECT_EQ(engine::world::scenes().activeBuildIndex(), c.to);
    EXPECT_EQ(prefInt(PrefKeys::Tcoins), 300);
  }
}

}  // namespace
}  // namespace level_test

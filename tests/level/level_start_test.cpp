// A level scene as it starts: what the controller shows, places and switches for each mode.
#include <map>

#include "level_fixture.h"
#include "platform/ui/ui_system.h"

#include <cmath>

#include "economy/FuelSysMediator.h"
#include "level/LevelHint.h"
#include "platform/text/utf8.h"
#include "scenes/level_content.h"
#include "level/ReverseGearSR.h"
#include "platform/prefs/achievements.h"

namespace level_test {
namespace {

TEST_F(LevelTest, EverySceneBuildsWithAllThirtyLevelsAndTheVehicles) {
  // The choice is made once, before the loop: preferences outlast a scene load, so every scene
  // starts from career level 0.
  choose(1, 0);
  for (int scene = kFirstLevelScene; scene <= kLastLevelScene; ++scene) {
    SCOPED_TRACE(scene);
    load(scene);
    EXPECT_EQ(engine::world::scenes().activeName(), "Level" + std::to_string(scene));
    EXPECT_EQ(lm().PlayerPos.size(), 30u);
    EXPECT_EQ(lm().EndPos.size(), 30u);
    EXPECT_EQ(lm().AllLevels.size(), 30u);
    EXPECT_EQ(lm().finishedObj->children().size(), 30u);
    EXPECT_EQ(lm().AllCars.size(), 6u);
  }
}

// Levels are zero-based indices into parallel lists: entry 7 of AllLevels, EndPos, PlayerPos and
// the children of finishedObj all belong to the same level.
TEST_F(LevelTest, CareerLevelShowsOnlyItsGroupMarkerAndVehicleAtItsStart) {
  choose(1, 7, 2);
  // Set before load(), because the level takes its volume from the preferences as it starts.
  PlayerPrefs::SetFloat(PrefKeys::SoundVol, 0.6f);
  load();
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(active(lm().AllLevels[i]), i == 7) << i;
    EXPECT_EQ(active(lm().EndPos[i]), i == 7) << i;
    // The marker's own flag is read here, not its state in the hierarchy, so the result does not
    // depend on whether finishedObj itself is shown.
    EXPECT_EQ(lm().finishedObj->children()[i]->activeSelf(), i == 7) << i;
  }
  for (size_t i = 0; i < lm().AllCars.size(); ++i) EXPECT_EQ(active(lm().AllCars[i]), i == 2) << i;
  EXPECT_FALSE(active(lm().track1));  // level 7 drives the second layout
  EXPECT_TRUE(active(lm().track2));
  EXPECT_TRUE(active(lm().obstacles));
  EXPECT_EQ(&vehicle().gameObject(), lm().AllCars[2].get());
  EXPECT_EQ(lm().playerCar.get(), lm().AllCars[2].get());
  Vec3 start = lm().PlayerPos[7]->transform().position();
  // load() has already run one frame of physics, hence a tolerance of 0.2 m instead of an exact
  // match.
  EXPECT_NEAR(glm::distance(vehicle().transform().position(), start), 0, 0.2f);
  EXPECT_FALSE(active(lm().FreemodeStand));
  // The label counts from one and pads to two digits, so index 7 reads 08.
  EXPECT_EQ(text(lm().LevelNoText), "关卡 - 08");
  EXPECT_EQ(text(lm().energytext), "能量 ×7") << "the truck's full bar takes seven touches";
  EXPECT_TRUE(AudioListener::isPaused()) << "the level starts silent";
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.6f);
  EXPECT_EQ(prefInt(PrefKeys::Controll), 1) << "an unset steering method becomes the wheel";
  EXPECT_TRUE(vehicle().steeringWheelControl);
  EXPECT_FALSE(vehicle().canControl) << "nothing drives before the engine is started";
}

// The cases sit on the edges of bands of five levels, and the second layout goes with an odd level
// / 5: 4 / 5 = 0 is the first layout, 5 / 5 = 1 the second, 24 / 5 = 4 the first, 25 / 5 = 5 the
// second. The two mode 2 rows show the same bands in the time challenge.
TEST_F(LevelTest, LayoutFollowsTheLevelBand) {
  struct Case {
    int mode, level;
    bool second;
  } cases[] = {{1, 0, false}, {1, 4, false}, {1, 5, true}, {1, 9, true}, {1, 10, false}, {1, 15, true},
               {1, 24, false}, {1, 25, true}, {2, 19, true}, {2, 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level);
    choose(c.mode, c.level);
    load();
    // lm() is looked up again after each load; a reference kept from an earlier pass would belong
    // to a scene that has been replaced.
    EXPECT_EQ(active(lm().track1), !c.second);
    EXPECT_EQ(active(lm().track2), c.second);
    EXPECT_EQ(active(lm().obstacles), c.second);
  }
}

TEST_F(LevelTest, TimeChallengeLabelsTheBarFuelAndReportsTheDaringAchievement) {
  // For mode 2 choose() stores the level under LevelIDTIME, so the label and the marker below also
  // show that the time challenge reads that key.
  choose(2, 3);
  load();
  EXPECT_EQ(text(lm().energytext), "燃油");
  EXPECT_EQ(text(lm().LevelNoText), "关卡 - 04");
  EXPECT_TRUE(active(lm().EndPos[3]));
  EXPECT_TRUE(Achievements::isUnlocked("achievement_daring"));
}

TEST_F(LevelTest, FreeDrivingShowsNoLevelAndKeepsTheVehicleWhereTheSceneHasIt) {
  // A level that career would show is stored on purpose: the loop below then proves that free
  // driving ignores a saved level, not merely that none was saved.
  choose(3, 4);
  PlayerPrefs::SetInt(PrefKeys::LevelID, 4);
  load();
  for (int i = 0; i < 30; ++i) {
    EXPECT_FALSE(active(lm().AllLevels[i]));
    EXPECT_FALSE(active(lm().EndPos[i]));
    EXPECT_FALSE(lm().finishedObj->children()[i]->activeSelf());
  }
  EXPECT_FALSE(active(lm().healthObj));
  EXPECT_TRUE(active(lm().FreemodeStand));
  EXPECT_EQ(text(lm().LevelNoText), "") << "no stage in free driving";
  Vec3 spawn = object("FreemodeStand/Platform").transform().position();
  EXPECT_NEAR(vehicle().transform().position().z, spawn.z, 0.3f);
}

TEST_F(LevelTest, ADamagedSaveIsReadAsLevelOneWithTheFirstVehicle) {
  // Both values lie past the end of their lists (30 levels, 6 vehicles). Each falls back to index
  // 0 by itself and leaves its own log line with the key, the value and the allowed range.
  choose(1, 45, 9);
  load();
  EXPECT_TRUE(active(lm().AllLevels[0]));
  EXPECT_TRUE(active(lm().AllCars[0]));
  EXPECT_EQ(text(lm().LevelNoText), "关卡 - 01");
  EXPECT_TRUE(logged("saved \"LevelID\" = 45 is outside 0..29"));
  EXPECT_TRUE(logged("saved \"CarID\" = 9 is outside 0..5"));
}

TEST_F(LevelTest, HintsDependOnTheLevelAndTheEngine) {
  choose(1, 2);
  load();
  EXPECT_TRUE(active(lm().help1));
  EXPECT_FALSE(active(lm().help2));
  lm().PauseMenu1();
  EXPECT_FALSE(active(lm().help1)) << "the pause menu hides the hints";
  // The engine has not been started yet, so resuming must bring back the first hint and not the
  // seat-belt one.
  lm().ResumeMenu();
  EXPECT_TRUE(active(lm().help1)) << "and resuming before the engine start shows the first again";
  click("Canvas/Controller/StartEngineButton");
  EXPECT_FALSE(active(lm().help1));
  EXPECT_TRUE(active(lm().help2)) << "career levels below 3 ask for the seat belt";
  click("Canvas/Controller/SeatBeltButton");
  EXPECT_FALSE(active(lm().help2));

  choose(1, 3);
  // The time challenge's key holds a level low enough for hints while career's holds 3, so reading
  // the wrong key would show a hint and fail here.
  PlayerPrefs::SetInt(PrefKeys::LevelIDTIME, 0);
  load();
  EXPECT_FALSE(active(lm().help1)) << "no hint from the fourth level on";
  lm().startEngineButton();
  EXPECT_FALSE(active(lm().help2));
}

TEST_F(LevelTest, StartingTheEngineLetsTheVehicleDriveAndUnpausesTheSound) {
  choose(1, 0);
  load();
  // Slowed beforehand, so that the scale of 1 expected after the click can come only from starting
  // the engine.
  Time::setTimeScale(0.5f);
  // Taken before the click, so that the tween checked afterwards is the one that belonged to the
  // waiting button.
  UiTween& pulse = *lm().startEngineAnim;
  frames(10);
  click("Canvas/Controller/StartEngineButton");
  EXPECT_TRUE(lm().isReadytoGo);
  EXPECT_TRUE(vehicle().canControl);
  EXPECT_TRUE(vehicle().pedalsReady);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(AudioListener::isPaused());
  EXPECT_TRUE(pulse.isKilled());
  EXPECT_EQ(lm().startEnBtnImg->sprite(), "check");
  // Used, the start-engine and then the seat-belt button leave the middle of the screen (the
  // road and the guide lines behind the vehicle) for a small spot at its left edge.
  click("Canvas/Controller/SeatBeltButton");
  for (const char* path : {"Canvas/Controller/StartEngineButton", "Canvas/Controller/SeatBeltButton"}) {
    GameObject& button = object(path);
    const auto& rt = *button.getComponent<RectTransform>();
    // A button can shrink through its size or its scale, so the two are multiplied: 128 wide at
    // scale 0.5 counts as 64.
    const float shownPx = rt.sizeDelta().x * button.transform().localScale().x;
    EXPECT_LE(shownPx, 64.0f) << path;
    EXPECT_EQ(rt.anchorMin(), Vec2(0, 0)) << path;
    // With the anchor at zero, x is measured from the left edge. Adding the whole shown width
    // gives at least the button's right edge wherever its pivot lies within it. A 64 wide button
    // must therefore sit left of about 362, as 1280 / 3 is about 426.
    EXPECT_LT(rt.anchoredPosition().x + shownPx, 1280.0f / 3) << path << " still reaches the middle third";
    EXPECT_TRUE(button.activeInHierarchy()) << path << ": the icon still says the engine runs";
  }
  EXPECT_FALSE(object("Canvas/Controller/StartEngineButton/Text").activeSelf()) << "no START caption once it runs";
  // The back sound came while the listener was still paused; the engine sound after it plays.
  ASSERT_TRUE(SoundController::Static);
  EXPECT_TRUE(SoundController::Static->isPlaying());

  drive(1);
  seconds(2);
  EXPECT_GT(vehicle().distanceTravelled(), 2.0f);
  // The distance is cut to whole metres, so 7.9 reads 7, whereas the speed below is rounded and
  // loses its sign, so -4.6 reads 5.
  EXPECT_EQ(text(lm().DistanceTxt), std::to_string(static_cast<int>(vehicle().distanceTravelled())) + " 米");
  EXPECT_EQ(text(lm().GearTxt), std::to_string(vehicle().currentGear()) + " 挡");
  // The speed readout, in whole km/h, moving with the vehicle.
  EXPECT_GT(vehicle().speedKmh(), 3.0f);
  EXPECT_EQ(text(lm().SpeedTxt), std::to_string(std::lround(std::abs(vehicle().speedKmh()))) + " km/h");
}

// The first two cases stand on either side of the lowest thresholds: 999 m and 7199.9 s earn
// nothing, 1000 m and 7200 s earn one achievement each. The last case shows that higher totals
// report the lower achievements as well.
TEST_F(LevelTest, LifetimeAchievementsAreReportedOnEveryStartWhileTheyHold) {
  struct Case {
    int travelled;
    float spent;
    std::vector<std::string> unlocked;
  } cases[] = {
      {999, 7199.9f, {}},
      {1000, 7200, {"achievement_smooth_rider", "achievement_bus_love"}},
      {100000, 18000, {"achievement_smooth_rider", "achievement_keen_rider", "achievement_champion",
                       "achievement_bus_love", "achievement_bus_manic"}},
  };
  for (const Case& c : cases) {
    // A new engine for each case keeps earlier unlocks out of the list. It also empties the
    // preferences, so they have to be set after it.
    freshEngine();
    choose(1, 0);
    PlayerPrefs::SetInt(PrefKeys::TravelledDistance, c.travelled);
    PlayerPrefs::SetFloat(PrefKeys::TimeSpend, c.spent);
    load();
    std::vector<std::string> got = Achievements::unlocked();
    // Both lists are sorted because the order of reporting does not matter, only which
    // achievements were reported.
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = c.unlocked;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.travelled << " m, " << c.spent << " s";
  }
}

TEST_F(LevelTest, TheReverseFlagStartsClearedAndIsTheVehiclesOwn) {
  // A static flag outlives scenes, so it is raised before the load to show that the level's start
  // clears it. The first click turning it on confirms that it was off.
  VehicleController::reverseGear = true;
  choose(1, 0);
  load();
  EXPECT_FALSE(ReverseGearSR::isReverseGear);
  click("Canvas/Controller/ReverseButton");
  EXPECT_TRUE(VehicleController::reverseGear);
  // Letter and caption are read afresh on each call and joined, so a face with only one of them
  // updated fails.
  auto face = [&] {
    return text(object("Canvas/Controller/ReverseButton/GearLetter").getComponent<Text>()) + " " +
           text(object("Canvas/Controller/ReverseButton/GearCaption").getComponent<Text>());
  };
  EXPECT_EQ(face(), "R 倒车");
  click("Canvas/Controller/ReverseButton");
  EXPECT_FALSE(VehicleController::reverseGear);
  EXPECT_EQ(face(), "D 前进");
  // Backing away on the keys' brake-then-reverse is reverse too, and the face says so.
  startDriving();
  world::system<InputSystem>().queueKey("S", true);
  // The result of the wait is not checked; if the vehicle never backs away, the expectation on the
  // face fails instead. The extra frame afterwards gives the face time to follow the speed.
  until([&] { return vehicle().forwardSpeedKmh() < -2; }, 3);
  frames(1);
  EXPECT_EQ(face(), "R 倒车");
  // S is released first, since a queued key stays down until it is queued up and would otherwise
  // be held together with W.
  world::system<InputSystem>().queueKey("S", false);
  world::system<InputSystem>().queueKey("W", true);
  until([&] { return vehicle().forwardSpeedKmh() > 2; }, 4);
  frames(1);
  EXPECT_EQ(face(), "D 前进");
}

TEST_F(LevelTest, StartingTheEngineOfACareerOrTimeLevelCostsOneLevelsFuelButFreeDrivingIsFree) {
  const struct {
    int mode;
    float fuelAfter;
  } cases[] = {{1, 75}, {2, 75}, {3, 100}};
  for (const auto& c : cases) {
    freshEngine();
    // Stored after freshEngine(), which empties the preferences, and before load(), so the level
    // starts with 100. One start costs 25 in modes 1 and 2.
    PlayerPrefs::SetFloat(PrefKeys::FuelSave, 100);
    choose(c.mode, 0);
    load();
    ASSERT_NE(FuelSysMediator::Instance(), nullptr) << "the level brings a fuel model";
    click("Canvas/Controller/StartEngineButton");
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(PrefKeys::FuelSave), c.fuelAfter) << "mode " << c.mode;
  }
}

// On a 19.5:9 phone with a notch the HUD keeps to the real screen edges, in by the safe-area
// inset, not to a centred 16:9 box.
TEST_F(LevelTest, CornerControlsSitWithinTheSafeAreaOfTheRealEdgesOnAWideScreen) {
  const engine::Rect box{{0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight}};
  // The screen and its insets are set before the load, so the HUD is laid out for them from its
  // first frame. 2340 x 1080 is wider than 16:9, so the rectangle reaches past the box on both
  // sides.
  engine::setScreenRect(engine::canvasViewport({2340, 1080}).screenIn({2340, 1080}));
  engine::setSafeAreaInsets({40, 0, 40, 0});
  choose(1, 0);
  load(1);
  const engine::Rect screen = engine::screenRect();
  std::map<std::string, engine::Rect> at;
  // Keyed by bare name: of several objects with one name, the last drawn wins, so the two names
  // looked up below must stay unique.
  for (const auto& w : engine::world::system<engine::UiSystem>().drawOrder()) at[w.object->name()] = w.rect;
  // The screen settings are global. They are put back before the first assertion, because a
  // failing ASSERT leaves the test at once and later tests would inherit the wide screen.
  engine::setScreenRect(box);
  engine::setSafeAreaInsets({});
  // Checked first because operator[] would quietly insert an empty rectangle for a missing name.
  ASSERT_TRUE(at.count("PauseButton") && at.count("DistanceText"));
  // 20 units in from the safe edge, as at 16:9.
  EXPECT_NEAR(at["PauseButton"].max().x, screen.max().x - 40 - 20, 0.5f);
  EXPECT_NEAR(at["DistanceText"].min.x, screen.min.x + 40 + 20, 0.5f);
  EXPECT_GT(at["PauseButton"].max().x, box.max().x) << "past the 16:9 box";
}

// The keyboard player's reverse: S brakes, and once the vehicle stands it backs away. From a
// standstill, and from rolling the other way, reverse reaches walking pace as soon as forward
// does, with the car, the bus and the truck.
TEST_F(LevelTest, ReverseOnTheKeysRespondsAsForwardDoes) {
  for (int car : {0, 1, 2}) {
    // The sign is 1 for forward and -1 for reverse; multiplying the speed by it lets the same
    // comparison time both directions. The result is in steps of 0.02 s.
    auto secondsTo3Kmh = [&](const char* key, float sign, bool rollingTheOtherWay) {
      freshEngine();
      choose(1, 0, car);
      PlayerPrefs::SetInt(PrefKeys::LevelNum, 30);
      load();
      startDriving();
      seconds(3);
      InputSystem& in = world::system<InputSystem>();
      if (rollingTheOtherWay) {
        const char* other = sign > 0 ? "S" : "W";
        in.queueKey(other, true);
        // Waits for more than 8 km/h against the direction to be timed: with sign 1, S is held
        // until the speed drops below -8. The time measured afterwards then includes braking to a
        // stand.
        until([&] { return vehicle().forwardSpeedKmh() * -sign > 8; }, 5);
        in.queueKey(other, false);
      }
      in.queueKey(key, true);
      float t = 0;
      // Gives up after 6 s; a vehicle that does not get going then returns about 6, far above the
      // forward limits below.
      for (; t < 6 && vehicle().forwardSpeedKmh() * sign < 3; t += kDt) eng.step(kDt);
      in.queueKey(key, false);
      return t;
    };
    for (bool rolling : {false, true}) {
      SCOPED_TRACE(testing::Message() << "vehicle " << car << (rolling ? ", rolling the other way" : ", from a standstill"));
      const float forward = secondsTo3Kmh("W", 1, rolling), reverse = secondsTo3Kmh("S", -1, rolling);
      EXPECT_LT(forward, rolling ? 1.5f : 0.8f);
      // Reverse may take 15 % longer plus one step, the resolution of the timing: 0.60 s forward
      // allows 0.71 s in reverse.
      EXPECT_LE(reverse, forward * 1.15f + kDt) << "forward takes " << forward << " s";
    }
  }
}

// The level's hint card keeps clear of the energy bar and the sensor panel, on a 16:9 screen and
// on a 20:9 phone, and every level's title and hint fit on it.
TEST_F(LevelTest, TheHintCardKeepsClearOfTheEnergyBarAndTheSensorPanel) {
  // The comparisons are strict, so rectangles that merely share an edge do not overlap.
  auto overlaps = [](const engine::Rect& a, const engine::Rect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
  };
  for (engine::Vec2 screen : {engine::Vec2(1920, 1080), engine::Vec2(2400, 1080)}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    engine::setScreenRect(engine::canvasViewport(screen).screenIn(screen));
    freshEngine();
    choose(1, 0);
    load(1);
    frames(5);
    std::map<std::string, engine::Rect> at;
    // Keyed by full path, so that the search below also finds the children of the two panels, not
    // just the panels.
    for (const auto& w : engine::world::system<engine::UiSystem>().drawOrder()) at[w.object->path()] = w.rect;
    engine::setScreenRect({{0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight}});
    const std::string card = "Canvas/Controller/LevelHint";
    ASSERT_TRUE(at.count(card)) << "no hint card before the engine starts";
    int others = 0;
    for (const auto& [path, rect] : at) {
      const bool energy = path.find("/EnergyDisplay") != std::string::npos, sensors = path.find("/ParkingSensorsHud") != std::string::npos;
      if (!energy && !sensors) continue;
      ++others;
      EXPECT_FALSE(overlaps(at[card], rect)) << path << " lies under the hint card";
    }
    // Guards against an empty pass: if the two panels were renamed, the loop would skip everything
    // and find no overlap.
    EXPECT_GT(others, 4) << "the energy bar and the sensor panel were not found";
  }
  // A Chinese character is about one em wide.
  auto widthOf = [](const std::string& s, int fontSize) {
    // Characters are counted, not bytes, since a Chinese character usually takes three bytes in
    // UTF-8. Ten characters at size 24 need about 240; Latin letters and digits are mostly
    // narrower, so the estimate tends to err on the wide side.
    return static_cast<float>(engine::utf8::charCount(s)) * static_cast<float>(fontSize);
  };
  LevelHint& hint = *world::findObjectOfType<LevelHint>();
  const float titleRoom = hint.titleText->gameObject().getComponent<RectTransform>()->sizeDelta().x;
  const float hintRoom = hint.hintText->gameObject().getComponent<RectTransform>()->sizeDelta().x;
  // The card's room and font sizes come from the scene loaded last, so every level's text can be
  // measured against them without loading each level.
  for (const LevelLayout& l : LevelLibrary::content().levels) {
    EXPECT_LE(widthOf(l.title, hint.titleText->fontSize()), titleRoom) << l.title;
    EXPECT_LE(widthOf(l.hint, hint.hintText->fontSize()), hintRoom) << l.hint;
  }
}

}  // namespace
}  // namespace level_test

// 示范: from a level, the solver drives it in a bar of replay controls with its way drawn on the
// ground, at the chosen speed, and the save is as it was once the menu is back.
#include "assists/SolverDemo.h"
#include "level/level_fixture.h"

namespace {

using namespace engine;

class SolverDemoTest : public level_test::LevelTest {
 protected:
  ~SolverDemoTest() override { SolverDemo::end(); }
  SolverDemo* demo() { return world::findObjectOfType<SolverDemo>(); }
};

TEST_F(SolverDemoTest, TheSolverParksTheLevelAndNothingIsKept) {
  choose(1, 3, 0);
  PlayerPrefs::SetInt(PrefKeys::Tcoins, 500);
  PlayerPrefs::SetInt(PrefKeys::LevelNum, 4);
  load(LevelManager::SceneForLevel(3));
  frames(3);
  EXPECT_EQ(demo(), nullptr) << "a level plays as ever";
  ASSERT_TRUE(SolverDemo::start());
  frames(3);
  ASSERT_NE(demo(), nullptr);
  EXPECT_TRUE(demo()->planned && demo()->found);
  EXPECT_GT(demo()->pieces, 10) << "its way on the ground";
  EXPECT_FALSE(lm().Controller->activeInHierarchy()) << "the player's controls give way to the bar";
  EXPECT_TRUE(object("Canvas/DemoBar").activeInHierarchy());
  demo()->SetSpeed4();
  frames(2);
  EXPECT_FLOAT_EQ(Time::timeScale(), 4);
  ASSERT_TRUE(until([&] { return active(lm().levcomptObj); }, 60)) << "the solver parks";
  frames(100);
  SolverDemo::end();
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 500);
  EXPECT_EQ(prefInt(PrefKeys::LevelNum), 4);
  EXPECT_EQ(prefInt(PrefKeys::LevelStars(3)), 0);
}

TEST_F(SolverDemoTest, ARunAfterTheDemonstrationIsThePlayersOwnAndSaves) {
  choose(1, 3, 0);
  PlayerPrefs::SetInt(PrefKeys::Tcoins, 500);
  PlayerPrefs::SetInt(PrefKeys::LevelNum, 4);
  load(LevelManager::SceneForLevel(3));
  frames(3);
  ASSERT_TRUE(SolverDemo::start());
  frames(3);
  ASSERT_NE(demo(), nullptr);
  ASSERT_TRUE(until([&] { return active(lm().levcomptObj); }, 60)) << "the solver parks";
  // Retry and next from the demonstration's panel load a level scene again, without the demo.
  load(LevelManager::SceneForLevel(3));
  frames(3);
  EXPECT_EQ(demo(), nullptr);
  EXPECT_FALSE(PlayerPrefs::InScratch()) << "the player's run writes to the save";
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 500) << "the demonstration paid nothing";
  PlayerPrefs::SetInt(PrefKeys::Tcoins, 900);
  load(0);
  frames(2);
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 900) << "what the player earned after the demonstration is kept";
}

TEST_F(SolverDemoTest, ARunAfterALevelPagesDemonstrationPlaysTheLevelShown) {
  choose(1, 2, 0);
  PlayerPrefs::SetInt(PrefKeys::LevelNum, 15);
  ASSERT_TRUE(SolverDemo::startLevel(13));
  frames(3);
  ASSERT_NE(demo(), nullptr);
  EXPECT_EQ(world::scenes().activeBuildIndex(), LevelManager::SceneForLevel(13));
  ASSERT_TRUE(until([&] { return active(lm().levcomptObj); }, 60)) << "the solver parks";
  // Retry from its panel: the player's own run of level 14, no longer a demonstration.
  load(LevelManager::SceneForLevel(13));
  frames(3);
  EXPECT_EQ(demo(), nullptr);
  EXPECT_FALSE(PlayerPrefs::InScratch());
  EXPECT_EQ(prefInt(PrefKeys::LevelID), 13) << "the level shown is the one played";
  EXPECT_FALSE(SolverDemo::startLevel(30)) << "there is no level 31";
}

}  // namespace

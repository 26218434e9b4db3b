// The first band's path assist: off by default; switched on, the solver's way from the start
// into the bay lies on the ground with a mark at each change of direction, faint once the
// level has been parked; nothing beyond the first band.
#include "assists/AssistSettings.h"
#include "assists/PathAssist.h"
#include "level/level_fixture.h"

namespace {

using namespace engine;

class PathAssistTest : public level_test::LevelTest {
 protected:
  PathAssist& assist() { return *world::findObjectOfType<PathAssist>(); }
  void play(int level, int car = 0) {
    choose(1, level, car);
    load(LevelManager::SceneForLevel(level));
    frames(2);
  }
};

TEST_F(PathAssistTest, TheWayInLiesOnTheGroundFromTheStartToTheBayWhenSwitchedOn) {
  play(0);
  EXPECT_EQ(assist().pieces, 0) << "off by default";
  EXPECT_EQ(findByPathIncludingInactive("SolverPath"), nullptr);

  AssistSettings::set(AssistSettings::Switch::PathAssist, true);
  play(0);
  ASSERT_GT(assist().pieces, 10);
  EXPECT_FLOAT_EQ(assist().alpha, PathAssist::kFullAlpha);
  GameObject& first = object("SolverPath/Piece0");
  GameObject& last = object("SolverPath/Piece" + std::to_string(assist().pieces - 1));
  const Vec3 start = lm().PlayerPos[0]->transform().position(), bay = lm().EndPos[0]->transform().position();
  EXPECT_LT(glm::distance(first.transform().position() * Vec3(1, 0, 1), start * Vec3(1, 0, 1)), 2.5f) << "from the start";
  EXPECT_LT(glm::distance(last.transform().position() * Vec3(1, 0, 1), bay * Vec3(1, 0, 1)), 2.5f) << "into the bay";
}

TEST_F(PathAssistTest, ChangesOfDirectionAreMarkedAndAParkedLevelIsDrawnFaint) {
  AssistSettings::set(AssistSettings::Switch::PathAssist, true);
  // The first band's levels with a way that backs up somewhere: each has its marks.
  int marked = 0;
  for (int level = 0; level <= PathAssist::kLastLevel; ++level) {
    play(level, 2);
    marked += assist().turnMarks > 0;
  }
  EXPECT_GT(marked, 0) << "some first-band way in backs up (the truck's)";
  PlayerPrefs::SetInt(PrefKeys::LevelStars(0), 2);
  play(0);
  EXPECT_FLOAT_EQ(assist().alpha, PathAssist::kFaintAlpha);
}

TEST_F(PathAssistTest, NothingIsDrawnBeyondTheFirstBand) {
  AssistSettings::set(AssistSettings::Switch::PathAssist, true);
  play(10);
  EXPECT_EQ(assist().pieces, 0);
}

}  // namespace

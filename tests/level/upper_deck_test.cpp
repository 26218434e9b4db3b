// The multi-storey car park: the level's upper deck is ground the wheels stand on, its parapet
// keeps a vehicle on it, and the bay and its neighbours stand up there, where the solver's view
// of the level finds them.
#include <algorithm>
#include <string>

#include "autodrive/parking_problem.h"
#include "level/ParkingBay.h"
#include "level_fixture.h"
#include "scenes/level_content.h"

namespace level_test {
namespace {

int deckLevel() {
  const LevelContent& c = LevelLibrary::content();
  for (size_t i = 0; i < c.levels.size(); ++i)
    if (c.levels[i].deck) return static_cast<int>(i);
  return -1;
}

class UpperDeck : public LevelTest, public testing::WithParamInterface<int> {};

// Full throttle from the start, wheel straight: up the ramp onto the deck, and into its far
// parapet, not off the edge; the vehicle stays up on the deck.
TEST_P(UpperDeck, TheRampLeadsUpOntoADeckWalledRound) {
  const int level = deckLevel();
  ASSERT_GE(level, 0) << "no level has an upper deck";
  choose(1, level, GetParam());
  load();
  startDriving();
  const BuiltLevel built = LevelLibrary::built(level, GetParam());
  ASSERT_TRUE(built.deck);
  const float deckY = built.deck->heightM;
  drive(1);
  float highest = -1;
  until(
      [&] {
        highest = std::max(highest, vehicle().transform().position().y);
        return active(lm().levFailedObj);
      },
      25);
  drive(0, 1);
  seconds(2);
  EXPECT_GT(highest, deckY - 0.2f) << "never got up onto the deck";
  EXPECT_NEAR(vehicle().transform().position().y, deckY, 0.3f) << "not standing on the deck";
  EXPECT_LT(goal().CollisionCount, ParkingDestination::CollisionAllowance(GetParam())) << "went through the parapet";
}

// The bay's paint, its trigger and its parked neighbours are on the deck, and the solver reads
// the neighbours and the parapet as obstacles and the deck and its ramp as ground.
TEST_P(UpperDeck, TheBayAndItsNeighboursStandOnTheDeck) {
  const int level = deckLevel();
  ASSERT_GE(level, 0);
  choose(1, level, GetParam());
  load();
  frames(2);
  const BuiltLevel built = LevelLibrary::built(level, GetParam());
  const float deckY = built.deck->heightM;
  GameObject& bay = *lm().EndPos[static_cast<size_t>(level)];
  EXPECT_NEAR(bay.transform().position().y, deckY, 0.01f);
  const autodrive::ParkingProblem p = autodrive::extractParkingProblem();
  ASSERT_TRUE(p.ok()) << p.error;
  auto count = [&](const std::string& part) {
    return std::count_if(p.obstacleNames.begin(), p.obstacleNames.end(), [&](const std::string& n) { return n.find(part) != std::string::npos; });
  };
  std::string names;
  for (const std::string& n : p.obstacleNames) names += n + "\n";
  EXPECT_EQ(count("/Parked_car"), 2) << "the two neighbours beside the bay\n" << names;
  EXPECT_GE(count("/Wall"), 7) << "the parapet's runs and the ramp's rails";
  EXPECT_EQ(count("/Deck"), 0);
  EXPECT_EQ(count("/DeckRamp"), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryVehicle, UpperDeck, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& info) { return std::string(info.param == 0 ? "car" : info.param == 1 ? "bus" : "truck"); });

}  // namespace
}  // namespace level_test

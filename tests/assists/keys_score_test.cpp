// Key bindings (conflicts, persistence, bad files) and the precision score.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assists/KeyBindings.h"
#include "assists/PrecisionScore.h"
#include "platform/engine.h"
#include "support/engine_fixture.h"
#include "support/test_certificates.h"

namespace {

using Action = KeyBindings::Action;

// A refused rebind must leave no trace. Comparing the serialised text covers all actions and slots
// at once, not only the one that was asked for.
TEST(KeyBindings, ConflictsReservedAndUnknownKeysAreRefusedAndChangeNothing) {
  KeyBindings k;
  const KeyBindings before = k;
  struct Case {
    Action action;
    int slot;
    const char* key;
    const char* errorPart;
  };
  // Each row breaks a rule, and errorPart is a piece of the message that must name the reason,
  // such as the action that already holds the key.
  const Case refused[] = {
      {Action::Horn, 0, "W", "throttle"},          // held by throttle
      {Action::SteerLeft, 1, "d", "steer_right"},    // case does not hide a clash
      {Action::Hazard, 0, "Escape", "game's own"},   // back / pause
      {Action::NextView, 0, "F12", "game's own"},    // screenshot
      {Action::Horn, 0, "NoSuchKey", "not a key"},
      {Action::Throttle, 0, "", "needs a key"},      // the first slot keeps a key
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.key);
    KeyBindings::Result r = k.rebind(c.action, c.slot, c.key);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    EXPECT_EQ(k.serialise(), before.serialise());
  }
  EXPECT_TRUE(k.rebind(Action::Horn, 0, "j").ok);
  // The key was given as a small j and is stored in its capital form.
  EXPECT_EQ(k.keys(Action::Horn)[0], "J");
  // Action::Count serves as the answer for a key that no action holds.
  EXPECT_EQ(k.actionOf("H"), Action::Count) << "the old key is free again";
  EXPECT_TRUE(k.rebind(Action::Hazard, 0, "H").ok);
  // Moving a key within one action.
  EXPECT_TRUE(k.rebind(Action::Throttle, 0, "Up").ok);
  EXPECT_EQ(k.keys(Action::Throttle)[0], "Up");
  // Up moved from the second slot to the first and was not copied, so the second is now empty. A
  // clash counts only between different actions.
  EXPECT_EQ(k.keys(Action::Throttle)[1], "");
  k.resetToDefaults();
  EXPECT_EQ(k.serialise(), KeyBindings().serialise());
}

TEST(KeyBindings, SavedBindingsComeBackAndABrokenFileKeepsDefaultsForWhatItCannotUse) {
  testing_support::TempDir dir;
  // The config folder does not exist yet, so save has to create it.
  const auto path = std::filesystem::path(dir.path()) / "config" / "controls.txt";
  KeyBindings k;
  ASSERT_TRUE(k.rebind(Action::SteerLeft, 0, "J").ok);
  // The second slot may be emptied, unlike the first, and the empty slot must survive saving and
  // loading.
  ASSERT_TRUE(k.rebind(Action::SteerRight, 1, "").ok);
  std::string error;
  ASSERT_TRUE(k.save(path, &error)) << error;
  EXPECT_EQ(KeyBindings::load(path).serialise(), k.serialise());

  {
    std::ofstream out(path, std::ios::trunc);
    // One good line, one that depends on it, and three that must be dropped: an unknown action, a
    // reserved key and too many keys. A dropped line must not spoil the others.
    out << "throttle = I\nsteer_left = W\nflying = F\nhorn = Escape\nbrake = K, L, M\n";
  }
  engine::Log::setStderrEnabled(false);
  const KeyBindings read = KeyBindings::load(path);
  engine::Log::setStderrEnabled(true);
  EXPECT_EQ(read.keys(Action::Throttle)[0], "I");
  EXPECT_EQ(read.keys(Action::SteerLeft)[0], "W") << "W was free once throttle moved to I";
  EXPECT_EQ(read.keys(Action::Horn)[0], "H") << "refused line: default kept";
  EXPECT_EQ(read.keys(Action::Brake)[0], "S") << "three keys: default kept";

  // A file that takes a default key away from an action that it leaves unset is refused.
  {
    std::ofstream out(path, std::ios::trunc);
    out << "horn = W\n";
  }
  KeyBindings clash;
  std::string why;
  // Throttle is not mentioned and would keep its default W, so two actions would share the key.
  // The whole text is refused and the bindings stay as they were.
  EXPECT_FALSE(clash.parse("horn = W\n", &why));
  EXPECT_EQ(clash.serialise(), KeyBindings().serialise());
  EXPECT_EQ(KeyBindings::load(dir.path() + std::string("/missing.txt")).serialise(), KeyBindings().serialise());
}

TEST(PrecisionScore, FullMarksCentredAndStraightNoneFarOffAndFallingBetween) {
  EXPECT_EQ(PrecisionScore::score(0, 0), 100);
  EXPECT_EQ(PrecisionScore::score(PrecisionScore::kFullCm, PrecisionScore::kFullDeg), 100);
  EXPECT_EQ(PrecisionScore::score(PrecisionScore::kZeroCm, PrecisionScore::kZeroDeg), 0);
  EXPECT_EQ(PrecisionScore::score(500, 90), 0);
  EXPECT_EQ(PrecisionScore::score(0, 90), 60) << "the centre weighs 60 %";
  // Starts above the highest score, so the first comparison holds. After that the score may stay
  // level or fall as the distance grows, but never rise.
  int last = 101;
  for (float cm = 0; cm <= 120; cm += 15) {
    const int s = PrecisionScore::score(cm, 3);
    EXPECT_LE(s, last);
    last = s;
  }
  EXPECT_FLOAT_EQ(PrecisionScore::headingError(10, 190), 0) << "backed in counts as aligned";
  // The difference is 350 degrees, yet the car is only 10 off. Headings wrap at the full circle
  // and count the same in both directions, so the error never exceeds 90.
  EXPECT_FLOAT_EQ(PrecisionScore::headingError(355, 5), 10);
  EXPECT_FLOAT_EQ(PrecisionScore::headingError(90, 0), 90);
  EXPECT_FLOAT_EQ(PrecisionScore::headingError(100, 0), 80);
  EXPECT_EQ(PrecisionScore::bestKey(1, 7, 2), "PrecisionBest_1_7_2");
}

}  // namespace

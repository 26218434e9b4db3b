// Key bindings (conflicts, persistence, bad files) and the precision score.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "assists/KeyBindings.h"
#include "assists/PrecisionScore.h"
#include "platform/engine.h"
#include "support/engine_fixture.h"
#include "support/test_certificates.h"

namespace {

using Action = KeyBindings::Action;

// Each refusal is checked three ways: the result is not ok, the message contains the telling
// words, and the whole map still serialises as before, which covers every other action too.
TEST(KeyBindings, ConflictsReservedAndUnknownKeysAreRefusedAndChangeNothing) {
  KeyBindings k;
  const KeyBindings before = k;
  struct Case {
    Action action;
    int slot;
    const char* key;
    const char* errorPart;
  };
  const Case refused[] = {
      {Action::Horn, 0, "W", "throttle"},          // held by throttle
      {Action::SteerLeft, 1, "d", "steer_right"},    // case does not hide a clash
      {Action::Hazard, 0, "Escape", "game's own"},   // back / pause
      {Action::NextView, 0, "F12", "game's own"},    // screenshot
      {Action::Horn, 0, "NoSuchKey", "not a key"},
      {Action::Throttle, 0, "", "needs a key"},      // the first slot keeps a key
  };
  // One map goes through all the cases, so a refusal that left a trace behind would fail its own
  // case and the ones after it.
  for (const Case& c : refused) {
    SCOPED_TRACE(c.key);
    KeyBindings::Result r = k.rebind(c.action, c.slot, c.key);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    EXPECT_EQ(k.serialise(), before.serialise());
  }
  // The lower-case name is accepted and kept in its standard spelling, which is why J is read
  // back.
  EXPECT_TRUE(k.rebind(Action::Horn, 0, "j").ok);
  EXPECT_EQ(k.keys(Action::Horn)[0], "J");
  // Count is the answer for a key that no action holds.
  EXPECT_EQ(k.actionOf("H"), Action::Count) << "the old key is free again";
  // This works only after the horn has moved to J; before that, H would clash.
  EXPECT_TRUE(k.rebind(Action::Hazard, 0, "H").ok);
  // Moving a key within one action.
  EXPECT_TRUE(k.rebind(Action::Throttle, 0, "Up").ok);
  // Up was the throttle's second key. It moves to the first slot and leaves the second empty, so
  // one action never lists the same key twice.
  EXPECT_EQ(k.keys(Action::Throttle)[0], "Up");
  EXPECT_EQ(k.keys(Action::Throttle)[1], "");
  k.resetToDefaults();
  EXPECT_EQ(k.serialise(), KeyBindings().serialise());
}

TEST(KeyBindings, SavedBindingsComeBackAndABrokenFileKeepsDefaultsForWhatItCannotUse) {
  testing_support::TempDir dir;
  // The test does not make the config folder, so save has to create it.
  const auto path = std::filesystem::path(dir.path()) / "config" / "controls.txt";
  KeyBindings k;
  ASSERT_TRUE(k.rebind(Action::SteerLeft, 0, "J").ok);
  // The second slot may be empty, unlike the first, and that emptiness has to survive the round
  // trip as well.
  ASSERT_TRUE(k.rebind(Action::SteerRight, 1, "").ok);
  std::string error;
  ASSERT_TRUE(k.save(path, &error)) << error;
  EXPECT_EQ(KeyBindings::load(path).serialise(), k.serialise());

  {
    // One file mixes usable and unusable lines: two good bindings, an unknown action, a reserved
    // key and a list that is too long. Each bad line must cost only its own action.
    std::ofstream out(path, std::ios::trunc);
    out << "throttle = I\nsteer_left = W\nflying = F\nhorn = Escape\nbrake = K, L, M\n";
  }
  // The warnings are expected here, so they are kept off the test output and switched back on
  // after the load.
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
  // The throttle is not mentioned and so still holds W by default. Accepting the line would give W
  // to two actions.
  EXPECT_FALSE(clash.parse("horn = W\n", &why));
  EXPECT_EQ(clash.serialise(), KeyBindings().serialise());
  EXPECT_EQ(KeyBindings::load(dir.path() + std::string("/missing.txt")).serialise(), KeyBindings().serialise());
}

// What a player can leave at the key map's path: only a regular file of a key map's size is
// read, nothing blocks or fills the memory, and a file of bad lines warns a few lines long.
TEST(KeyBindings, OnlyASmallRegularFileIsReadAndItsWarningsAreCapped) {
  testing_support::TempDir dir;
  const std::filesystem::path base(dir.path());
  const auto fifo = base / "fifo.txt";
  // Opening a FIFO that has no writer normally blocks, so the load returning at all is part of
  // what is tested.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto zero = base / "zero.txt";
  // This device never ends, and it is reached through a link, so the check has to look at the
  // target and not at the link.
  std::filesystem::create_symlink("/dev/zero", zero);
  const auto big = base / "big.txt";
  {
    std::ofstream out(big);
    // Each line is 50 bytes, so the file is about 250,000 bytes against a limit of 65,536. The
    // valid binding at its end would change the map if the file were read in full.
    for (int i = 0; i < 5000; ++i) out << "# a comment line that fills the file with nothing\n";
    out << "throttle = I\n";
  }
  const auto folder = base / "folder.txt";
  std::filesystem::create_directory(folder);
  struct Case {
    std::filesystem::path path;
    const char* says;
  } cases[] = {{fifo, "is a FIFO, not a regular file"},
               {zero, "is a character device, not a regular file"},
               {big, "more than such a file can need (64 KiB)"},
               {folder, "is a folder, not a regular file"}};
  engine::Log::setStderrEnabled(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    // Without this, a warning from the previous case could pass for this one.
    engine::Log::clearCaptured();
    EXPECT_EQ(KeyBindings::load(c.path).serialise(), KeyBindings().serialise());
    bool said = false;
    for (const auto& l : engine::Log::captured()) said |= l.text.find(c.says) != std::string::npos;
    EXPECT_TRUE(said);
  }
  // A link to a good file is read as the file.
  const auto good = base / "good.txt";
  {
    std::ofstream out(good);
    out << "throttle = I\n";
  }
  std::filesystem::create_symlink(good, base / "link.txt");
  EXPECT_EQ(KeyBindings::load(base / "link.txt").keys(Action::Throttle)[0], "I");

  // Thousands of bad lines: the first five are told, the rest counted.
  const auto bad = base / "bad.txt";
  {
    std::ofstream out(bad);
    // The lines are numbered from F0 to F2999, all for an action that does not exist, so every one
    // of them is refused.
    for (int i = 0; i < 3000; ++i) out << "flying = F" << i << "\n";
  }
  // Output to stderr is still off from above; only the captured lines count below.
  engine::Log::clearCaptured();
  (void)KeyBindings::load(bad);
  size_t logged = 0;
  std::string all;
  for (const auto& l : engine::Log::captured()) logged += l.text.size(), all += l.text;
  engine::Log::setStderrEnabled(true);
  // The limit is on the total text and not on the number of log entries, so it holds however the
  // warnings are split up.
  EXPECT_LT(logged, 1000u) << all;
  EXPECT_NE(all.find("line 5: not a known action"), std::string::npos) << all;
  EXPECT_EQ(all.find("line 6: "), std::string::npos) << all;
  // 3000 bad lines less the 5 that are told leave 2995.
  EXPECT_NE(all.find("and 2995 more lines refused"), std::string::npos) << all;
}

TEST(PrecisionScore, FullMarksCentredAndStraightNoneFarOffAndFallingBetween) {
  EXPECT_EQ(PrecisionScore::score(0, 0), 100);
  // The full-mark limits are inclusive: an error exactly on both still scores 100.
  EXPECT_EQ(PrecisionScore::score(PrecisionScore::kFullCm, PrecisionScore::kFullDeg), 100);
  EXPECT_EQ(PrecisionScore::score(PrecisionScore::kZeroCm, PrecisionScore::kZeroDeg), 0);
  EXPECT_EQ(PrecisionScore::score(500, 90), 0);
  // A perfect centre earns its 60 points and a heading 90 degrees off earns nothing.
  EXPECT_EQ(PrecisionScore::score(0, 90), 60) << "the centre weighs 60 %";
  // One above the highest score, so the first comparison passes for any valid result.
  int last = 101;
  for (float cm = 0; cm <= 120; cm += 15) {
    const int s = PrecisionScore::score(cm, 3);
    // Equal neighbours are allowed, since the score is flat inside the full-mark limit and again
    // once the distance part has run out.
    EXPECT_LE(s, last);
    last = s;
  }
  EXPECT_FLOAT_EQ(PrecisionScore::headingError(10, 190), 0) << "backed in counts as aligned";
  // The difference is taken around the circle: 350 degrees one way is 10 the other.
  EXPECT_FLOAT_EQ(PrecisionScore::headingError(355, 5), 10);
  EXPECT_FLOAT_EQ(PrecisionScore::headingError(90, 0), 90);
  // Past 90 degrees the vehicle counts as facing the other way, so 100 becomes 180 - 100 = 80.
  // That makes 90 the largest possible error.
  EXPECT_FLOAT_EQ(PrecisionScore::headingError(100, 0), 80);
  EXPECT_EQ(PrecisionScore::bestKey(1, 7, 2), "PrecisionBest_1_7_2");
}

}  // namespace

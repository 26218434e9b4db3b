// What the desktop host's pages tell the player is true: how career stars are earned, and
// every file the game keeps on the player's machine.
#include <gtest/gtest.h>

#include <string>

#include "assists/KeyBindings.h"
#include "level/ParkingDestination.h"
#include "platform/config/config.h"
#include "platform/prefs/prefs_store.h"
#include "scenes/desktop_host_content.h"

namespace {

TEST(PageTexts, CareerStarsAreSaidToComeFromTheClock) {
  const engine::DesktopHostSetup s = desktopHostSetup(engine::Config());
  std::string career;
  for (const auto& e : s.moreGames)
    if (e.title == "生涯模式") career = e.line;
  ASSERT_FALSE(career.empty());
  EXPECT_EQ(career.find("精准"), std::string::npos) << career;
  EXPECT_NE(career.find("用时"), std::string::npos) << career;
  // The thresholds the text names are the ones the stars are given by.
  EXPECT_NE(career.find("一分钟内三星"), std::string::npos) << career;
  EXPECT_EQ(ParkingDestination::StarsForTimeUsed(60), 3);
  EXPECT_NE(career.find("一分半内两星"), std::string::npos) << career;
  EXPECT_EQ(ParkingDestination::StarsForTimeUsed(90), 2);
  EXPECT_NE(career.find("两分钟内一星"), std::string::npos) << career;
  EXPECT_EQ(ParkingDestination::StarsForTimeUsed(120), 1);
  EXPECT_EQ(ParkingDestination::StarsForTimeUsed(121), 0);
  for (const auto& a : s.adverts) EXPECT_EQ(a.line.find("越准"), std::string::npos) << a.line;
}

TEST(PageTexts, ThePrivacyPolicyNamesEveryFileTheGameKeeps) {
  const engine::DesktopHostSetup s = desktopHostSetup(engine::Config());
  for (const std::string& file :
       {std::string(engine::PrefsStore::kDatabaseFileName), std::string("-wal"), std::string("-shm"), std::string("spoton.log"),
        engine::Config::defaultPath().filename().string(), KeyBindings::defaultPath().filename().string(), std::string("screenshots")})
    EXPECT_NE(s.policyText.find(file), std::string::npos) << file;
}

}  // namespace

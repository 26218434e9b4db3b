/*
 * Unlocks an achievement by reporting it at 100 percent for a signed-in player.
 */
#include "level/LeaderBdManger.h"

#include "platform/prefs/achievements.h"

void LeaderBdManger::ReportUnlocked(std::string_view achievement) {
  if (!engine::Achievements::isAuthenticated()) return;
  engine::Achievements::reportProgress(achievement, 100.0, [](bool) {});
}

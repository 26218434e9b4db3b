#pragma once
// The achievement names the level reports to the achievements service. Each stands for the
// service's identifier of that achievement; on this build the identifiers are the names
// themselves (a phone build would map them to its games service's ids here).
#include <string_view>

class LeaderBdManger {
 public:
  LeaderBdManger() = delete;

  // Lifetime, checked on every level start (LevelManager).
  static constexpr std::string_view achievement_smooth_rider = "achievement_smooth_rider";  // 1 km driven
  static constexpr std::string_view achievement_keen_rider = "achievement_keen_rider";      // 10 km
  static constexpr std::string_view achievement_champion = "achievement_champion";          // 100 km
  static constexpr std::string_view achievement_bus_love = "achievement_bus_love";          // 2 h played
  static constexpr std::string_view achievement_bus_manic = "achievement_bus_manic";        // 5 h played
  static constexpr std::string_view achievement_daring = "achievement_daring";              // a time challenge started
  // Level results (ParkingDestination).
  static constexpr std::string_view achievement_licensed = "achievement_licensed";
  static constexpr std::string_view achievement_on_the_go = "achievement_on_the_go";
  static constexpr std::string_view achievement_expert_rider = "achievement_expert_rider";
  static constexpr std::string_view achievement_thriller = "achievement_thriller";

  // Reports full progress with a result callback that does nothing, when the local user is
  // authenticated (otherwise nothing is sent).
  static void ReportUnlocked(std::string_view achievement);
};

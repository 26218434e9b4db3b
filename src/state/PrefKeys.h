#pragma once
// Every key of the preference store, in one place. The store is the game's only save: the menu
// writes the chosen mode, level and vehicle; the level scene reads them on creation and writes
// money, unlocks, stars, best times and statistics back. Nothing ever deletes a key.
//
// A key holds one type; read it with the type its writer uses (the comment after each key).
// An absent key reads as 0, 0.0 or "" unless a reader passes its own default.
#include <string>
#include <string_view>

namespace PrefKeys {

// ---- progress and mode ------------------------------------------------------------------------
inline constexpr std::string_view FirstRun = "FirstRun";        // int: 3 once the first-run block ran
inline constexpr std::string_view Mode = "Mode";                // int: PlayMode 1..3, 0 = none chosen
inline constexpr std::string_view LevelID = "LevelID";          // int: career level index 0..29
inline constexpr std::string_view LevelIDTIME = "LevelIDTIME";  // int: time-challenge level index 0..29
inline constexpr std::string_view LevelNum = "LevelNum";        // int: unlocked career levels 1..30
inline constexpr std::string_view LevelNumTM = "LevelNumTM";    // int: unlocked time-challenge levels 1..30

// ---- money and vehicles -----------------------------------------------------------------------
inline constexpr std::string_view Tcoins = "Tcoins";      // int: cash, may go below 0
inline constexpr std::string_view CarID = "CarID";        // int: chosen vehicle index
inline constexpr std::string_view BusBuy = "BusBuy";      // int: 1 once the bus is bought
inline constexpr std::string_view TruckBuy = "TruckBuy";  // int: 1 once the truck is bought
inline constexpr std::string_view Coins = "Coins";        // int: the vehicle carousel's wallet

// ---- level results and statistics -------------------------------------------------------------
inline constexpr std::string_view Damage = "Damage";                        // int: career damage charge
inline constexpr std::string_view Distance = "Distance";                    // int: metres of the last completed level
inline constexpr std::string_view TravelledDistance = "TravelledDistance";  // int: lifetime metres
inline constexpr std::string_view TimeSpend = "TimeSpend";                  // float: lifetime seconds in levels
inline constexpr std::string_view Energy = "energy";                        // int: 0 when the crash failure shows
inline constexpr std::string_view Ads = "ads";                              // int: the every-second-retry marker

// ---- settings ---------------------------------------------------------------------------------
inline constexpr std::string_view SoundVol = "SoundVol";      // float: master volume 0..1
inline constexpr std::string_view Controll = "controll";      // int: steering 1 wheel, 2 arrows, 3 tilt
inline constexpr std::string_view Quality = "Quality";        // int: graphics quality 2, 3 or 5
inline constexpr std::string_view GMusic = "GMusic";          // int: 1 after game sound off
inline constexpr std::string_view VSound = "VSound";          // int: 1 after vehicle sound off
inline constexpr std::string_view Splashads = "Splashads";    // int: start prompt's splash marker

// ---- fuel -------------------------------------------------------------------------------------
inline constexpr std::string_view FuelSave = "FuelSave";                      // float: fuel now
inline constexpr std::string_view InfinityFuel = "InfinityFuel";              // int: 1 while unlimited
inline constexpr std::string_view InfiFuelStartTime = "InfiFuelStartTime";    // string: ticks, decimal
inline constexpr std::string_view InfiFuelVideoCount = "InfiFuelVideoCount";  // int: 0..5

// ---- shop, rewarded panel and ads -------------------------------------------------------------
inline constexpr std::string_view PackSmall = "01pack_small";    // int: videos toward the pack
inline constexpr std::string_view PackBig = "02pack_big";        // int
inline constexpr std::string_view PackDouble = "03pack_double";  // int
inline constexpr std::string_view PackGold = "04pack_gold";      // int
inline constexpr std::string_view NoAds = "NoAds";               // int: 1 suppresses interstitials
inline constexpr std::string_view IsPurchased = "isPurchased";   // int
inline constexpr std::string_view Btnindex = "btnindex";         // int: rewarded-panel reward 0..2
inline constexpr std::string_view RemoveAds = "RemoveAds";       // int: read, never written
inline constexpr std::string_view Myconcent = "myconcent";       // int: advertising consent 1 or 2

// ---- keys built at run time: a fixed prefix and a decimal number, no padding ------------------
std::string LevelStars(int careerLevel);    // "Level" + L: int stars 0..3
std::string CarMinutes(int careerLevel);    // "CarMinutes" + L: float, best time's whole minutes
std::string CarSeconds(int careerLevel);    // "CarSeconds" + L: float, best time's seconds
std::string CarUnlocked(int vehicleIndex);  // "Car" + i: int, 3 = unlocked in the carousel
std::string CarBought(int vehicleIndex);    // "Car" + i + "_Bought": int, 1 once bought

// The player's settings rather than progress: the sound switches, volume, steering method and
// graphics quality, and every driving-assist switch and rate ("Assist…"). A run that must change
// nothing in the save (a level from a code, the daily level, the solver's demonstration) still
// keeps these when the player changes them during it.
bool IsSetting(std::string_view key);

}  // namespace PrefKeys

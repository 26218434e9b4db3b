/*
 * Builds the numbered keys and tells settings from progress by key name alone.
 */
#include "state/PrefKeys.h"

namespace PrefKeys {

std::string LevelStars(int careerLevel) { return "Level" + std::to_string(careerLevel); }
std::string CarMinutes(int careerLevel) { return "CarMinutes" + std::to_string(careerLevel); }
std::string CarSeconds(int careerLevel) { return "CarSeconds" + std::to_string(careerLevel); }
std::string CarUnlocked(int vehicleIndex) { return "Car" + std::to_string(vehicleIndex); }
// Index 2 gives "Car2_Bought", distinct from the unlock key "Car2".
std::string CarBought(int vehicleIndex) { return "Car" + std::to_string(vehicleIndex) + "_Bought"; }

bool IsSetting(std::string_view key) {
  for (std::string_view k : {SoundVol, Controll, Quality, GMusic, VSound})
    if (key == k) return true;
  // The prefix match covers a new assist key without a change to the list above.
  return key.starts_with("Assist");
}

}  // namespace PrefKeys

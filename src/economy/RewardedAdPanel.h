#pragma once
// RewardedAdPanel: the buttons that trade one watched video for a reward. A button first
// stores which reward it stands for (buttonIndexShow: "btnindex" 0 free cash, 1 continue the
// failed level, 2 skip to the next level), then asks for the video (ShowRewardedAd). When the
// host reports the video watched, the reward of "btnindex" AS IT READS THEN is paid; a video
// requested without a fresh buttonIndexShow pays the last stored reward.
//
//   0  free cash: "Tcoins" += 5000
//   1  continue: failed panel hidden, steering re-applied, time and sound back on, controls
//      shown, energy bar at 0.34 in green, and the parking clock adjusted: levels up to 9 of
//      "LevelIDTIME" lose 5 seconds, from 10 on gain 10 seconds with the time-out armed again
//      (the test reads the time-challenge level key whatever the mode)
//   2  skip: the mode's next level unlocked when this was the highest open one, then NextLev
//
// In a scene without a parking goal the clock step is left out; without a running level
// controller the steps that need it are. The parking goal finds this panel on its first frame
// and calls ShowSkipAds (no effect) on every entry into the goal.
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class ParkingDestination;

namespace engine {
class Image;
}

class RewardedAdPanel : public engine::Behaviour {
  SPOTON_COMPONENT(RewardedAdPanel, engine::Behaviour)
 public:
  static constexpr int kFreeCash = 5000;
  static constexpr float kContinueEnergyFill = 0.34f;

  int buttonIndex = 0;                                // reward index last chosen ("btnindex")
  engine::Handle<engine::GameObject> levelFailedObj;  // the level-failed panel
  engine::Handle<engine::GameObject> controllObj;     // the on-screen driving controls
  engine::Handle<engine::Image> progressBarImg;       // the energy bar's fill image
  static bool iscontinueads;                          // last ContinueLevel argument; read by nothing

  // ---- button handlers ---------------------------------------------------------------------
  void buttonIndexShow(int index);
  void ShowRewardedAd();
  // Free cash, unless "NoAds" is 1 (after the first cash pack's full award).
  void FreeCashMenu();
  void ContinueLevel(bool isContinueBtn);
  // No effect; the parking goal calls it when the vehicle enters the goal.
  void ShowSkipAds() {}

  void onStart() override;

 private:
  void PayReward();
  void ContinueFailedLevel();
  void SkipLevel();

  engine::Handle<ParkingDestination> parkDestObj;  // the level's goal, found on the first frame
};

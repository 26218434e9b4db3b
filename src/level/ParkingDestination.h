#pragma once
// ParkingDestination: the parking goal of a level. A trigger volume at the parking spot, the
// level's clock (up in career and free driving, down in time challenge, where running out
// fails the level) and the reward logic. When the player's vehicle enters the trigger the
// level is complete: the reward is paid, the next level unlocked, achievements reported, time
// stopped and the completion sound played. In free driving the trigger moves on to the next
// free-driving scene instead. The level-complete panel then runs StarBonus, LevelComptBonus
// and showLevelComptAchievment, in that order (each reads what the one before wrote).
//
// The goal also holds the collisions the vehicle may still make; the obstacles (CollisionItem)
// count it down and find the goal by its object's tag "Manager".
//
// Scenes put one goal on each level's end marker, so only the current level's goal is active.
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class Image;
class Text;
class VehicleController;
}  // namespace engine
class RewardedAdPanel;

class ParkingDestination : public engine::Behaviour {
  SPOTON_COMPONENT(ParkingDestination, engine::Behaviour)
 public:
  using ObjectRef = engine::Handle<engine::GameObject>;
  using TextRef = engine::Handle<engine::Text>;

  // ---- set on the scene, in declared order -------------------------------------------------
  ObjectRef Controller;           // the on-screen controls, hidden on completion and failure
  TextRef CollistionCountText;    // remaining-collisions label (written by CollisionItem)
  ObjectRef FailedMenu;           // failure panel
  ObjectRef LevComptMenu;         // level-complete panel
  // The clock. Time challenge: the level's limit, counting down; other modes: from 0:00 up.
  float seconds = 0;              // with fraction
  float minutes = 0;
  std::vector<TextRef> levcp;     // the complete panel's four bonus lines
  std::vector<ObjectRef> stars;   // 0: three stars, 1: two, 2: one, 3: hidden for none
  int totalBonus = 0;             // reward paid by showBonus
  int CollisionCount = 0;         // collisions the vehicle may still make
  int hits = 0;                   // collisions made this run (CollisionItem counts them); each costs a star
  engine::Handle<engine::Text> hitsNote;  // the complete panel's line saying what the hits cost
  int bonusCash = 0;              // the level reward; LevelComptBonus adds the bonuses
  engine::Handle<engine::VehicleController> mycarController;  // found on the first frame
  int tcounter = 0;               // 1 once the time-out failure has been shown
  TextRef distTravelTxt, damageTxt, rewardsTxt, totalBonusTxt;
  float min1 = 0, sec1 = 0;       // the time limit as it was on the first frame
  TextRef TravellTimeMsg, TimeBonusMsg, distancetextMsg, damagetextMsg;  // captions by mode
  ObjectRef finishedObj;          // parent of the per-level finish markers
  float MaxTime = 0;              // the time limit in seconds (time challenge)
  float ActiveTime = 0;           // driving seconds counted for the fill bar
  engine::Handle<engine::Image> slowDownFillImg;  // time-challenge fill bar
  TextRef _text;                  // the clock display

  // The collision allowance by vehicle index: 10 car, 2 bus, 3 truck, 5 for 3, 7 for 5,
  // 3 for any other.
  static int CollisionAllowance(int vehicleIndex);
  // The free-driving ring 1 -> 5 -> 2 -> 4 -> 3 -> 6 -> 1; -1 for a scene outside it.
  static int NextFreeDrivingScene(int buildIndex);

  static constexpr engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
  static constexpr engine::Color kRed{1, 0, 0, 1};
  static constexpr engine::Color kGreen{0, 1, 0, 1};

  void showBonus();
  void TimeDown();
  void TimeUp();
  void StarBonus();
  void LevelComptBonus();
  void showLevelComptAchievment();

  // The star table of the complete panel for a count-up clock reading; -1 where it writes
  // nothing (a fraction past 0:59, and whole minutes from 3:00 on).
  static int StarsForClock(float minutes, float seconds);
  // The same bands for a time-challenge run, by the seconds it used, without the gaps.
  static int StarsForTimeUsed(float usedSeconds);
  // A rating (or -1) after `hits` collisions: a clean run keeps it, one hit makes it at most two
  // stars, more than one at most one. A completed park keeps at least the one star it had.
  static int StarsAfterHits(int stars, int hits);

  void onStart() override;
  void onUpdate() override;
  void onTriggerEnter(engine::Collider& other) override;

 private:
  void showClock();
  int paidRating(int careerLevel) const;
  // Time challenge: the stars shown for the time used, and the rating the bonus lines pay for.
  int timedRunStars_ = -1;
  int timedPaidStars_ = -1;
  engine::Handle<RewardedAdPanel> rewardedPanel_;
};

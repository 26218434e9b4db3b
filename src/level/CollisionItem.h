#pragma once
// CollisionItem: an obstacle (cone, barrier, kerb, wall, parked car). Each hit by the player's
// vehicle, after this obstacle's own 3-second cool-down, uses up one of the collisions the
// parking goal allows; going past the allowance fails the level at once and freezes the
// vehicle (time runs on).
//
// A hit is one contact: from the moment the vehicle meets the obstacle until the two stand
// apart again (more than kSeparationM between their boxes). The physics may report the same
// contact beginning again while the vehicle leans on the obstacle or pivots against it; those
// reports are the same hit and cost nothing.
//
// An obstacle with a crash speed (a garage's end wall, a dock) fails the level at once when the
// vehicle drives into it faster than that (the speed across the wall at the contact): a crash,
// not a park. Every new contact also starts a parked vehicle's hold in its bay again.
//
// The goal is looked up 2 seconds after the obstacle is created (by the tag "Manager"); hits
// before that are counted against nothing. Obstacles count in every mode.
#include <cstdint>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class ParkingDestination;

class CollisionItem : public engine::Behaviour {
  SPOTON_COMPONENT(CollisionItem, engine::Behaviour)
 public:
  static constexpr float kSeparationM = 0.25f;

  engine::Handle<ParkingDestination> triggerManager;  // the level's goal, found after 2 s
  bool CanCollid = false;                             // this obstacle's cool-down
  bool inContact = false;                             // the player's vehicle has not left it since a hit
  float crashAboveKmh = 0;                            // an impact faster than this is a crash (0: never)
  float lastCrashKmh = 0;                             // the impact speed of the crash, when there was one

  // True when a contact reported now with the player's vehicle is the one already going on
  // (the vehicle never separated from this obstacle since it was first met).
  bool continuesContact() const;

  void onCreate() override;
  void onUpdate() override;
  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine findGoal();
  ParkingDestination* findGoalNow();
  void failLevel(ParkingDestination& goal);
  engine::Routine CanCollids();
  bool stillTouching(engine::GameObject& player) const;
  uint64_t contactStep_ = 0;  // physics step in which the contact began
  engine::Handle<engine::GameObject> player_;
};

#pragma once
// CollisionItem: an obstacle (cone, barrier). Each hit by the player's vehicle, after this
// obstacle's own 3-second cool-down, uses up one of the collisions the parking goal allows;
// going past the allowance fails the level at once and freezes the vehicle (time runs on).
//
// The goal is looked up 2 seconds after the obstacle is created (by the tag "Manager"); hits
// before that are counted against nothing. Obstacles count in every mode.
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class ParkingDestination;

class CollisionItem : public engine::Behaviour {
  SPOTON_COMPONENT(CollisionItem, engine::Behaviour)
 public:
  engine::Handle<ParkingDestination> triggerManager;  // the level's goal, found after 2 s
  bool CanCollid = false;                             // this obstacle's cool-down

  void onCreate() override;
  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine findGoal();
  engine::Routine CanCollids();
};
